#pragma once
// Feeds giflib's decoder from bytes in memory: pass a MemReader as the user data and readMem as the
// input function of DGifOpen.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct MemReader {
    const std::vector<uint8_t>* data;
    size_t pos = 0;
};

inline int readMem(GifFileType* gif, GifByteType* buf, int n)
{
    auto* r = static_cast<MemReader*>(gif->UserData);
    size_t k = std::min(size_t(n), r->data->size() - r->pos);
    std::memcpy(buf, r->data->data() + r->pos, k);
    r->pos += k;
    return int(k);
}
