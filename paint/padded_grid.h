#pragma once
// A byte per pixel with a border of one pixel all round, so that the four neighbours of every pixel
// inside can be read without bounds checks: the work planes of the colouring engines. Pixel (x, y) is
// byte (y + 1) * pitch + x + 1; the border bytes hold the value given at creation.
#include <cstddef>
#include <cstdint>
#include <memory>

struct PaddedGrid {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // width + 2

    // w x h zeros inside a border of `border`; false (grid empty) when memory is short or the size is
    // not positive.
    bool create(int32_t w, int32_t h, uint8_t border = 0);
    bool isEmpty() const { return !bytes; }
    size_t index(int32_t x, int32_t y) const { return size_t(y + 1) * size_t(pitch) + size_t(x) + 1; }
    uint8_t* row(int32_t y) { return bytes.get() + index(0, y); }
    const uint8_t* row(int32_t y) const { return bytes.get() + index(0, y); }
    uint8_t at(int32_t x, int32_t y) const { return bytes[index(x, y)]; }
    // Sets the border bytes.
    void setBorder(uint8_t border);
};
