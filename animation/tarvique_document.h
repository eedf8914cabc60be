#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "animation/json_reader.h"

namespace TarviqueModule {

// Names the clip caches look up in a document, found once rather than once per clip.
struct TarviqueDocumentIndex {
    std::unordered_set<std::string> boneNames;
    std::unordered_set<std::string> regionNames;
    // The first member of "animation" of each name.
    std::unordered_map<std::string, JSONValue> clips;
};

// A parsed animation file: root value, the zones holding its nodes, and the text they point into.
class TarviqueJSONDocument {
public:
    TarviqueJSONDocument() = default;
    ~TarviqueJSONDocument() = default;
    TarviqueJSONDocument(const TarviqueJSONDocument&) = delete;
    TarviqueJSONDocument& operator=(const TarviqueJSONDocument&) = delete;

    // Frees the text and every zone; the root becomes null.
    void release();
    // Built on first use from the root.
    const TarviqueDocumentIndex& getIndex() const;

    JSONValue root = JSONNull;
    JSONZoneAllocator zones;
    std::unique_ptr<char[]> text;
    std::size_t textSize = 0;

private:
    mutable std::unique_ptr<TarviqueDocumentIndex> index_;
};

// Reads the file, parses it and checks that the runtime objects can be built from it. On failure
// the error line printed is also stored in errorLine when given.
bool LoadTarviqueJSONData(const std::string& path, TarviqueJSONDocument& document,
                          std::string* errorLine = nullptr);
// The same for a file's bytes already in memory.
bool LoadTarviqueJSONText(const char* bytes, std::size_t size, TarviqueJSONDocument& document,
                          std::string* errorLine = nullptr);

// Checks everything the runtime relies on; error names the first problem found.
bool validateTarviqueDocument(JSONValue root, std::string& error);

}  // namespace TarviqueModule
