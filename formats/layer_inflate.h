#pragma once
// Inflates the zlib records of layers on the machine's threads. The reader hands over each record
// as it comes to it (its bytes are read then); the records held are decoded together, one per
// thread, when the reader asks or when a batch is full. Each record's outcome is that of the decode
// function over the same bytes. A decode may hold memory of up to its plane's byte size while it
// runs; fewer decodes run at once where that many planes' worth would exceed a fixed budget.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formats/zlib_stream.h"

class ByteSource;
class DensityPlane;

class LayerInflater {
public:
    // Decodes the `size` bytes of a record (held in memory) into plane; scratch is a buffer of the
    // calling thread's own. Runs on the worker threads, one plane each.
    using Decode = std::function<InflateOutcome(const uint8_t* bytes, uint32_t size, DensityPlane& plane,
                                                std::vector<uint8_t>& scratch)>;
    struct Outcome {
        int record;
        InflateOutcome outcome;
        bool cut;  // the file ended inside the record
    };

    explicit LayerInflater(Decode decode) : decode_(std::move(decode)) {}

    // Reads the next `limit` bytes of src (all of it when it holds fewer) as the record of record
    // number `record`, to be decoded into plane. False when memory is short.
    bool add(ByteSource& src, uint32_t limit, DensityPlane& plane, int record);
    // True when the records held should be decoded before more are read.
    bool full() const;
    // Decodes the records held; their outcomes in the order they were added.
    std::vector<Outcome> inflateHeld();

private:
    struct Held {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t size = 0;
        DensityPlane* plane = nullptr;
        int record = 0;
        bool cut = false;
    };
    Decode decode_;
    std::vector<Held> held_;
    size_t heldBytes_ = 0;
};
