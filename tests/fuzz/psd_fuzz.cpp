// Layered PSD reader (into a document) and merged-image reader.
#include <cstddef>
#include <cstdint>

#include "core/document.h"
#include "core/image32.h"
#include "formats/byte_source.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLimits();
    {
        Document doc;
        doc.create(4, 4, true);
        MemorySource src(data, size);
        int code = readPsdDocument(src, doc);
        if (code < -3 || code > 1) __builtin_trap();
        // Whatever happened, the document is consistent: a current layer inside the stack.
        if (doc.layerCount() < 1 || !doc.current || doc.layerAt(doc.currentIndex) != doc.current)
            __builtin_trap();
    }
    {
        Image32 img;
        MemorySource src(data, size);
        readPsdMergedImage(src, img);
    }
    return 0;
}
