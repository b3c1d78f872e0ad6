/*
 * Keeps packed 32-bit size and density items in one growing array and moves them to and from a
 * small binary file. Appending goes through insert, and both insert and load get their room from
 * reserveFor, the one place that replaces the array and applies the 199-item limit. Edits set the
 * modified mark, which save tests first and clears after a successful write. Loading empties the
 * list before it opens the file, so unsaved edits are lost even when the load fails.
 */
#include "settings/size_list.h"

#include <cstring>
#include <new>

#include "core/atomic_file.h"
#include "settings/input_file.h"

namespace {
const char kMagic[5] = {'L', 'N', 'T', 'S', 'L'};
}

// The flag bits tell a stored part from an absent one: diameter 125 with density 128 packs to
// 0x0380007D, diameter 125 alone to 0x0100007D, and 0 for both to 0.
SizeListItem makeSizeListItem(int diameter, int density)
{
    SizeListItem item = 0;
    if (diameter > 0) item |= (static_cast<SizeListItem>(diameter) & 0xFFFFu) | kSizeItemHasDiameter;
    if (density > 0) {
        SizeListItem d = static_cast<SizeListItem>(density);
        item |= ((d & 0xFFu) << 16) | kSizeItemHasDensity | ((d >> 8) << 24);
    }
    return item;
}

SizeList::SizeList()
{
    reserveFor(1);
}

SizeListItem SizeList::item(int index) const
{
    if (index < 0 || index >= count_) return 0;
    return items_[index];
}

bool SizeList::reserveFor(int newCount)
{
    if (newCount > kMaxCount) return false;
    if (newCount <= capacity_) return true;
    // Rounds up to a multiple of 10, so a request for 11 gives 20. The old array stays in place
    // until the new one is allocated and filled, so a failure loses nothing.
    int newCapacity = (newCount + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
    std::unique_ptr<SizeListItem[]> grown(new (std::nothrow) SizeListItem[newCapacity]);
    if (!grown) return false;
    if (count_ > 0)
        std::memcpy(grown.get(), items_.get(), sizeof(SizeListItem) * static_cast<std::size_t>(count_));
    items_ = std::move(grown);
    capacity_ = newCapacity;
    return true;
}

bool SizeList::append(int diameter, int density)
{
    return insert(count_, diameter, density);
}

bool SizeList::insert(int index, int diameter, int density)
{
    if (index < 0 || index > count_ || !reserveFor(count_ + 1)) return false;
    // The ranges overlap, hence memmove; inserting at count_ moves nothing. The pointers are taken
    // after reserveFor, which may have replaced the array.
    std::memmove(items_.get() + index + 1, items_.get() + index,
                 sizeof(SizeListItem) * static_cast<std::size_t>(count_ - index));
    items_[index] = makeSizeListItem(diameter, density);
    ++count_;
    modified_ = true;
    return true;
}

bool SizeList::replace(int index, int diameter, int density)
{
    if (index < 0 || index >= count_) return false;
    SizeListItem v = items_[index];
    // Clearing just the low 16 bits keeps the density and both flags: 0x0380007D with diameter 200
    // becomes 0x038000C8.
    if (sizeItemHasDiameter(v) && diameter > 0)
        v = (v & ~0xFFFFu) | (static_cast<SizeListItem>(diameter) & 0xFFFFu);
    if (sizeItemHasDensity(v) && density > 0)
        v = (v & ~0xFF0000u) | ((static_cast<SizeListItem>(density) & 0xFFu) << 16);
    items_[index] = v;
    modified_ = true;
    return true;
}

bool SizeList::remove(int index)
{
    if (index < 0 || index >= count_) return false;
    std::memmove(items_.get() + index, items_.get() + index + 1,
                 sizeof(SizeListItem) * static_cast<std::size_t>(count_ - index - 1));
    --count_;
    modified_ = true;
    return true;
}

void SizeList::clear()
{
    if (count_ > 0) modified_ = true;
    count_ = 0;
}

bool SizeList::load(const std::string& path)
{
    count_ = 0;
    modified_ = false;
    InputFile in;
    if (!in.open(path)) return false;
    unsigned char header[8];
    if (!in.readExact(header, sizeof header) || std::memcmp(header, kMagic, 5) != 0 || header[5] != 0)
        return false;
    // The count is little-endian, so bytes 0x0B 0x00 mean 11. It can reach 65535 here; reserveFor
    // turns down anything above 199.
    int n = header[6] | (header[7] << 8);
    if (!reserveFor(n)) return false;
    for (int i = 0; i < n; ++i) {
        unsigned char b[4];
        if (!in.readExact(b, 4)) {
            count_ = 0;
            return false;
        }
        items_[i] = static_cast<SizeListItem>(b[0]) | (static_cast<SizeListItem>(b[1]) << 8) |
                    (static_cast<SizeListItem>(b[2]) << 16) | (static_cast<SizeListItem>(b[3]) << 24);
    }
    // Set last, so a partly read list is never visible. Bytes after the last counted item are
    // ignored.
    count_ = n;
    return true;
}

bool SizeList::save(const std::string& path)
{
    if (!modified_) return true;
    std::size_t size = 8 + 4 * static_cast<std::size_t>(count_);
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size]);
    if (!data) return false;
    std::memcpy(data.get(), kMagic, 5);
    data[5] = 0;
    data[6] = static_cast<unsigned char>(count_ & 0xFF);
    data[7] = static_cast<unsigned char>(count_ >> 8);
    for (int i = 0; i < count_; ++i) {
        SizeListItem v = items_[i];
        unsigned char* p = data.get() + 8 + 4 * i;
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v >> 16);
        p[3] = static_cast<unsigned char>(v >> 24);
    }
    if (!writeFileAtomically(path, data.get(), size)) return false;
    // A failed write returns earlier with the mark still set, so a later save tries again.
    modified_ = false;
    return true;
}
