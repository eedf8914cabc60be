#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TarviqueModule {

// A JSON value in one 64-bit word: a double, or a tag and payload in the quiet-NaN patterns.
using JSONValue = std::uint64_t;

enum class JSONTag : int { Number = 0, String = 1, Bool = 2, Array = 3, Object = 4, Null = 15 };

constexpr JSONValue JSONNaNBoxBase = 0x7FF8000000000000ULL;
constexpr JSONValue JSONPayloadMask = 0x7FFFFFFFFFFFULL;
constexpr JSONValue JSONNull = 0x7FFF800000000000ULL;
constexpr JSONValue JSONFalse = 0x7FF9000000000000ULL;
constexpr JSONValue JSONTrue = 0x7FF9000000000001ULL;

// Error codes of parseJSONText.
enum JSONError : int {
    JSONOk = 0,
    JSONBadNumber = 1,
    JSONBadString = 2,
    JSONBadIdentifier = 3,
    JSONStackOverflow = 4,
    JSONStackUnderflow = 5,
    JSONMismatchBracket = 6,
    JSONUnexpectedCharacter = 7,
    JSONUnquotedKey = 8,
    JSONUnexpectedEnd = 9,
};

struct JSONElementNode {
    JSONValue value;
    JSONElementNode* next;
};

// The value comes first, as in an element node, so a member can stand where a value is read.
struct JSONMemberNode {
    JSONValue value;
    JSONMemberNode* next;
    const char* key;
};

inline bool isJSONNumber(JSONValue v) {
    return static_cast<std::int64_t>(v) <= static_cast<std::int64_t>(JSONNaNBoxBase);
}
inline JSONTag getJSONTag(JSONValue v) {
    return isJSONNumber(v) ? JSONTag::Number : static_cast<JSONTag>((v >> 47) & 0xF);
}
inline std::uint64_t getJSONPayload(JSONValue v) {
    return v & JSONPayloadMask;
}
inline JSONValue makeJSONValue(JSONTag tag, std::uint64_t payload) {
    return JSONNaNBoxBase | (static_cast<JSONValue>(tag) << 47) | (payload & JSONPayloadMask);
}

JSONValue makeJSONNumber(double number);
double getJSONNumber(JSONValue v);

inline bool isJSONString(JSONValue v) {
    return getJSONTag(v) == JSONTag::String;
}
inline bool isJSONArray(JSONValue v) {
    return getJSONTag(v) == JSONTag::Array;
}
inline bool isJSONObject(JSONValue v) {
    return getJSONTag(v) == JSONTag::Object;
}
inline bool isJSONTrue(JSONValue v) {
    return v == JSONTrue;
}

inline const char* getJSONString(JSONValue v) {
    return reinterpret_cast<const char*>(getJSONPayload(v));
}
// First element of an array value (null when empty or not an array).
inline const JSONElementNode* getJSONElements(JSONValue v) {
    return isJSONArray(v) ? reinterpret_cast<const JSONElementNode*>(getJSONPayload(v)) : nullptr;
}
// First member of an object value (null when empty or not an object).
inline const JSONMemberNode* getJSONMembers(JSONValue v) {
    return isJSONObject(v) ? reinterpret_cast<const JSONMemberNode*>(getJSONPayload(v)) : nullptr;
}

// Chain of 4096-byte zones that hold the parsed tree's nodes; freed all at once.
class JSONZoneAllocator {
public:
    static constexpr std::size_t ZoneSize = 4096;
    static constexpr std::size_t HeaderSize = 16;

    JSONZoneAllocator() = default;
    ~JSONZoneAllocator();
    JSONZoneAllocator(const JSONZoneAllocator&) = delete;
    JSONZoneAllocator& operator=(const JSONZoneAllocator&) = delete;
    JSONZoneAllocator(JSONZoneAllocator&& other) noexcept;
    JSONZoneAllocator& operator=(JSONZoneAllocator&& other) noexcept;

    // Returns an 8-byte aligned block of at least size bytes; null when memory runs out.
    void* allocate(std::size_t size);
    void deallocate();
    std::size_t zoneCount() const;

private:
    struct Zone {
        Zone* next;
        std::size_t used;
    };
    Zone* head_ = nullptr;
};

// Parses the NUL-terminated text in place. On success stores the root and sets end just after it.
int parseJSONText(char* text, char** end, JSONValue* root, JSONZoneAllocator& allocator);
double parseJSONNumber(const char* text, const char** end);

// First node from node on (following next) whose key equals name; node may be null.
const JSONMemberNode* FindJSONNode(const JSONMemberNode* node, const char* name);
// First member of the object whose key equals name, or null.
const JSONMemberNode* FindJSONMember(JSONValue object, const char* name);

std::vector<float> ReadJSONFloatArray(JSONValue array);
// Elements truncated toward zero; values outside the int range are clamped to it.
std::vector<int> ReadJSONIntArray(JSONValue array);
std::size_t countJSONElements(JSONValue array);

}  // namespace TarviqueModule
