#pragma once
// Inflates the zlib records of layers on the machine's threads. The reader hands over each record
// as it comes to it (its bytes are read then); the records held are inflated together, one per
// thread, when the reader asks or when a batch is full. Each record's outcome is that of
// inflateRecordPartially over the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/zlib_stream.h"

class ByteSource;

class LayerInflater {
public:
    struct Outcome {
        int record;
        InflateOutcome outcome;
        bool cut;  // the file ended inside the record
    };

    // Reads the next `limit` bytes of src (all of it when it holds fewer) as the record of record
    // number `record`, to be inflated into out[0, outSize); out need not be cleared, what the record
    // does not fill is set to zero. False when memory is short.
    bool add(ByteSource& src, uint64_t limit, uint8_t* out, size_t outSize, int record);
    // True when the records held should be inflated before more are read.
    bool full() const;
    // Inflates the records held; their outcomes in the order they were added.
    std::vector<Outcome> inflateHeld();

private:
    struct Held {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        uint8_t* out = nullptr;
        size_t outSize = 0;
        int record = 0;
        bool cut = false;
    };
    std::vector<Held> held_;
    size_t heldBytes_ = 0;
};
