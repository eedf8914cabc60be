/*
 * Returns the bytes of an embedded shader-text resource as a string.
 */
#include "normalmap/resource_text.h"

#include "platform/resources.h"

std::string loadTextResource(int id) {
    // Only the low 16 bits of the id select the resource.
    const platform::ResourceBytes bytes =
        platform::findResource(platform::kResourceTypeShaderText, id & 0xFFFF);
    if (bytes.empty()) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}
