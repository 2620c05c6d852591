/*
 * Looks up embedded resources in the module's generated table with a linear scan.
 */
#include "editor/toolkit/resource.h"

#include <strings.h>

namespace VSTGUI
{

// Defined by the module's generated resource table.
extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

const EmbeddedResource* getEmbeddedResources(size_t& count)
{
    count = kEmbeddedResourceCount;
    return kEmbeddedResources;
}

const EmbeddedResource* findEmbeddedResource(const CResourceDescription& description)
{
    // Only string descriptions can match. The first name equal under strcasecmp wins, so names
    // that differ only in case cannot both be found.
    if (description.type != CResourceDescription::kStringType)
        return nullptr;
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i)
    {
        if (strcasecmp(kEmbeddedResources[i].name, description.name.c_str()) == 0)
            return &kEmbeddedResources[i];
    }
    return nullptr;
}

} // namespace VSTGUI
