/*
 * Writes and reads skin swaps as JSON objects under the root member skinSwapList, keyed by swap
 * name. Reading rebuilds the map when that member is present. It then ensures at least one swap
 * exists and makes the first name in ascending order active.
 */
#include "animation/data_node_skin_swap.h"

#include "animation/data_node.h"

namespace dataExSerialize {

void SkinSwap::writeData(rapidjson::Document& document, rapidjson::Value& target) {
    rapidjson::Value swap(rapidjson::kObjectType);
    // Items are copied out of the unordered set, so their order in swap_items is not fixed;
    // reading puts them back in a set, which drops duplicates.
    writeStringArray(document, swap, "swap_items",
                     std::vector<std::string>(swapItems.begin(), swapItems.end()));
    writeString(document, swap, "name", name);
    writeMember(document, target, "swap", swap);
}

void SkinSwap::readData(rapidjson::Document& /*document*/, const rapidjson::Value& source) {
    const rapidjson::Value* swap = findMember(source, "swap", rapidjson::kObjectType);
    if (!swap) return;
    const std::vector<std::string> items = readStringArray(*swap, "swap_items");
    swapItems = std::unordered_set<std::string>(items.begin(), items.end());
    name = readString(*swap, "name");
}

void SkinSwapCollection::writeData(rapidjson::Document& document) {
    // A non-object root becomes an empty object so the member can be added to it.
    if (!document.IsObject()) document.SetObject();
    rapidjson::Value list(rapidjson::kObjectType);
    for (auto& entry : swaps) {
        rapidjson::Value value(rapidjson::kObjectType);
        entry.second.writeData(document, value);
        writeMember(document, list, entry.first, value);
    }
    writeMember(document, document, "skinSwapList", list);
}

void SkinSwapCollection::readData(rapidjson::Document& document) {
    const rapidjson::Value* list = findMember(document, "skinSwapList", rapidjson::kObjectType);
    if (list) {
        swaps.clear();
        for (const auto& member : list->GetObject()) {
            SkinSwap swap;
            swap.readData(document, member.value);
            // Swaps are keyed by the name inside each entry, not by the outer member name; two
            // entries with the same inner name leave only the later one.
            swaps[swap.name] = swap;
        }
    }
    activeSwapName.clear();
    // A map left empty gets a single "Default" swap, so swapNames().front() below always has an
    // element.
    if (swaps.empty()) addSwap("Default");
    activeSwapName = swapNames().front();
}

std::vector<std::string> SkinSwapCollection::swapNames() const {
    std::vector<std::string> names;
    for (const auto& entry : swaps) names.push_back(entry.first);
    return names;
}

bool SkinSwapCollection::addSwap(const std::string& swapName) {
    if (swaps.count(swapName)) return false;
    SkinSwap swap;
    swap.name = swapName;
    swaps[swapName] = swap;
    return true;
}

}  // namespace dataExSerialize
