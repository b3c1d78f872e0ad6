/*
 * Maps file extensions to plain function pointers in four process-wide tables, one for each kind
 * of reader or writer. The register functions go through put() and the find functions through
 * get(), which take the same mutex, so a lookup can run on one thread while another registers.
 */
#include "formats/format_registry.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find() compare a string_view directly, without building a std::string; keys
    // match exactly, case included.
    std::map<std::string, DocumentWriterFn, std::less<>> documentWriters;
    std::map<std::string, CompositeWriterFn, std::less<>> compositeWriters;
    std::map<std::string, LayeredReaderFn, std::less<>> layeredReaders;
    std::map<std::string, PictureReaderFn, std::less<>> pictureReaders;
};

Registry& registry()
{
    // Built on first use, so registering works even during static initialisation.
    static Registry r;
    return r;
}

template <typename Fn>
void put(std::map<std::string, Fn, std::less<>>& map, std::string_view ext, Fn fn)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Building the key or node can throw when memory is short; the extension then keeps its
    // previous entry, if any.
    try {
        // A null fn removes the entry.
        if (fn)
            map[std::string(ext)] = fn;
        else
            map.erase(std::string(ext));
    } catch (...) {
    }
}

template <typename Fn>
Fn get(std::map<std::string, Fn, std::less<>>& map, std::string_view ext)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = map.find(ext);
    // The pointer is copied out under the lock, but the caller runs the function after its
    // release.
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

void registerDocumentWriter(std::string_view ext, DocumentWriterFn fn)
{
    put(registry().documentWriters, ext, fn);
}
void registerCompositeWriter(std::string_view ext, CompositeWriterFn fn)
{
    put(registry().compositeWriters, ext, fn);
}
void registerLayeredReader(std::string_view ext, LayeredReaderFn fn)
{
    put(registry().layeredReaders, ext, fn);
}
void registerPictureReader(std::string_view ext, PictureReaderFn fn)
{
    put(registry().pictureReaders, ext, fn);
}

DocumentWriterFn findDocumentWriter(std::string_view ext)
{
    return get(registry().documentWriters, ext);
}
CompositeWriterFn findCompositeWriter(std::string_view ext)
{
    return get(registry().compositeWriters, ext);
}
LayeredReaderFn findLayeredReader(std::string_view ext)
{
    return get(registry().layeredReaders, ext);
}
PictureReaderFn findPictureReader(std::string_view ext)
{
    return get(registry().pictureReaders, ext);
}
