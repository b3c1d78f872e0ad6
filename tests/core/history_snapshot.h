#pragma once
// Byte-exact picture of a document's state for undo and transform tests: size, and for every layer
// its settings and the pixels inside its width (padding bytes carry no meaning).
#include <cstring>
#include <string>
#include <vector>

#include "core/document.h"

struct LayerSnapshot {
    std::string name;
    uint32_t colour = 0;
    uint8_t opacity = 0;
    uint8_t flags = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const LayerSnapshot&) const = default;
};

struct DocumentSnapshot {
    int32_t width = 0, height = 0;
    std::vector<LayerSnapshot> layers;  // bottom first
    bool operator==(const DocumentSnapshot&) const = default;
};

inline DocumentSnapshot snapshot(const Document& doc)
{
    DocumentSnapshot s;
    s.width = doc.width;
    s.height = doc.height;
    for (const auto& l : doc.layers) {
        LayerSnapshot ls;
        ls.name.assign(l->name, strnlen(l->name, LayerNameSize));
        ls.colour = l->colour;
        ls.opacity = l->opacity;
        ls.flags = l->flags;
        ls.width = l->plane.width;
        ls.height = l->plane.height;
        for (int32_t y = 0; y < l->plane.height; ++y)
            ls.pixels.insert(ls.pixels.end(), l->plane.row(y), l->plane.row(y) + l->plane.width);
        s.layers.push_back(std::move(ls));
    }
    return s;
}

// Writes value v into the rectangle of the current layer, recorded like a stroke.
inline void paintRect(Document& doc, const Rect& r, uint8_t v)
{
    doc.history.recordPixels(doc, r);
    for (int32_t y = r.y; y < r.bottom(); ++y)
        for (int32_t x = r.x; x < r.right(); ++x) doc.current->plane.row(y)[x] = v;
}
