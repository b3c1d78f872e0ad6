// info: the document's size and layers.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/document.h"
#include "core/ink_count.h"
#include "core/text_codec.h"
#include "tools/linetta-cli/cli_common.h"

namespace {

const char kHelp[] =
    "Usage: linetta-cli info FILE [--json]\n"
    "\n"
    "Opens FILE as Linetta opens it and prints the size, the layer count, the next layer number,\n"
    "the current layer, and for every layer from the top: name, opacity (0..128 and percent),\n"
    "flags with the animation role (frame, background or not-shown), line colour and number of\n"
    "inked pixels.\n"
    "\n"
    "  --json   one JSON object instead of text\n";

// These words appear in both the text and the JSON output, so renaming one changes what scripts
// read. Other role values still give a printable word.
const char* roleName(int role)
{
    switch (role) {
        case 0:
            return "frame";
        case 1:
            return "background";
        case 2:
            return "not-shown";  // not shown in animation; "hidden" would read as the visibility
        default:
            return "unknown";
    }
}

// Returns the string with its surrounding quotes. Bytes from 0x80 up pass through unchanged, so
// the input must already be UTF-8 for the JSON to be valid.
std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    // The unsigned type matters: where char is signed, UTF-8 bytes would be negative, pass the <
    // 0x20 test and be escaped as control characters.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

int runInfo(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("info", argc, argv, {"--json"}, {}, error)) return usageError("info", error);
    // Help is answered before the FILE count is tested, so --help works without a file.
    if (args.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 1) return usageError("info", "expected one FILE");
    Document doc;
    // Filled while opening and used only for the exit status at the end, so a document that opens
    // with damage is still described in full.
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    const bool json = args.has("--json");
    // Counted where the ink lies: packed layers stay packed.
    std::vector<const DensityPlane*> planes;
    // The planes are collected in layer order, so inked[i] below belongs to layer i. The pointers
    // refer into doc, which must not change before the count is done.
    for (int i = 0; i < doc.layerCount(); ++i) planes.push_back(&doc.layerAt(i)->plane);
    const std::vector<uint64_t> inked = inkedPixelCounts(planes);
    // The JSON object is written in pieces: its head here, one object per layer in the loop, and
    // the closing brackets after it. Nothing else may be printed to stdout in between.
    if (json) {
        std::printf(
            "{\"width\":%d,\"height\":%d,\"layerCount\":%d,\"nextLayerNumber\":%d,\"currentLayer\":%d,"
            "\"layers\":[",
            doc.width, doc.height, doc.layerCount(), doc.nextLayerNumber, doc.currentIndex);
    } else {
        std::printf("size: %dx%d\nlayers: %d\nnext layer number: %d\ncurrent layer: %d\n", doc.width,
                    doc.height, doc.layerCount(), doc.nextLayerNumber, doc.currentIndex);
    }
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = *doc.layerAt(i);
        // The stored name is a field of fixed size that may be full without a terminating zero, so
        // strnlen stops at LayerNameSize. It is converted from Shift-JIS because both outputs are
        // UTF-8.
        std::string name = cp932ToUtf8(std::string_view(l.name, strnlen(l.name, LayerNameSize)));
        if (json) {
            // The comma goes before every layer but the first, which leaves none trailing at the
            // end of the array.
            std::printf(
                "%s{\"index\":%d,\"name\":%s,\"opacity\":%d,\"opacityPercent\":%d,\"flags\":%d,"
                "\"visible\":%s,\"role\":\"%s\",\"colour\":\"%s\",\"inkedPixels\":%lld}",
                i ? "," : "", i, jsonString(name).c_str(), l.opacity, opacityToPercent(l.opacity), l.flags,
                l.visible() ? "true" : "false", roleName(l.role()), colourHex(l.colour).c_str(),
                (long long)inked[size_t(i)]);
        } else {
            std::printf(
                "layer %d: name \"%s\", opacity %d (%d%%), flags %d (%s, %s), colour %s, inked pixels %lld\n",
                i, name.c_str(), l.opacity, opacityToPercent(l.opacity), l.flags,
                l.visible() ? "visible" : "hidden", roleName(l.role()), colourHex(l.colour).c_str(),
                (long long)inked[size_t(i)]);
        }
    }
    if (json) std::printf("]}\n");
    return doneStatus(damaged);
}
