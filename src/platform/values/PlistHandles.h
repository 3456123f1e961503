#pragma once

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace platform {

// Owners for what libplist's C interface hands out: nodes (freed with their children), the XML
// text it writes, and the iterators and key copies it allocates with malloc.
struct PlistNodeFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistNodeFree>;

struct PlistXmlFree {
    void operator()(char* text) const { plist_to_xml_free(text); }
};
using PlistXml = std::unique_ptr<char, PlistXmlFree>;

struct MallocFree {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using MallocPtr = std::unique_ptr<T, MallocFree>;

}  // namespace platform
