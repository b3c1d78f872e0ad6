#pragma once
// The animation outputs of the main menu: the animated GIF (options dialog 128, then a file name)
// and the sequential layer output (options dialog 129), each written under the progress dialog,
// which Escape cancels between layers (every file left behind is complete).
#include <string>

#include "anim/gif_output.h"
#include "anim/sequence_output.h"
#include "platform/win_types.h"

class Document;
struct AppSettings;

// Dialog 128.
constexpr int kGifFpsField = 1000, kGifScaleField = 1001, kGifSizeText = 1100, kGifInkButton = 1150,
              kGifPaperButton = 1151, kGifColoursCombo = 1200;
// Dialog 129.
constexpr int kSeqFolderField = 1000, kSeqPrefixField = 1001, kSeqFirstField = 1002, kSeqDigitsField = 1003,
              kSeqScaleField = 1004, kSeqSizeText = 1100, kSeqBrowseButton = 1150, kSeqFormatCombo = 1200,
              kSeqTypeCombo = 1201;

// The [ExOut] values as the engines take them.
GifOutputSettings gifOutputSettingsFrom(const AppSettings& s);
SequenceOutputSettings sequenceOutputSettingsFrom(const AppSettings& s);

// The options dialogs alone; true when confirmed, the fields then stored in settings.
bool editGifOutputSettings(WindowHandle owner, const Document& doc, AppSettings& settings);
bool editSequenceOutputSettings(WindowHandle owner, const Document& doc, AppSettings& settings);

// The commands: options, (for the GIF) the file name, proposed beside the document (documentPath may
// be empty), then the output. No message reports the outcome.
void animatedGifCommand(WindowHandle owner, const Document& doc, AppSettings& settings,
                        const std::string& documentPath);
void sequenceOutputCommand(WindowHandle owner, const Document& doc, AppSettings& settings);
