/*
 * Keeps the layer stack, the current layer and the working rasters of one picture in step while
 * layers are added, merged, moved, repainted or undone. The stack is stored bottom to top but
 * addressed from the top, so most methods convert with position = layerCount() - 1 - index. A
 * stack operation checks its preconditions, changes the vector, restores the pair
 * current/currentIndex through select, and tells the observer last. Undo records that need the old
 * pixels or layers are taken before the change; those for new and moved layers are taken after it.
 */
#include "core/document.h"

#include "core/memory_room.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "core/clipboard_dib.h"
#include "core/layer_memory.h"

namespace {

// "ﾚｲﾔ" in Shift-JIS (half-width katakana).
constexpr char LayerNamePrefix[] = "\xDA\xB2\xD4";

bool sizeAllowed(int32_t w, int32_t h)
{
    return w >= 1 && h >= 1 && w <= Document::MaxSize && h <= Document::MaxSize;
}

// The three working rasters of a document size, made before anything of the document is touched.
struct WorkRasters {
    Image32 composite;
    DensityPlane strokePlane;
    DensityPlane backupPlane;

    bool create(int32_t w, int32_t h)
    {
        // The chain stops at the first raster that cannot be made; the callers still hold only a
        // local WorkRasters then, so the document keeps its old ones.
        return composite.create(w, h) && strokePlane.create(w, h) && backupPlane.create(w, h);
    }
};

std::unique_ptr<Layer> makeLayer(int32_t w, int32_t h, int32_t number)
{
    // The non-throwing new turns a shortage of memory into a null pointer, which callers pass on
    // as an ordinary failure.
    std::unique_ptr<Layer> layer(new (std::nothrow) Layer);
    if (!layer || !layer->plane.create(w, h)) return nullptr;
    layer->plane.clear();
    char name[LayerNameSize];
    std::snprintf(name, sizeof name, "%s%d", LayerNamePrefix, static_cast<int>(number));
    layer->setName(name);
    return layer;
}

}  // namespace

Layer* Document::layerAt(int index) const
{
    if (index < 0 || index >= layerCount()) return nullptr;
    // With 5 layers, index 0 is position 4 (the top) and index 4 is position 0 (the bottom).
    return layers[static_cast<size_t>(layerCount() - 1 - index)].get();
}

Layer* Document::layerFromBottom(int position) const
{
    if (position < 0 || position >= layerCount()) return nullptr;
    return layers[static_cast<size_t>(position)].get();
}

int Document::indexOf(const Layer* layer) const
{
    for (int p = 0; p < layerCount(); ++p)
        if (layers[static_cast<size_t>(p)].get() == layer) return layerCount() - 1 - p;
    return -1;
}

void Document::notify(unsigned flags, int index, const Rect& area)
{
    if (observer && quiet_ == 0) observer->documentChanged(DocumentChange{flags, index, area});
}

// Rotates only the span between the two positions. For A B C D from the bottom, relocate(0, 2)
// gives B C A D and relocate(3, 1) gives A D B C. currentIndex is not adjusted, so the caller must
// select again afterwards.
void Document::relocate(int from, int to)
{
    auto first = layers.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (from > to)
        std::rotate(first + to, first + from, first + from + 1);
}

void Document::swapPicture(Document& other) noexcept
{
    std::swap(width, other.width);
    std::swap(height, other.height);
    // Only ownership changes hands and the Layer objects stay where they are, so the current
    // pointers exchanged below remain valid.
    layers.swap(other.layers);
    std::swap(nextLayerNumber, other.nextLayerNumber);
    std::swap(currentIndex, other.currentIndex);
    std::swap(current, other.current);
    composite.swap(other.composite);
    strokePlane.swap(other.strokePlane);
    backupPlane.swap(other.backupPlane);
    history.clear();
    other.history.clear();
}

bool Document::create(int32_t w, int32_t h, bool withLayer)
{
    if (!sizeAllowed(w, h)) return false;
    // Everything that can run short of memory is built in locals first; the swaps further down
    // then replace the old picture in one go.
    WorkRasters work;
    if (!work.create(w, h)) return false;
    std::unique_ptr<Layer> first;
    if (withLayer) {
        first = makeLayer(w, h, 0);
        if (!first) return false;
    }
    std::vector<std::unique_ptr<Layer>> fresh;
    try {
        fresh.reserve(MaxLayers);
        if (first) fresh.push_back(std::move(first));
    } catch (const std::bad_alloc&) {
        return false;
    }
    composite.swap(work.composite);
    strokePlane.swap(work.strokePlane);
    backupPlane.swap(work.backupPlane);
    layers.swap(fresh);
    width = w;
    height = h;
    nextLayerNumber = withLayer ? 1 : 0;
    currentIndex = 0;
    // The old layers now belong to fresh and die on return. With an empty stack select(0) returns
    // without touching current, so the pointer has to be cleared here or it would dangle.
    current = nullptr;
    select(0);
    history.clear();
    return true;
}

bool Document::resize(int32_t w, int32_t h)
{
    if (!sizeAllowed(w, h)) return false;
    WorkRasters work;
    if (!work.create(w, h)) return false;
    composite.swap(work.composite);
    strokePlane.swap(work.strokePlane);
    backupPlane.swap(work.backupPlane);
    width = w;
    height = h;
    return true;
}

Layer* Document::appendLayer(bool advanceNumber)
{
    if (layerCount() >= MaxLayers || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<Layer> layer = makeLayer(width, height, nextLayerNumber);
    if (!layer) return nullptr;
    // The plain pointer is taken before the move empties the unique_ptr.
    Layer* added = layer.get();
    try {
        layers.push_back(std::move(layer));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (advanceNumber) ++nextLayerNumber;
    // The current layer stays the same object; its index from the top grew by one.
    if (current)
        currentIndex = indexOf(current);
    else
        select(0);
    return added;
}

bool Document::newLayer(bool duplicate, bool recordUndo)
{
    Layer* before = current;
    int formerIndex = before ? currentIndex : 0;
    Layer* added = appendLayer(recordUndo);
    if (!added) return false;
    // The new layer is on top, at position layerCount() - 1, and goes to the position just above
    // the former current layer. With 4 layers now and that layer at index 2 (position 1), the call
    // is relocate(3, 2).
    if (before) relocate(layerCount() - 1, layerCount() - 1 - indexOf(before) + 1);
    if (duplicate && before) {
        added->plane.copyFrom(before->plane);
        added->copySettingsFrom(*before);
    }
    // Indices count from the top, so the new layer has taken the index its predecessor had, and
    // that one moved down by one.
    select(formerIndex);
    if (recordUndo) history.recordCreated(*this);
    notify(RefreshStack);
    return true;
}

bool Document::deleteLayer(bool recordUndo)
{
    if (layerCount() <= 1 || !current) return false;
    // Recorded while the layer is still in the stack and current.
    if (recordUndo) history.recordDeleted(*this);
    layers.erase(layers.begin() + (layerCount() - 1 - currentIndex));
    // The index normally passes to the layer beneath the deleted one. Deleting the bottom of 3
    // layers leaves index 2 out of range, so it drops to 1.
    if (currentIndex >= layerCount()) currentIndex = layerCount() - 1;
    // The erase destroyed this object; left in place, the pointer would make select tidy a freed
    // layer.
    current = nullptr;
    select(currentIndex);
    notify(RefreshStack);
    return true;
}

bool Document::roomToMerge(const Layer& below)
{
    // The record of both layers and the ink the upper one adds to the lower.
    return makeRoom(history, 2 * inkBytes(current->plane) + inkBytes(below.plane));
}

bool Document::mergeDownDelete(bool recordUndo)
{
    Layer* below = layerAt(currentIndex + 1);
    // The order matters: roomToMerge reads current and the layer below, so both are checked first.
    // The bottom layer has nothing below it and is refused here.
    if (!current || !below || !roomToMerge(*below)) return false;
    if (recordUndo) history.recordMerge(*this, true);
    below->plane.mergeScaled(current->plane, current->opacity);
    // Once the upper layer is gone, the same index names the layer that received its ink.
    layers.erase(layers.begin() + (layerCount() - 1 - currentIndex));
    if (currentIndex >= layerCount()) currentIndex = layerCount() - 1;
    current = nullptr;
    select(currentIndex);
    notify(RefreshStack);
    return true;
}

bool Document::mergeDownClear(bool recordUndo)
{
    Layer* below = layerAt(currentIndex + 1);
    if (!current || !below || !roomToMerge(*below)) return false;
    if (recordUndo) history.recordMerge(*this, false);
    below->plane.mergeScaled(current->plane, current->opacity);
    current->plane.clear();
    notify(RefreshStack);
    return true;
}

bool Document::moveUp(bool recordUndo)
{
    if (!current || currentIndex <= 0) return false;
    int p = layerCount() - 1 - currentIndex;
    std::swap(layers[static_cast<size_t>(p)], layers[static_cast<size_t>(p + 1)]);
    // The swap moved the same object, so select only corrects the index and finds no layer left
    // behind to tidy.
    select(currentIndex - 1);
    if (recordUndo) history.recordMoved(*this, true);
    notify(RefreshStack);
    return true;
}

bool Document::moveDown(bool recordUndo)
{
    if (!current || currentIndex >= layerCount() - 1) return false;
    int p = layerCount() - 1 - currentIndex;
    std::swap(layers[static_cast<size_t>(p)], layers[static_cast<size_t>(p - 1)]);
    select(currentIndex + 1);
    if (recordUndo) history.recordMoved(*this, false);
    notify(RefreshStack);
    return true;
}

// Puts the current layer directly above the layer now at index; 0 or less means the top,
// layerCount() or more the bottom. Returns false when it is already there.
bool Document::moveTo(int index, bool recordUndo)
{
    if (!current || index == currentIndex) return false;
    const int count = layerCount();
    const int oldIndex = currentIndex;
    const int from = count - 1 - currentIndex;  // bottom position of the current layer
    if (index <= 0) {
        if (currentIndex == 0) return false;
        relocate(from, count - 1);
    } else if (index < count) {
        Layer* target = layerAt(index);
        if (layerAt(index - 1) == current) return false;
        int targetPos = count - 1 - index;
        // Directly above the target: its position when moving up, one below it when moving down.
        relocate(from, from < targetPos ? targetPos : targetPos + 1);
        (void)target;
    } else {
        if (currentIndex == count - 1) return false;
        relocate(from, 0);
    }
    Layer* moved = current;
    // currentIndex is stale after the rotation, so the layer is found again by its address.
    select(indexOf(moved));
    if (recordUndo) history.recordMovedTo(*this, oldIndex);
    notify(RefreshStack);
    return true;
}

// An index out of range keeps the present selection. The former current layer must still exist or
// current must be null, because its plane is tidied here.
void Document::select(int index)
{
    if (index < 0 || index >= layerCount()) return;
    Layer* former = current;
    currentIndex = index;
    current = layerAt(index);
    // The layer left behind is tidied at once.
    size_t budget = LayerMemoryPolicy::IdleHugePageBudget;
    if (former && former != current) tidyLayerMemory(former->plane, &budget);
}

void Document::tidyIdleLayers()
{
    // One budget serves the whole pass, whereas select starts a new one for each layer left
    // behind.
    size_t budget = LayerMemoryPolicy::IdleHugePageBudget;
    for (auto& layer : layers)
        if (layer.get() != current) tidyLayerMemory(layer->plane, &budget);
}

void Document::selectAndShow(int index)
{
    select(index);
    notify(RefreshSelection);
}

void Document::selectNeighbour(bool down)
{
    int target = currentIndex + (down ? 1 : -1);
    if (target < 0 || target >= layerCount()) return;
    int former = currentIndex;
    selectAndShow(target);
    notify(RefreshLayerRow, former);
    notify(RefreshLayerRow, target);
}

void Document::toggleVisible(int index)
{
    Layer* layer = layerAt(index);
    if (!layer) return;
    layer->flags ^= LayerFlagVisible;
    notify(RefreshCanvas | RefreshLayerWindow);
}

// Out-of-range values are clamped. Without refresh the observer hears nothing, and telling it is
// left to the caller.
void Document::setOpacity(int index, int value, bool refresh)
{
    Layer* layer = layerAt(index);
    if (!layer) return;
    layer->opacity = static_cast<uint8_t>(std::clamp(value, 0, LayerOpacityMax));
    if (refresh) notify(RefreshCanvas);
}

void Document::stepOpacity(bool down)
{
    if (!current) return;
    // The step is taken on the percent scale and converted back, so it is one percent rather than
    // one unit of the stored opacity.
    int percent = opacityToPercent(current->opacity);
    percent = down ? std::max(percent - 1, 0) : std::min(percent + 1, 100);
    current->opacity = static_cast<uint8_t>(std::clamp(percentToOpacity(percent), 0, LayerOpacityMax));
    notify(RefreshCanvas | RefreshLayerWindow);
}

void Document::showLayers(int mode)
{
    for (auto& layer : layers) {
        if (mode == 0)
            layer->setVisible(false);
        else if (mode == 1)
            layer->setVisible(true);
        else if (mode == 2)
            layer->setVisible(layer.get() == current);
    }
    notify(RefreshCanvas | RefreshLayerWindow);
}

void Document::clearLayer()
{
    if (!current) return;
    // The record must precede the clear, as it needs the pixels about to go.
    history.recordPixels(*this, Rect{0, 0, width, height});
    current->plane.clear();
    notify(RefreshCanvas | RefreshLayerWindow);
}

bool Document::pasteAsLayer(bool from32, ClipboardSource& clipboard)
{
    if (!clipboard.clipboardHas(from32)) return false;
    Image32 image;
    if (!image.create(width, height)) return false;
    // The picture is read before the layer is made, so that a clipboard that fails to deliver leaves
    // the stack unchanged instead of producing a layer of undefined pixels.
    if (!(from32 ? clipboard.paste32(image) : clipboard.pasteBitmap(image))) return false;
    {
        // The inner scope ends before the notify below; were quiet still alive there, that message
        // would be swallowed too.
        QuietSteps quiet(*this);
        if (!newLayer(false, true)) return false;
    }
    // newLayer has made the new layer current, so the picture lands in it and not in the layer
    // that was selected before.
    image.imageToPlane(current->plane, from32);
    notify(RefreshCanvas | RefreshLayerWindow);
    return true;
}

bool Document::undoStep(bool redo)
{
    UndoResult r;
    {
        QuietSteps quiet(*this);
        r = redo ? history.redo(*this) : history.undo(*this);
    }
    if (!r.applied) return false;
    // A layer of -1 marks a change of size, with the picture's size in rect; the working rasters
    // are made anew only if it differs from the present one.
    if (r.layer == -1) {
        if (width != r.rect.w || height != r.rect.h) resize(r.rect.w, r.rect.h);
        notify(RefreshGeometry);
    } else if (r.hasRect) {
        notify(RefreshArea | RefreshLayerRow, r.layer, r.rect);
    } else {
        notify(RefreshCanvas | RefreshLayerWindow);
    }
    return true;
}
