// Native document reader (strict, and recovering what a damaged file holds) and preview reader.
#include <cstddef>
#include <cstdint>

#include "core/document.h"
#include "core/image32.h"
#include "formats/byte_source.h"
#include "formats/lnt_format.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLimits();
    {
        Document doc;
        doc.create(4, 4, true);
        MemorySource src(data, size);
        bool reset = false;
        bool ok = readLnt(src, doc, &reset);
        // Whatever happened, the document is consistent: a current layer inside the stack.
        if (ok || reset) {
            if (doc.layerCount() < 1 || !doc.current || doc.layerAt(doc.currentIndex) != doc.current)
                __builtin_trap();
        }
    }
    {
        // Recovering a damaged file: what is reported lies inside the document it left.
        Document doc;
        MemorySource src(data, size);
        LntDamage damage;
        if (readLnt(src, doc, nullptr, &damage)) {
            if (doc.layerCount() < 1 || damage.missingLayers < 0) __builtin_trap();
            for (int index : damage.incompleteLayers)
                if (index < 0 || index >= doc.layerCount()) __builtin_trap();
        }
    }
    {
        Image32 img;
        MemorySource src(data, size);
        readLntPreview(src, img);
    }
    return 0;
}
