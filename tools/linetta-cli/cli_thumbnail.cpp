// thumbnail: a PNG preview of a document for file managers (the freedesktop thumbnailer calls it).
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/content_kind.h"
#include "formats/lnt_preview.h"
#include "formats/png_export.h"
#include "tools/linetta-cli/cli_common.h"
#include "tools/linetta-cli/cli_streams.h"

namespace {

const char kHelp[] =
    "Usage: linetta-cli thumbnail IN OUT SIZE\n"
    "\n"
    "Writes OUT, a PNG of IN whose longer side is SIZE pixels (1..4096; a smaller document keeps its\n"
    "size): a .lnt document's stored preview, else the composite of the visible layers on white paper\n"
    "as Linetta opens IN. The file is told by its content when its name has no known extension.\n"
    "File managers call it through the installed thumbnailer entry.\n";

constexpr long long kMaxThumbnailSide = 4096;
constexpr uint32_t kThumbnailPaper = 0xFFFFFF;  // white, like a new document's paper
constexpr int kThumbnailPngLevel = 6;

// The thumbnail composed from the document itself, for files without a stored preview.
int composedThumbnail(const std::string& path, int32_t side, Image32& thumb, bool& damaged)
{
    Document doc;
    if (!openDocumentOrReport(path, doc, damaged)) return kExitFailure;
    Image32 composite;
    if (!flatten(doc, composite, kThumbnailPaper)) {
        reportError("not enough memory for the composite");
        return kExitFailure;
    }
    int32_t tw = 0, th = 0;
    reducedSize(composite.width, composite.height, side, tw, th);
    if (!thumb.create(tw, th)) {
        reportError("not enough memory for the thumbnail");
        return kExitFailure;
    }
    thumb.stretchFrom(composite);
    return kExitOk;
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
    // A document's own preview is reduced as it is read: no layer is decoded, whatever its size. The
    // file is told by its content, as a sandboxed file manager hands over a copy without extension.
    Image32 thumb;
    bool damaged = false;
    if (contentKindOfFile(pos[0]) != "lnt" || !readLntPreviewReducedFile(pos[0], int32_t(side), thumb)) {
        const int status = composedThumbnail(pos[0], int32_t(side), thumb, damaged);
        if (status != kExitOk) return status;
    }
    if (!writeCompositePng(out.path(), thumb, kThumbnailPngLevel) || !out.finish()) {
        reportError("cannot write " + out.name());
        return kExitFailure;
    }
    return doneStatus(damaged);
}
