/*
 * Declares the serializable animation records and the holders that group them, each derived from
 * dataNode with the same prepare, write and read overrides. Holders and managers own vectors of
 * child records. meshAnimDataCapture owns pose captures by integer key, so one record type nests
 * inside another.
 */
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/data_node.h"

namespace dataExSerialize {

// A named frame range of an animation.
class meshAnimClip : public dataNode {
public:
    meshAnimClip() = default;
    meshAnimClip(const std::string& clipName, int startTime, int endTime)
        : clipName(clipName), startTime(startTime), endTime(endTime) {}
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::string clipName;
    int startTime = 0;
    int endTime = 0;
};

// A point tied to a clip; it is written scaled.
class anchorPoint : public dataNode {
public:
    anchorPoint() = default;
    // The scale is not taken over by a copy.
    anchorPoint(const anchorPoint& other)
        : dataNode(other), clipName(other.clipName), point(other.point) {}
    // The copy constructor's initializer list leaves out scale, so a copy starts at 1.0 from the
    // member's initializer; assignment instead keeps the target's own scale.
    anchorPoint& operator=(const anchorPoint& other);
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::string clipName;
    glm::vec2 point{0.0f, 0.0f};
    // Factor applied to point only when writing; dataRead sets it back to 1.
    float scale = 1.0f;
};

// Groups anchor points under the fixed node name "Anchor Points", as the "anchors" array in list
// order.
class anchorPointHolder : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    // One array element per anchor, read back in the same order.
    std::vector<anchorPoint> anchorPoints;
};

// A named mesh vertex with a group of further vertex indices.
class vertAttachPoint : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::string attachName;
    int index = 0;
    std::vector<int> indexGroup;
};

// Groups attach points under the fixed node name "Vert Attachments", as the "attachments" array.
class vertAttachHolder : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::vector<vertAttachPoint> attachPoints;
};

// The start and end point of one bone in a captured pose.
struct captureBonePoints {
    glm::vec2 startPoint{0.0f, 0.0f};
    glm::vec2 endPoint{0.0f, 0.0f};
};

class meshAnimPoseCapture : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::string captureName;
    std::string imageFileName;
    // Keyed by bone id, so each id appears once; the unordered map gives no fixed order for the
    // written bone_data members.
    std::unordered_map<int, captureBonePoints> boneData;
};

class meshAnimPoseCaptureManager : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::vector<meshAnimPoseCapture> poseCaptures;
};

class meshAnimDataCapture : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    std::string captureName;
    // Ordered by key, so captures are visited in ascending key order, for example 2, 10, 31, when
    // they are prepared and written.
    std::map<int, meshAnimPoseCapture> captureData;
    // Kept with the record; no operation uses it.
    std::vector<meshAnimPoseCapture> extraCaptures;
};

class meshAnimCaptureManager : public dataNode {
public:
    void dataPrepareWrite(rapidjson::Document& document) override;
    void dataWrite(rapidjson::Document& document) override;
    void dataRead(rapidjson::Document& document, const rapidjson::Value& source) override;

    // Each capture here is prepared, written and read as one element of "anim_captures".
    std::vector<meshAnimDataCapture> animCaptures;
};

}  // namespace dataExSerialize
