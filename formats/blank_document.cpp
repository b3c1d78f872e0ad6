#include "formats/blank_document.h"

#include "core/document.h"

bool resetToBlankDocument(Document& doc)
{
    if (doc.create(400, 400, true)) return true;
    // Memory is short: give up everything the failed read built (layers and the working rasters of
    // its size) so that the small document fits.
    doc.layers.clear();
    doc.current = nullptr;
    doc.currentIndex = 0;
    doc.composite.destroy();
    doc.strokePlane.destroy();
    doc.backupPlane.destroy();
    return doc.create(400, 400, true);
}
