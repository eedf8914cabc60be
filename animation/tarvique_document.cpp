/*
 * Loads animation files into a TarviqueJSONDocument. The bytes are copied into a buffer the
 * document owns, parsed into its zones and then validated. getIndex afterwards caches the bone,
 * region and clip names found in the parsed tree.
 */
#include "animation/tarvique_document.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "animation/animation_format.h"

namespace TarviqueModule {

void TarviqueJSONDocument::release() {
    // The root is cleared before the zones it points into are freed. The index is dropped too,
    // since its clip values point into the same zones.
    root = JSONNull;
    zones.deallocate();
    text.reset();
    textSize = 0;
    index_.reset();
}

const TarviqueDocumentIndex& TarviqueJSONDocument::getIndex() const {
    if (!index_) {
        index_ = std::make_unique<TarviqueDocumentIndex>();
        index_->boneNames = skeletonBoneNames(root);
        index_->regionNames = regionNames(root);
        if (const JSONMemberNode* animation = findSection(root, "animation"))
            for (const JSONMemberNode* m = getJSONMembers(animation->value); m; m = m->next)
                index_->clips.emplace(m->key, m->value);
    }
    return *index_;
}

bool LoadTarviqueJSONData(const std::string& path, TarviqueJSONDocument& document,
                          std::string* errorLine) {
    std::vector<char> bytes;
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened is passed on as zero bytes.
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return LoadTarviqueJSONText(bytes.data(), bytes.size(), document, errorLine);
}

bool LoadTarviqueJSONText(const char* bytes, std::size_t size, TarviqueJSONDocument& document,
                          std::string* errorLine) {
    document.release();
    // One extra byte holds a terminating NUL, so the parser always gets a C string, even for empty
    // input.
    document.text.reset(new char[size + 1]);
    if (size) std::memcpy(document.text.get(), bytes, size);
    document.text[size] = '\0';
    document.textSize = size;

    char* end = nullptr;
    JSONValue root = JSONNull;
    if (parseJSONText(document.text.get(), &end, &root, document.zones) != JSONOk) {
        const std::string line = "LoadTarviqueJSONData() - Error parsing JSON!";
        std::cerr << line << std::endl;
        if (errorLine) *errorLine = line;
        return false;
    }
    // The root is kept even when validation fails below, so on a false return the document still
    // holds the parsed tree.
    document.root = root;
    std::string error;
    if (!validateTarviqueDocument(root, error)) {
        const std::string line = "LoadTarviqueJSONData() - ERROR! Invalid animation data: " + error;
        std::cerr << line << std::endl;
        if (errorLine) *errorLine = line;
        return false;
    }
    return true;
}

}  // namespace TarviqueModule
