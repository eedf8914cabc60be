#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "animation/json_reader.h"

namespace TarviqueModule {

// Limits that keep any file within bounded memory.
constexpr int MaxClipFrames = 100000;
constexpr std::size_t MaxBones = 10000;
constexpr std::size_t MaxCacheEntries = 20000000;
constexpr std::size_t MaxDisplacementPairs = 50000000;

// A frame key read like atoi (leading blanks, optional sign, leading digits; none give 0).
// ok is false when the number does not fit in an int.
int parseFrameKey(const char* key, bool* ok);

// The first member of the root object with that name (the top-level sections), or null.
const JSONMemberNode* findSection(JSONValue root, const char* name);
// The member's value, or null when the member is missing.
JSONValue memberValue(JSONValue object, const char* name);

// The first two numbers of member name of object; (0, 0) when it has fewer.
glm::vec2 readVec2(JSONValue object, const char* name);
// A number member converted to float / to int (truncated, clamped to the int range); 0 if none.
float readFloat(JSONValue object, const char* name);
int readInt(JSONValue object, const char* name);
int toInt(double value);
// True only for JSON true.
bool readFlag(JSONValue object, const char* name);

// The names of the bones in "skeleton" and of the regions in "mesh"."regions".
std::unordered_set<std::string> skeletonBoneNames(JSONValue root);
std::unordered_set<std::string> regionNames(JSONValue root);

// The bone tree that "skeleton" describes, by id: the surviving member of each id and the child
// ids in order. Fails for a child id that names no bone, a bone with two parents or a cycle.
struct SkeletonPlan {
    std::map<int, const JSONMemberNode*> bones;
    std::map<int, std::vector<int>> children;
    int rootId = 0;
};
bool planSkeleton(JSONValue skeleton, SkeletonPlan& plan, std::string& error);

}  // namespace TarviqueModule
