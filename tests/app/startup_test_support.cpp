// Raster-side queries for the start-up test (kept apart from the window headers).
#include <string>

#include "app/app_core.h"
#include "core/document.h"
#include "formats/lnt_format.h"

// Gives the start-up test plain-typed access to the running program's document (ink, undo steps,
// width) and writes a separate new document to a file.
int testInkCount()
{
    Document& d = appDocument();
    if (!d.current) return 0;
    // Counts pixels, not density: each non-zero value adds 1.
    int n = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) n += d.current->plane.at(x, y) != 0;
    return n;
}

int testUndoCount()
{
    return appDocument().history.undoCount();
}
int testLayerWidth()
{
    return appDocument().width;
}

bool testWriteDocument(const std::string& path, int w, int h)
{
    Document doc;
    if (!doc.create(w, h, true)) return false;
    LntWriteOptions o;
    return writeLntFile(path, doc, o);
}
