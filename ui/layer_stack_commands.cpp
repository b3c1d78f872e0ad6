/*
 * Maps layer-stack command ids to Document calls through one table and turns a plain failure into
 * a reason the user can be told. The id test and the runner share the lookup, so a new row is
 * recognised and runnable at once.
 */
#include "ui/layer_stack_commands.h"

#include "core/document.h"
#include "ui/layer_window.h"

namespace {

// What a refusal means when the command had something to work on.
enum class Refusal { nothing, noNewLayer, noMemoryToMerge };

// The lambdas in the table capture nothing, which lets them convert to plain function pointers and
// keeps the table constexpr. refusal says how to read a false result from run.
struct LayerStackRow {
    int id;
    bool (*run)(Document& doc);
    Refusal refusal;
};

// In command order.
constexpr LayerStackRow kLayerStackRows[] = {
    {layerCmdNew, [](Document& d) { return d.newLayer(false, true); }, Refusal::noNewLayer},
    {layerCmdDuplicate, [](Document& d) { return d.newLayer(true, true); }, Refusal::noNewLayer},
    {layerCmdDelete, [](Document& d) { return d.deleteLayer(true); }, Refusal::nothing},
    {layerCmdMergeDownMove, [](Document& d) { return d.mergeDownClear(true); }, Refusal::noMemoryToMerge},
    {layerCmdMergeDown, [](Document& d) { return d.mergeDownDelete(true); }, Refusal::noMemoryToMerge},
    {layerCmdMoveUp, [](Document& d) { return d.moveUp(true); }, Refusal::nothing},
    {layerCmdMoveDown, [](Document& d) { return d.moveDown(true); }, Refusal::nothing},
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
    // Looked up before the command runs, since the answer has to describe the stack the merge was
    // asked to work on.
    const bool layerBelow = doc.layerAt(doc.currentIndex + 1) != nullptr;
    if (row->run(doc)) return LayerStackOutcome::done;
    switch (row->refusal) {
        case Refusal::noNewLayer:
            return LayerStackOutcome::noNewLayer;
        case Refusal::noMemoryToMerge:
            // With a layer below, only the machine's memory stops a merge.
            return layerBelow ? LayerStackOutcome::noMemory : LayerStackOutcome::unchanged;
        case Refusal::nothing:
            break;
    }
    return LayerStackOutcome::unchanged;
}

bool moveCurrentLayerTo(Document& doc, int index)
{
    return doc.moveTo(index, true);
}
