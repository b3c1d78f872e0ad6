#pragma once
// The system clipboard carrying device-independent bitmap blocks (a 40-byte header and the rows, as
// core/clipboard_dib.h builds and reads them). A block put here is also offered as an ordinary picture
// (PNG, BMP) so that other programs can paste it; pictures copied by other programs come back as a
// 32-bit block when they have transparency and as a 24-bit block otherwise.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/clipboard_dib.h"

// Empties the clipboard and puts the block; false when the block is not a valid bitmap.
bool clipboardPutDib(const uint8_t* block, size_t size);
// The clipboard's bitmap as a block; false when it holds none.
bool clipboardGetDib(std::vector<uint8_t>& out);

// The document's view of the system clipboard.
class SystemClipboard : public ClipboardSource {
public:
    bool clipboardHas(bool require32) override;
    bool pasteBitmap(Image32& image) override;
    bool paste32(Image32& image) override;
};
ClipboardSource& systemClipboard();
