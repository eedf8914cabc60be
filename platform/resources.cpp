/*
 * Keeps a process-wide registry of resource byte ranges, filled by ResourceRegistration objects
 * and searched by findResource and findNamedResource.
 */
#include "platform/resources.h"

#include <map>
#include <utility>

namespace platform {
namespace {

struct ResourceStore {
    std::map<std::pair<int, int>, ResourceBytes> byId;
    std::map<std::pair<int, std::string>, ResourceBytes> byName;
};

// A function-local static exists from its first call, so static registrations in other files never
// find it unbuilt.
ResourceStore& store() {
    static ResourceStore instance;
    return instance;
}

}  // namespace

ResourceRegistration::ResourceRegistration(int type, int id, const char* name,
                                           const unsigned char* data, std::size_t size) {
    // Stores the pointer, not a copy. A negative id files the entry by name, and a repeated key
    // replaces the earlier entry.
    ResourceBytes bytes{data, size};
    if (id >= 0)
        store().byId[{type, id}] = bytes;
    else
        store().byName[{type, name}] = bytes;
}

ResourceBytes findResource(int type, int id) {
    auto& ids = store().byId;
    auto it = ids.find({type, id});
    return it == ids.end() ? ResourceBytes{} : it->second;
}

ResourceBytes findNamedResource(int type, const std::string& name) {
    auto& names = store().byName;
    auto it = names.find({type, name});
    return it == names.end() ? ResourceBytes{} : it->second;
}

}  // namespace platform
