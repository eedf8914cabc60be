#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "animation/json_reader.h"

namespace TarviqueModule {

// A parsed animation file: root value, the zones holding its nodes, and the text they point into.
class TarviqueJSONDocument {
public:
    TarviqueJSONDocument() = default;
    ~TarviqueJSONDocument() = default;
    TarviqueJSONDocument(const TarviqueJSONDocument&) = delete;
    TarviqueJSONDocument& operator=(const TarviqueJSONDocument&) = delete;

    // Frees the text and every zone; the root becomes null.
    void release();

    JSONValue root = JSONNull;
    JSONZoneAllocator zones;
    std::unique_ptr<char[]> text;
    std::size_t textSize = 0;
};

// Reads the file, parses it and checks that the runtime objects can be built from it.
bool LoadTarviqueJSONData(const std::string& path, TarviqueJSONDocument& document);
// The same for a file's bytes already in memory.
bool LoadTarviqueJSONText(const char* bytes, std::size_t size, TarviqueJSONDocument& document);

// Checks everything the runtime relies on; error names the first problem found.
bool validateTarviqueDocument(JSONValue root, std::string& error);

}  // namespace TarviqueModule
