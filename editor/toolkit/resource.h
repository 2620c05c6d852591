#pragma once

#include <cstddef>
#include <string>

#include "editor/toolkit/types.h"

// Resources are embedded in the module at build time and found by name, case ignored.
namespace VSTGUI
{

class CResourceDescription
{
public:
    enum Type
    {
        kIntegerType = 0,
        kStringType = 1
    };

    CResourceDescription() = default;
    explicit CResourceDescription(int32 id) : type(kIntegerType), id(id) {}
    CResourceDescription(UTF8StringPtr name) : type(kStringType), name(name ? name : "") {}

    Type type = kIntegerType;
    int32 id = 0;
    std::string name;
};

// One file embedded in the module: its bytes run from begin to end.
struct EmbeddedResource
{
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;

    size_t size() const { return static_cast<size_t>(end - begin); }
};

// The module's embedded resource with this name (ASCII case ignored), or null. Integer
// descriptions name no embedded resource.
const EmbeddedResource* findEmbeddedResource(const CResourceDescription& description);

// All embedded resources, in the order they were embedded.
const EmbeddedResource* getEmbeddedResources(size_t& count);

} // namespace VSTGUI
