#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Resource types, numbered as the program's resource script numbers them.
constexpr int kResourceTypeRcData = 10;
constexpr int kResourceTypeShaderText = 10000;
constexpr int kResourceTypeFont = 10001;

struct ResourceBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    bool empty() const { return data == nullptr; }
};

// Looks a resource up by (type, id); an unknown one gives an empty result.
ResourceBytes findResource(int type, int id);
// Looks a resource up by (type, name), for resources that carry a name instead of an id.
ResourceBytes findNamedResource(int type, const std::string& name);

// Generated tables register their entries through static objects of this type.
struct ResourceRegistration {
    ResourceRegistration(int type, int id, const char* name, const unsigned char* data,
                         std::size_t size);
};

}  // namespace platform
