#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace dataExSerialize {

// A named set of region names to swap.
class SkinSwap {
public:
    // Adds "swap" = {"swap_items": [...], "name": name} to target.
    virtual void writeData(rapidjson::Document& document, rapidjson::Value& target);
    // Reads "swap" of source when it is there.
    virtual void readData(rapidjson::Document& document, const rapidjson::Value& source);

    std::unordered_set<std::string> swapItems;
    std::string name;
};

// The swaps by name and the active one; written as "skinSwapList" of the document's root.
class SkinSwapCollection {
public:
    virtual void writeData(rapidjson::Document& document);
    virtual void readData(rapidjson::Document& document);

    // The names in ascending order.
    std::vector<std::string> swapNames() const;
    // False when a swap of that name exists; otherwise adds an empty one.
    bool addSwap(const std::string& swapName);

    std::map<std::string, SkinSwap> swaps;
    std::string activeSwapName;
};

}  // namespace dataExSerialize

namespace MorphCoordsEncode {

// A morph target's record; kept with the data nodes, used by no operation.
class MorphShape {
public:
    virtual ~MorphShape() = default;

    std::vector<std::string> items;
    int value = 0;
    std::string name;
};

}  // namespace MorphCoordsEncode
