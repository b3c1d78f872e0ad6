#include "ui/layer_stack_commands.h"

#include "core/document.h"
#include "ui/layer_window.h"

namespace {

struct LayerStackRow {
    int id;
    bool (*run)(Document& doc);
    bool makesLayer;  // a refusal means the layer could not be made
};

// In command order.
constexpr LayerStackRow kLayerStackRows[] = {
    {layerCmdNew, [](Document& d) { return d.newLayer(false, true); }, true},
    {layerCmdDuplicate, [](Document& d) { return d.newLayer(true, true); }, true},
    {layerCmdDelete, [](Document& d) { return d.deleteLayer(true); }, false},
    {layerCmdMergeDownMove, [](Document& d) { return d.mergeDownClear(true); }, false},
    {layerCmdMergeDown, [](Document& d) { return d.mergeDownDelete(true); }, false},
    {layerCmdMoveUp, [](Document& d) { return d.moveUp(true); }, false},
    {layerCmdMoveDown, [](Document& d) { return d.moveDown(true); }, false},
};

const LayerStackRow* rowFor(int id)
{
    for (const LayerStackRow& row : kLayerStackRows)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

bool isLayerStackCommand(int id)
{
    return rowFor(id) != nullptr;
}

LayerStackOutcome runLayerStackCommand(Document& doc, int id)
{
    const LayerStackRow* row = rowFor(id);
    if (!row) return LayerStackOutcome::unchanged;
    if (row->run(doc)) return LayerStackOutcome::done;
    return row->makesLayer ? LayerStackOutcome::noNewLayer : LayerStackOutcome::unchanged;
}

bool moveCurrentLayerTo(Document& doc, int index)
{
    return doc.moveTo(index, true);
}
