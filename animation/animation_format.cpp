/*
 * Reads values from the animation document leniently. Sections and members are looked up in a
 * parsed JSON tree, and a missing or mistyped value becomes zero, false or an empty set instead of
 * an error. parseFrameKey turns a frame key into an int and reports overflow. planSkeleton builds
 * the bone tree by id from the "skeleton" section and rejects unknown child ids, bones with two
 * parents and cycles, so callers get one root and at most one parent per bone.
 */
#include "animation/animation_format.h"

#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>

namespace TarviqueModule {

// Anything after the digits is ignored, and a key with no digits gives 0 with ok still true: "
// -12abc" gives -12, and "abc" gives 0.
int parseFrameKey(const char* key, bool* ok) {
    *ok = true;
    const char* s = key;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    std::int64_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = value * 10 + (*s - '0');
        // The bound INT_MAX + 1 leaves room for the magnitude of INT_MIN. It also stops the loop
        // before a long run of digits can overflow the 64-bit accumulator.
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) {
            *ok = false;
            return 0;
        }
    }
    if (negative) value = -value;
    // Applied after the sign: "-2147483648" passes, while "2147483648" fails.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        *ok = false;
        return 0;
    }
    return static_cast<int>(value);
}

const JSONMemberNode* findSection(JSONValue root, const char* name) {
    return FindJSONNode(getJSONMembers(root), name);
}

JSONValue memberValue(JSONValue object, const char* name) {
    const JSONMemberNode* member = FindJSONMember(object, name);
    return member ? member->value : JSONNull;
}

glm::vec2 readVec2(JSONValue object, const char* name) {
    const JSONElementNode* first = getJSONElements(memberValue(object, name));
    // Only the first two elements are read; fewer than two gives (0, 0) rather than a partial
    // vector.
    if (!first || !first->next) return glm::vec2(0.0f);
    return glm::vec2(static_cast<float>(getJSONNumber(first->value)),
                     static_cast<float>(getJSONNumber(first->next->value)));
}

float readFloat(JSONValue object, const char* name) {
    const JSONValue v = memberValue(object, name);
    return isJSONNumber(v) ? static_cast<float>(getJSONNumber(v)) : 0.0f;
}

int toInt(double value) {
    // NaN is the only value unequal to itself, and it maps to 0.
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Inside the range the cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3, while 1e10
    // clamps to INT_MAX.
    return static_cast<int>(value);
}

int readInt(JSONValue object, const char* name) {
    const JSONValue v = memberValue(object, name);
    return isJSONNumber(v) ? toInt(getJSONNumber(v)) : 0;
}

bool readFlag(JSONValue object, const char* name) {
    return isJSONTrue(memberValue(object, name));
}

std::unordered_set<std::string> skeletonBoneNames(JSONValue root) {
    std::unordered_set<std::string> names;
    const JSONMemberNode* skeleton = findSection(root, "skeleton");
    if (!skeleton) return names;
    // Keys go into a set, so a bone name given twice counts once.
    for (const JSONMemberNode* m = getJSONMembers(skeleton->value); m; m = m->next)
        names.insert(m->key);
    return names;
}

std::unordered_set<std::string> regionNames(JSONValue root) {
    std::unordered_set<std::string> names;
    const JSONMemberNode* mesh = findSection(root, "mesh");
    if (!mesh) return names;
    for (const JSONMemberNode* m = getJSONMembers(memberValue(mesh->value, "regions")); m;
         m = m->next)
        names.insert(m->key);
    return names;
}

bool planSkeleton(JSONValue skeleton, SkeletonPlan& plan, std::string& error) {
    // The plan is reset first so entries from an earlier use of plan never mix with this skeleton.
    plan = SkeletonPlan();
    std::set<int> childIds;
    for (const JSONMemberNode* m = getJSONMembers(skeleton); m; m = m->next) {
        // A missing id reads as 0. A later member with the same id replaces the earlier one in
        // bones and children, yet childIds keeps the child ids of both.
        const int id = readInt(m->value, "id");
        plan.bones[id] = m;
        std::vector<int>& children = plan.children[id];
        children = ReadJSONIntArray(memberValue(m->value, "children"));
        childIds.insert(children.begin(), children.end());
    }
    bool hasRoot = false;
    // bones is ordered by id, so the root is the lowest id that no bone lists as a child.
    for (const auto& bone : plan.bones) {
        if (!childIds.count(bone.first)) {
            plan.rootId = bone.first;
            hasRoot = true;
            break;
        }
    }
    if (!hasRoot) {
        error = "the skeleton has no root bone";
        return false;
    }
    std::unordered_map<int, int> parentOf;
    for (const auto& entry : plan.children) {
        for (int child : entry.second) {
            if (!plan.bones.count(child)) {
                error = "child id " + std::to_string(child) + " names no bone";
                return false;
            }
            // emplace fails for an id that already has a parent, which also catches an id listed
            // twice in one children array.
            if (!parentOf.emplace(child, entry.first).second) {
                error = "bone id " + std::to_string(child) + " is the child of two bones";
                return false;
            }
        }
    }
    // Follow the parent links from every bone; meeting the walk in progress means a cycle.
    std::unordered_map<int, int> state;
    // state is 0 for unseen, 1 on the current walk and 2 once a walk has finished. Example: with
    // parents 1→2 and 2→1, the walk from 1 marks 1 and 2, then returns to 1 while it is still 1,
    // and the check fails.
    for (const auto& bone : plan.bones) {
        std::vector<int> path;
        int id = bone.first;
        while (state[id] == 0) {
            state[id] = 1;
            path.push_back(id);
            auto parent = parentOf.find(id);
            if (parent == parentOf.end()) break;
            id = parent->second;
        }
        // A walk that ends at a parentless bone also leaves that bone at 1, so the parent test
        // keeps that ordinary end from counting as a cycle.
        if (state[id] == 1 && parentOf.count(id)) {
            bool onPath = false;
            for (int p : path) onPath = onPath || p == id;
            if (onPath) {
                error = "bone id " + std::to_string(id) + " is its own ancestor";
                return false;
            }
        }
        // Marking these bones finished lets later walks stop at any of them without following the
        // chain again.
        for (int p : path) state[p] = 2;
    }
    return true;
}

}  // namespace TarviqueModule
