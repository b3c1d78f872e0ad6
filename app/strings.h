#pragma once
// The program's string table (20000..20210): lists, file-dialog filters, questions and messages.

// Numbers of the strings that the program's own code shows.
enum AppStringId : int {
    kStrAskSaveChanges = 20068,
    kStrAskOverwrite = 20069,
    kStrLanguageChoices = 20090,  // the [Env] Language drop-down: auto, Japanese, English
    kStrAltSubstituteChoices = 20091,  // the Alt stand-in drop-down: none, Super, Ctrl+Shift, "<letter> key"
    kStrOpenFailed = 20200,
    kStrPictureTooLarge = 20201,  // printf format with the largest width and height
    kStrPsdNotRgb8 = 20202,
    kStrPsdFormatError = 20203,
    kStrPsdSizeOutOfRange = 20204,
    kStrSaveFailed = 20205,
    kStrNewImageFailed = 20206,
    kStrFileDamaged = 20207,
    kStrIncompleteLayers = 20208,  // printf format with the list of layer names
    kStrMissingLayers = 20209,     // printf format with the number of layers
    kStrTnrThumbnailImpossible = 20210,
    kStrMemoryShort = 20211,  // the line after kStrOpenFailed when the machine cannot give the memory
    // A plain save would write a picture that had colour back in grey.
    kStrAskOverwriteColour = 20220,
    // Reasons shown on the line after kStrOpenFailed when a picture decoder refused the file.
    kStrPictureNotRecognised = 20221,
    kStrPictureBadHeader = 20222,
    kStrPictureUnknownMethod = 20223,
    kStrPictureNoPalette = 20224,
    kStrPictureDamaged = 20225,
    // Reasons shown on the line after kStrSaveFailed.
    kStrSaveUnknownFormat = 20226,
    kStrSaveCannotCreate = 20227,
    kStrSaveReadOnly = 20228,
    kStrSaveWriteFailed = 20229,
    // A large operation refused because the machine cannot give the memory it needs.
    kStrMemoryRefused = 20238,
    // The animation outputs: their refusal of a document without frames and the reasons they fail,
    // and the file filters of the video and animation output, in the order of its formats.
    kStrNoFrames = 20230,
    kStrAnimCannotCreate = 20231,
    kStrAnimWriteFailed = 20232,
    kStrAnimEncoderFailed = 20233,
    kStrApngFilter = 20234,
    kStrWebPFilter = 20235,
    kStrMp4Filter = 20236,
    kStrWebMFilter = 20237,
};

// Fills the window toolkit's string table with the program's strings.
void registerAppStrings();

// The text of one string of the table in the interface language ("" for an unknown number); needs
// no registration.
const char* appString(int id);
