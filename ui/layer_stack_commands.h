#pragma once
// The layer-stack operations: new, duplicate, delete, the two merges and the moves. The layer
// window's buttons, the main menu and the keys (forwarded to the layer window) and the drag in the
// layer list all end here. Each records its undo step; the document tells its observer, which
// refreshes the canvas and the layer window.
class Document;

enum class LayerStackOutcome {
    done,
    unchanged,   // nothing to do (the top layer moving up, the only layer deleted...)
    noNewLayer,  // at the layer limit, or memory is short
    noMemory,    // a merge the machine cannot give the memory for
};

// True for layerCmdNew .. layerCmdMoveDown.
bool isLayerStackCommand(int id);
// Runs one of those commands on the current layer; unchanged for any other id.
LayerStackOutcome runLayerStackCommand(Document& doc, int id);
// The current layer moved to sit directly above the layer at `index` (from the top; the layer count
// moves it to the bottom). False when it would not move.
bool moveCurrentLayerTo(Document& doc, int index);
