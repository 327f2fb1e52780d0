#include "Controls/EmbeddedResources.h"

#include "Resources/EmbeddedData.h"

#include <cstdint>

namespace
{
std::int32_t hashResourceName (const char* name) noexcept
{
    // Unsigned arithmetic wraps like 32-bit two's complement, without signed overflow.
    std::uint32_t hash = 0;

    for (; *name != 0; ++name)
        hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int8_t> (*name));

    return static_cast<std::int32_t> (hash);
}
}

const char* getNamedResource (const char* resourceName, int& dataSize) noexcept
{
    dataSize = 0;

    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    const auto hash = hashResourceName (resourceName);

    // Only the hash selects: a name that collides with a resource's name finds that resource.
    for (int i = 0; i < EmbeddedData::numResources; ++i)
    {
        const auto& resource = EmbeddedData::resources[i];

        if (hashResourceName (resource.name) == hash)
        {
            dataSize = resource.size;
            return resource.data;
        }
    }

    return nullptr;
}
