/*
 * Serializes the animation record types to and from rapidjson in two write passes and one read
 * pass. Each dataPrepareWrite sets the node's name and type, and holders and managers also prepare
 * every child. dataWrite then adds the record's own members to its object, with holders writing
 * their child vectors as arrays. Each dataRead pulls members back from a source value. Keyed maps
 * are cleared and rebuilt, while a holder whose array is missing keeps its list as it was.
 */
#include "animation/data_node_records.h"

#include "normalmap/string_utils.h"

namespace dataExSerialize {
namespace {

// Runs the preparation pass on each child in list order; holders call it from their own
// dataPrepareWrite, before dataWrite writes the array.
template <typename Node>
void prepareChildren(std::vector<Node>& nodes, rapidjson::Document& document) {
    for (Node& node : nodes) prepareChildNode(node, document);
}

// Reads one node per element of the array under key; absent or not an array leaves the list.
template <typename Node>
void readNodeArray(rapidjson::Document& document, const rapidjson::Value& source,
                   const std::string& key, std::vector<Node>& nodes) {
    const rapidjson::Value* array = findMember(source, key, rapidjson::kArrayType);
    if (!array) return;
    // The list is cleared only after the array is found, so a source without the key keeps the
    // current list, while an empty array empties it.
    nodes.clear();
    for (const rapidjson::Value& element : array->GetArray()) {
        // A default-constructed node is appended before it reads, so elements map one to one onto
        // list positions, element 0 first.
        nodes.emplace_back();
        nodes.back().dataRead(document, element);
    }
}

}  // namespace

void meshAnimClip::dataPrepareWrite(rapidjson::Document& /*document*/) {
    // The clip name goes out through the node's name. dataWrite adds only the two times, and
    // dataRead takes clipName back from "name".
    name = clipName;
    type = "meshAnimClip";
}

void meshAnimClip::dataWrite(rapidjson::Document& document) {
    writeInt(document, object, "start_time", startTime);
    writeInt(document, object, "end_time", endTime);
}

void meshAnimClip::dataRead(rapidjson::Document& /*document*/, const rapidjson::Value& source) {
    clipName = readString(source, "name");
    startTime = readInt(source, "start_time");
    endTime = readInt(source, "end_time");
}

// Copies the base, the clip name and the point but leaves this object's scale as it was, so an
// anchor with scale 0.5 keeps 0.5 after assignment.
anchorPoint& anchorPoint::operator=(const anchorPoint& other) {
    dataNode::operator=(other);
    clipName = other.clipName;
    point = other.point;
    return *this;
}

void anchorPoint::dataPrepareWrite(rapidjson::Document& /*document*/) {
    name = clipName;
    type = "anchorPoint";
}

void anchorPoint::dataWrite(rapidjson::Document& document) {
    writeString(document, object, "anim_clip", clipName);
    // The point is stored already scaled: point (2, 3) with scale 0.5 is written as (1, 1.5).
    writeGlmVec2(document, object, "point", point * scale);
}

void anchorPoint::dataRead(rapidjson::Document& /*document*/, const rapidjson::Value& source) {
    clipName = readString(source, "anim_clip");
    point = readGlmVec2(source, "point");
    // Scale goes back to 1 because the point read already has the scale applied; keeping the old
    // scale would apply it a second time on the next write.
    scale = 1.0f;
}

void anchorPointHolder::dataPrepareWrite(rapidjson::Document& document) {
    name = "Anchor Points";
    type = "anchorPointHolder";
    prepareChildren(anchorPoints, document);
}

void anchorPointHolder::dataWrite(rapidjson::Document& document) {
    writeNodeArray(document, object, "anchors", anchorPoints);
}

void anchorPointHolder::dataRead(rapidjson::Document& document, const rapidjson::Value& source) {
    readNodeArray(document, source, "anchors", anchorPoints);
}

void vertAttachPoint::dataPrepareWrite(rapidjson::Document& /*document*/) {
    name = attachName;
    type = "vertAttachPoint";
}

void vertAttachPoint::dataWrite(rapidjson::Document& document) {
    writeString(document, object, "attach_name", attachName);
    writeInt(document, object, "idx", index);
    writeIntArray(document, object, "idx_group", indexGroup);
}

void vertAttachPoint::dataRead(rapidjson::Document& /*document*/, const rapidjson::Value& source) {
    attachName = readString(source, "attach_name");
    index = readInt(source, "idx");
    indexGroup = readIntArray(source, "idx_group");
}

void vertAttachHolder::dataPrepareWrite(rapidjson::Document& document) {
    name = "Vert Attachments";
    type = "vertAttachHolder";
    prepareChildren(attachPoints, document);
}

void vertAttachHolder::dataWrite(rapidjson::Document& document) {
    writeNodeArray(document, object, "attachments", attachPoints);
}

void vertAttachHolder::dataRead(rapidjson::Document& document, const rapidjson::Value& source) {
    readNodeArray(document, source, "attachments", attachPoints);
}

void meshAnimPoseCapture::dataPrepareWrite(rapidjson::Document& /*document*/) {
    name = captureName;
    type = "meshAnimPoseCapture";
}

void meshAnimPoseCapture::dataWrite(rapidjson::Document& document) {
    writeString(document, object, "img_filename", imageFileName);
    // Bones go into an object keyed by the decimal id, so bone 7 becomes "7" holding start_point
    // and end_point; member order follows the unordered map and is not fixed.
    rapidjson::Value bones(rapidjson::kObjectType);
    for (const auto& bone : boneData) {
        rapidjson::Value points(rapidjson::kObjectType);
        writeGlmVec2(document, points, "start_point", bone.second.startPoint);
        writeGlmVec2(document, points, "end_point", bone.second.endPoint);
        writeMember(document, bones, intToString(bone.first), points);
    }
    writeMember(document, object, "bone_data", bones);
}

void meshAnimPoseCapture::dataRead(rapidjson::Document& /*document*/,
                                   const rapidjson::Value& source) {
    captureName = readString(source, "name");
    imageFileName = readString(source, "img_filename");
    // boneData is emptied even when bone_data is missing, so a read replaces the previous pose
    // instead of merging into it.
    boneData.clear();
    const rapidjson::Value* bones = findMember(source, "bone_data", rapidjson::kObjectType);
    if (!bones) return;
    for (const auto& member : bones->GetObject()) {
        // The key string is built with its explicit length and then parsed back to the int id;
        // when two keys parse to the same id, the later member wins.
        const int id =
            stringToInt(std::string(member.name.GetString(), member.name.GetStringLength()));
        captureBonePoints points;
        points.startPoint = readGlmVec2(member.value, "start_point");
        points.endPoint = readGlmVec2(member.value, "end_point");
        boneData[id] = points;
    }
}

void meshAnimPoseCaptureManager::dataPrepareWrite(rapidjson::Document& document) {
    name = "Pose Captures";
    type = "meshAnimPoseCaptureManager";
    prepareChildren(poseCaptures, document);
}

void meshAnimPoseCaptureManager::dataWrite(rapidjson::Document& document) {
    writeNodeArray(document, object, "pose_captures", poseCaptures);
}

void meshAnimPoseCaptureManager::dataRead(rapidjson::Document& document,
                                          const rapidjson::Value& source) {
    readNodeArray(document, source, "pose_captures", poseCaptures);
}

void meshAnimDataCapture::dataPrepareWrite(rapidjson::Document& document) {
    name = captureName;
    type = "meshAnimDataCapture";
    for (auto& capture : captureData) prepareChildNode(capture.second, document);
}

void meshAnimDataCapture::dataWrite(rapidjson::Document& document) {
    rapidjson::Value captures(rapidjson::kObjectType);
    for (auto& capture : captureData) {
        // Each capture fills its own object first, and only then is that object added under its
        // key, so these two calls must stay in this order.
        capture.second.dataWrite(document);
        writeMember(document, captures, intToString(capture.first), capture.second.object);
    }
    writeMember(document, object, "capture_data", captures);
}

void meshAnimDataCapture::dataRead(rapidjson::Document& document, const rapidjson::Value& source) {
    captureName = readString(source, "name");
    // Cleared before the lookup, so a source without capture_data leaves the record with no
    // captures.
    captureData.clear();
    const rapidjson::Value* captures = findMember(source, "capture_data", rapidjson::kObjectType);
    if (!captures) return;
    for (const auto& member : captures->GetObject()) {
        meshAnimPoseCapture capture;
        // Each member is read as a full pose capture; its captureName comes from that member's own
        // "name", not from the map key.
        capture.dataRead(document, member.value);
        const int key =
            stringToInt(std::string(member.name.GetString(), member.name.GetStringLength()));
        captureData[key] = capture;
    }
}

void meshAnimCaptureManager::dataPrepareWrite(rapidjson::Document& document) {
    name = "Anim Captures";
    type = "meshAnimCaptureManager";
    prepareChildren(animCaptures, document);
}

void meshAnimCaptureManager::dataWrite(rapidjson::Document& document) {
    writeNodeArray(document, object, "anim_captures", animCaptures);
}

void meshAnimCaptureManager::dataRead(rapidjson::Document& document,
                                      const rapidjson::Value& source) {
    readNodeArray(document, source, "anim_captures", animCaptures);
}

}  // namespace dataExSerialize
