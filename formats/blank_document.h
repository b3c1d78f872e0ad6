#pragma once
// The blank 400 × 400 one-layer document that a failed read leaves behind.
class Document;

// Resets doc to 400 × 400 with one layer. When memory is short it first lets go of the layers and
// working rasters the failed read had made, so that the small blank document can still be made.
// False only when even that failed.
bool resetToBlankDocument(Document& doc);
