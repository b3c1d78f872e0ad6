// Sibling document reader and thumbnail reader.
#include <cstddef>
#include <cstdint>

#include "core/document.h"
#include "core/image32.h"
#include "formats/byte_source.h"
#include "formats/tnr_format.h"
#include "fuzz_common.h"

// Runs the document reader and then the thumbnail reader over the same bytes, each with a source
// of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLimits();
    {
        Document doc;
        doc.create(4, 4, true);
        MemorySource src(data, size);
        bool reset = false;
        bool ok = readTnr(src, doc, &reset);
        // A read that fails without reporting a reset is not checked; otherwise index and pointer
        // must name the same layer.
        if (ok || reset) {
            if (doc.layerCount() < 1 || !doc.current || doc.layerAt(doc.currentIndex) != doc.current)
                __builtin_trap();
        }
    }
    {
        Image32 img;
        MemorySource src(data, size);
        readTnrThumbnail(src, img);
    }
    return 0;
}
