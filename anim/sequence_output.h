#pragma once
// Sequential output of the layers as numbered picture files: every layer, frames composed over
// their backgrounds, only frames or only backgrounds; 8-bit BMP, 8-bit PNG or 32-bit PNG;
// optionally shrunk. Each file shows one layer's density in that layer's line colour.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class Document;

enum SequenceFormat : int { SequenceBmp8 = 0, SequencePng8 = 1, SequencePng32 = 2 };
enum SequenceType : int {
    SequenceAllLayers = 0,        // "各ﾚｲﾔすべて"
    SequenceComposed = 1,         // "ﾌﾚｰﾑ+背景(合成)"
    SequenceFramesOnly = 2,       // "ﾌﾚｰﾑのみ"
    SequenceBackgroundsOnly = 3,  // "背景のみ"
};

// The [ExOut] values (Succ_Dir, Succ_FileName, Succ_TopNo, Succ_Dig, Succ_Format, Succ_Type,
// Succ_Scale) and the paper colour ImageBkCol of the 8-bit ramps. Paths are UTF-8.
struct SequenceOutputSettings {
    std::string dir;
    std::string prefix;
    int64_t firstNumber = 0;
    int digits = 0;  // 0..8; 0 = as many as needed
    int format = SequenceBmp8;
    int type = SequenceAllLayers;
    int scale = 100;  // 1..100
    uint32_t imageBkCol = 0xffffff;
};

struct SequenceOutputResult {
    int written = 0;
    int failed = 0;  // files that could not be written (skipped, the numbering goes on)
};

// The file name of one number: folder, "/", prefix, the number (zero-padded to digits when digits is
// not 0) and ".bmp" or ".png".
std::string sequenceFileName(const SequenceOutputSettings& settings, int64_t number);

// Writes the files, replacing existing files of the same names. progressStep (may be empty) is
// called once after every layer. False only when the working planes or the reduction cannot be
// made (nothing written then); files that fail are counted in result and skipped. Setting stop (may
// be null) ends the output before the next layer; every file written is complete.
bool writeLayerSequence(const Document& doc, const SequenceOutputSettings& settings,
                        const std::function<void()>& progressStep, SequenceOutputResult* result = nullptr,
                        const std::atomic<bool>* stop = nullptr);
