/*
 * Serializes records to and from RapidJSON. Write helpers add members to a node's object, copying
 * keys and strings into the document's allocator. Read helpers fetch typed members, printing a
 * warning and returning a default when a member is missing or of another kind. A write starts with
 * prepareChildNode, which gives the node a fresh object, runs its dataPrepareWrite and then
 * appends "name" and "type". writeNodeArray then calls dataWrite and moves each object into an
 * array. The base dataPrepareWrite ends the process, so every node type that is written must
 * override it.
 */
#include "animation/data_node.h"

#include <cstdio>
#include <cstdlib>

namespace dataExSerialize {
namespace {

rapidjson::Value copiedString(rapidjson::Document& document, const std::string& text) {
    // The copying constructor puts the bytes in the document's allocator, so the value outlives
    // text. The explicit length keeps embedded zero bytes.
    return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()),
                            document.GetAllocator());
}

void printNotFound(const char* reader, const std::string& key) {
    std::printf("%s() - Warning, %s not found!\n", reader, key.c_str());
}

bool isKind(const rapidjson::Value& value, rapidjson::Type kind) {
    // True and false are two types in RapidJSON; both count as a boolean.
    if (kind == rapidjson::kTrueType || kind == rapidjson::kFalseType) return value.IsBool();
    // Other kinds compare exactly, except that kNumberType matches every number, integer or not.
    return value.GetType() == kind;
}

}  // namespace

dataNode& dataNode::operator=(const dataNode& other) {
    // Only name and type are copied, as in the copy constructor; the target keeps its own object.
    name = other.name;
    type = other.type;
    return *this;
}

void dataNode::dataPrepareWrite(rapidjson::Document& /*document*/) {
    std::printf("ERROR! dataNode::dataPrepareWrite() not overwritten!\n");
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

// The base reads nothing, so a node type without fields need not override it.
void dataNode::dataRead(rapidjson::Document& /*document*/, const rapidjson::Value& /*source*/) {}

void writeMember(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                 rapidjson::Value& value) {
    // AddMember needs an object, so any other value in object is replaced by an empty object
    // first.
    if (!object.IsObject()) object.SetObject();
    // AddMember moves value, leaving the caller's value null. It appends without looking for an
    // existing key, so writing a key twice gives two members.
    object.AddMember(copiedString(document, key), value, document.GetAllocator());
}

void writeInt(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
              int value) {
    rapidjson::Value number(value);
    writeMember(document, object, key, number);
}

void writeIntArray(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                   const std::vector<int>& values) {
    rapidjson::Value array(rapidjson::kArrayType);
    for (int value : values) array.PushBack(value, document.GetAllocator());
    writeMember(document, object, key, array);
}

void writeString(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                 const std::string& value) {
    rapidjson::Value text = copiedString(document, value);
    writeMember(document, object, key, text);
}

void writeStringArray(rapidjson::Document& document, rapidjson::Value& object,
                      const std::string& key, const std::vector<std::string>& values) {
    rapidjson::Value array(rapidjson::kArrayType);
    for (const std::string& value : values)
        array.PushBack(copiedString(document, value), document.GetAllocator());
    writeMember(document, object, key, array);
}

void writeGlmVec2(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                  const glm::vec2& value) {
    rapidjson::Value array(rapidjson::kArrayType);
    array.PushBack(value.x, document.GetAllocator());
    array.PushBack(value.y, document.GetAllocator());
    writeMember(document, object, key, array);
}

void prepareChildNode(dataNode& node, rapidjson::Document& document) {
    // The reset comes first because a parent that took the object left it null. Name and type are
    // added after the node's own members.
    node.object.SetObject();
    node.dataPrepareWrite(document);
    writeString(document, node.object, "name", node.name);
    writeString(document, node.object, "type", node.type);
}

const rapidjson::Value* findMember(const rapidjson::Value& object, const std::string& key,
                                   rapidjson::Type kind) {
    if (!object.IsObject()) return nullptr;
    // StringRef wraps key without copying, which is enough because key outlives the lookup.
    const rapidjson::Value name(rapidjson::StringRef(key.c_str(), key.size()));
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !isKind(member->value, kind)) return nullptr;
    return &member->value;
}

int readInt(const rapidjson::Value& object, const std::string& key) {
    const rapidjson::Value* value = findMember(object, key, rapidjson::kNumberType);
    // IsInt is false for numbers that do not fit in an int or are stored as doubles, such as 3.5
    // or 4294967296; these read as 0 with the warning.
    if (!value || !value->IsInt()) {
        printNotFound("readInt", key);
        return 0;
    }
    return value->GetInt();
}

std::vector<int> readIntArray(const rapidjson::Value& object, const std::string& key) {
    std::vector<int> values;
    const rapidjson::Value* array = findMember(object, key, rapidjson::kArrayType);
    if (!array) {
        printNotFound("readIntArray", key);
        return values;
    }
    for (const rapidjson::Value& element : array->GetArray())
        if (element.IsInt()) values.push_back(element.GetInt());
    return values;
}

std::string readString(const rapidjson::Value& object, const std::string& key) {
    const rapidjson::Value* value = findMember(object, key, rapidjson::kStringType);
    if (!value) {
        printNotFound("readString", key);
        return std::string();
    }
    return std::string(value->GetString(), value->GetStringLength());
}

std::vector<std::string> readStringArray(const rapidjson::Value& object, const std::string& key) {
    std::vector<std::string> values;
    const rapidjson::Value* array = findMember(object, key, rapidjson::kArrayType);
    if (!array) {
        printNotFound("readStringArray", key);
        return values;
    }
    for (const rapidjson::Value& element : array->GetArray())
        if (element.IsString()) values.emplace_back(element.GetString(), element.GetStringLength());
    return values;
}

glm::vec2 readGlmVec2(const rapidjson::Value& object, const std::string& key) {
    glm::vec2 point(0.0f, 0.0f);
    const rapidjson::Value* array = findMember(object, key, rapidjson::kArrayType);
    if (!array) {
        printNotFound("readGlmVec2", key);
        return point;
    }
    const rapidjson::SizeType size = array->Size();
    // Each component falls back to 0 on its own: [5] gives (5, 0), and ["a", 2] gives (0, 2).
    if (size > 0 && (*array)[0].IsNumber()) point.x = (*array)[0].GetFloat();
    if (size > 1 && (*array)[1].IsNumber()) point.y = (*array)[1].GetFloat();
    return point;
}

}  // namespace dataExSerialize
