// thumbnail: a PNG preview of a document for file managers (the freedesktop thumbnailer calls it).
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/png_export.h"
#include "tools/linetta-cli/cli_common.h"
#include "tools/linetta-cli/cli_streams.h"

namespace {

const char kHelp[] =
    "Usage: linetta-cli thumbnail IN OUT SIZE\n"
    "\n"
    "Opens IN as Linetta opens it and writes OUT, a PNG of the composite of the visible layers on\n"
    "white paper whose longer side is SIZE pixels (1..4096; a smaller document keeps its size).\n"
    "File managers call it through the installed thumbnailer entry.\n";

constexpr long long kMaxThumbnailSide = 4096;
constexpr uint32_t kThumbnailPaper = 0xFFFFFF;  // white, like a new document's paper
constexpr int kThumbnailPngLevel = 6;

// The thumbnail's size: the longer side becomes `side` (never enlarged), the other in proportion,
// at least one pixel.
void thumbnailSize(int32_t w, int32_t h, int32_t side, int32_t& tw, int32_t& th)
{
    const int32_t longer = std::max(w, h);
    if (longer <= side) {
        tw = w;
        th = h;
        return;
    }
    tw = std::max<int32_t>(1, static_cast<int32_t>((int64_t(w) * side + longer / 2) / longer));
    th = std::max<int32_t>(1, static_cast<int32_t>((int64_t(h) * side + longer / 2) / longer));
}

}  // namespace

int runThumbnail(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("thumbnail", argc, argv, {}, {}, error)) return usageError("thumbnail", error);
    if (args.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    const auto& pos = args.positional();
    if (pos.size() != 3) return usageError("thumbnail", "expected IN OUT SIZE");
    long long side = 0;
    if (!parseInt(pos[2], 1, kMaxThumbnailSide, side)) return usageError("thumbnail", "SIZE takes 1..4096");

    OutputTarget out;
    if (!out.prepare(pos[1], "png", error)) return usageError("thumbnail", error);
    registerFormats();
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(pos[0], doc, damaged)) return kExitFailure;
    Image32 composite;
    if (!flatten(doc, composite, kThumbnailPaper)) {
        reportError("not enough memory for the composite");
        return kExitFailure;
    }
    int32_t tw = 0, th = 0;
    thumbnailSize(composite.width, composite.height, static_cast<int32_t>(side), tw, th);
    Image32 thumb;
    if (!thumb.create(tw, th)) {
        reportError("not enough memory for the thumbnail");
        return kExitFailure;
    }
    thumb.stretchFrom(composite);
    if (!writeCompositePng(out.path(), thumb, kThumbnailPngLevel) || !out.finish()) {
        reportError("cannot write " + out.name());
        return kExitFailure;
    }
    return doneStatus(damaged);
}
