#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One favourite brush size and/or density:
//   bits 0-15  diameter in tenths of a pixel (when bit 24 is set, else 0)
//   bits 16-23 density 1..255 (when bit 25 is set)
//   bit 24     the item holds a diameter
//   bit 25     the item holds a density
using SizeListItem = std::uint32_t;

constexpr SizeListItem kSizeItemHasDiameter = 1u << 24;
constexpr SizeListItem kSizeItemHasDensity = 1u << 25;

// A diameter of 0 or less gives no diameter, a density of 0 or less no density.
SizeListItem makeSizeListItem(int diameter, int density);

inline bool sizeItemHasDiameter(SizeListItem item)
{
    return (item & kSizeItemHasDiameter) != 0;
}
inline bool sizeItemHasDensity(SizeListItem item)
{
    return (item & kSizeItemHasDensity) != 0;
}
inline int sizeItemDiameter(SizeListItem item)
{
    return static_cast<int>(item & 0xFFFF);
}
inline int sizeItemDensity(SizeListItem item)
{
    return static_cast<int>((item >> 16) & 0xFF);
}

// The user's list of favourite sizes and densities, stored in slist.dat.
// Every change sets the modified mark; the file is written only when it is set.
class SizeList {
public:
    static constexpr int kMaxCount = 199;
    static constexpr int kCapacityStep = 10;

    SizeList();

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    SizeListItem item(int index) const;  // 0 outside the list
    const SizeListItem* items() const { return items_.get(); }

    // Each returns false (and changes nothing) when the list is full, the
    // index is outside the list or memory is short.
    bool append(int diameter, int density);
    bool insert(int index, int diameter, int density);
    // Keeps the kinds of the item: a diameter item takes the new diameter,
    // a density item the new density (values of 0 or less leave that part
    // as it was); an item never gains a kind it did not have.
    bool replace(int index, int diameter, int density);
    bool remove(int index);
    void clear();

    // Reads slist.dat. Any failure (missing file, wrong magic or version,
    // a count of 200 or more, a file shorter than its count) leaves the list
    // empty. The modified mark is cleared in every case.
    bool load(const std::string& path);
    // Writes the file when the list is modified (atomically; the mark is
    // cleared on success). True when written or when nothing was to write.
    bool save(const std::string& path);

private:
    bool reserveFor(int newCount);

    std::unique_ptr<SizeListItem[]> items_;
    int count_ = 0;
    int capacity_ = 0;
    bool modified_ = false;
};

