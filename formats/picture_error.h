#pragma once
// Why a picture decoder refused a file, for the reason line under the open failure message.

enum class PictureError {
    None,
    NotRecognised,   // not the format its name or header says
    BadHeader,       // the header is short, a side is 0, or its fields contradict each other
    UnknownMethod,   // a compression, filter or interlace method the format does not define
    MissingPalette,  // an indexed picture without its palette
    Damaged,         // the compressed image data is broken
    TooLarge,        // beyond the pictures any document can hold
    MemoryShort,
};
