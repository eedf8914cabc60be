#pragma once

#include <rapidjson/document.h>

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace dataExSerialize {

// Base of the records that write themselves into, and read themselves from, a JSON document.
// Keys, strings and arrays are allocated from the document given to each call.
class dataNode {
public:
    dataNode() = default;
    // The JSON object is write state only: a copy starts with an empty one.
    dataNode(const dataNode& other) : name(other.name), type(other.type) {}
    dataNode& operator=(const dataNode& other);
    virtual ~dataNode() = default;

    // Sets name and type and prepares the children; every node type overrides it.
    virtual void dataPrepareWrite(rapidjson::Document& document);
    // Adds the node's members to its own object.
    virtual void dataWrite(rapidjson::Document& document) = 0;
    // Reads the node's members from the given object.
    virtual void dataRead(rapidjson::Document& document, const rapidjson::Value& source);

    std::string name;
    std::string type;
    // An object while the node is written; null once a parent has taken it.
    rapidjson::Value object{rapidjson::kObjectType};
};

void writeInt(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
              int value);
void writeIntArray(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                   const std::vector<int>& values);
void writeString(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                 const std::string& value);
void writeStringArray(rapidjson::Document& document, rapidjson::Value& object,
                      const std::string& key, const std::vector<std::string>& values);
void writeGlmVec2(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                  const glm::vec2& value);
// Adds value under key (the key copied into the document).
void writeMember(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                 rapidjson::Value& value);

// Writes every node and moves its object into an array under key.
template <typename Node>
void writeNodeArray(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
                    std::vector<Node>& nodes) {
    rapidjson::Value array(rapidjson::kArrayType);
    for (Node& node : nodes) {
        node.dataWrite(document);
        array.PushBack(node.object, document.GetAllocator());
    }
    writeMember(document, object, key, array);
}

// Gives the node an empty object, prepares it and adds its "name" and "type".
void prepareChildNode(dataNode& node, rapidjson::Document& document);

// Readers: a member that is missing or of another kind prints
// "<reader>() - Warning, <key> not found!" and gives the default; array elements of another
// kind are skipped (a vector's absent or non-numeric elements read as 0).
int readInt(const rapidjson::Value& object, const std::string& key);
std::vector<int> readIntArray(const rapidjson::Value& object, const std::string& key);
std::string readString(const rapidjson::Value& object, const std::string& key);
std::vector<std::string> readStringArray(const rapidjson::Value& object, const std::string& key);
glm::vec2 readGlmVec2(const rapidjson::Value& object, const std::string& key);

// The member under key when it exists and is of the given kind, else null; prints nothing.
const rapidjson::Value* findMember(const rapidjson::Value& object, const std::string& key,
                                   rapidjson::Type kind);

}  // namespace dataExSerialize
