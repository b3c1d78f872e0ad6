#include "formats/blank_document.h"

#include "core/document.h"

bool resetToBlankDocument(Document& doc)
{
    if (doc.create(400, 400, true))
        return true;
    doc.layers.clear();
    doc.current = nullptr;
    doc.currentIndex = 0;
    return doc.create(400, 400, true);
}
