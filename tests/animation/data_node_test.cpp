/*
 * Tests the dataExSerialize nodes. It writes containers as rapidjson trees and reads them back,
 * checks the read helpers' defaults and stdout warnings, skin swap collections and the static
 * default instances, and checks that the base dataPrepareWrite ends the process. Written trees are
 * compared as compact text, so member order and number formatting are part of every expectation.
 */
#include "animation/data_node.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "animation/data_node_defaults.h"
#include "animation/data_node_records.h"
#include "animation/data_node_skin_swap.h"

using namespace dataExSerialize;

namespace {

// The compact Writer emits no spaces and prints floats with a fraction, as in 2.0, which the
// expected strings rely on.
std::string toText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Parse errors are not checked, and each text passed here is well-formed.
rapidjson::Document parse(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

// Writes a container as a tree and returns its object's text.
template <typename Node>
std::string writeTree(Node& node, rapidjson::Document& document) {
    // Preparation has to come before writing. The base dataPrepareWrite ends the program (see the
    // death test), so each container written here relies on its own override.
    node.dataPrepareWrite(document);
    node.dataWrite(document);
    return toText(node.object);
}

}  // namespace

TEST(DataNodeTest, AttachmentHolderWritesNameTypeAndMembersInOrder) {
    rapidjson::Document document;
    document.SetObject();
    vertAttachHolder holder;
    vertAttachPoint point;
    point.attachName = "hand";
    point.index = 7;
    point.indexGroup = {1, 2, 3};
    holder.attachPoints.push_back(point);
    // Each child object starts with its name and type before its own members.
    EXPECT_EQ(writeTree(holder, document),
              "{\"attachments\":[{\"name\":\"hand\",\"type\":\"vertAttachPoint\","
              "\"attach_name\":\"hand\",\"idx\":7,\"idx_group\":[1,2,3]}]}");
    EXPECT_EQ(holder.name, "Vert Attachments");
    EXPECT_EQ(holder.type, "vertAttachHolder");
    // The child's own object is left null after writing; its content exists only inside
    // holder.object, which is what the read below uses.
    EXPECT_TRUE(holder.attachPoints[0].object.IsNull());

    vertAttachHolder read;
    read.dataRead(document, holder.object);
    ASSERT_EQ(read.attachPoints.size(), 1u);
    EXPECT_EQ(read.attachPoints[0].attachName, "hand");
    EXPECT_EQ(read.attachPoints[0].index, 7);
    EXPECT_EQ(read.attachPoints[0].indexGroup, (std::vector<int>{1, 2, 3}));
}

TEST(DataNodeTest, AnchorPointsScaleOnWriteAndReadBack) {
    rapidjson::Document document;
    anchorPointHolder holder;
    anchorPoint point;
    point.clipName = "walk";
    point.point = glm::vec2(1.0f, 3.0f);
    holder.anchorPoints.push_back(point);
    // A scale of 2 doubles the point on write, so (1, 3) becomes [2.0, 6.0]. Reading gives (2, 6)
    // with the scale back at 1, and a copy does not carry the scale either.
    holder.anchorPoints[0].scale = 2.0f;
    EXPECT_EQ(writeTree(holder, document),
              "{\"anchors\":[{\"name\":\"walk\",\"type\":\"anchorPoint\",\"anim_clip\":\"walk\","
              "\"point\":[2.0,6.0]}]}");

    anchorPointHolder read;
    read.dataRead(document, holder.object);
    ASSERT_EQ(read.anchorPoints.size(), 1u);
    EXPECT_EQ(read.anchorPoints[0].clipName, "walk");
    EXPECT_EQ(read.anchorPoints[0].point, glm::vec2(2.0f, 6.0f));
    EXPECT_EQ(read.anchorPoints[0].scale, 1.0f);

    anchorPoint copy(holder.anchorPoints[0]);
    EXPECT_EQ(copy.scale, 1.0f);
}

TEST(DataNodeTest, AnchorHolderKeepsOrEmptiesItsList) {
    anchorPointHolder holder;
    holder.anchorPoints.resize(2);
    rapidjson::Document document = parse("{\"other\":1}");
    // A missing key or a non-array value keeps the current list; only an array, here an empty one,
    // replaces it.
    holder.dataRead(document, document);
    EXPECT_EQ(holder.anchorPoints.size(), 2u);
    rapidjson::Document wrongKind = parse("{\"anchors\":{}}");
    holder.dataRead(wrongKind, wrongKind);
    EXPECT_EQ(holder.anchorPoints.size(), 2u);
    rapidjson::Document empty = parse("{\"anchors\":[]}");
    holder.dataRead(empty, empty);
    EXPECT_TRUE(holder.anchorPoints.empty());
}

TEST(DataNodeTest, VectorReaderTakesTwoElements) {
    struct Case {
        const char* text;
        glm::vec2 expected;
    };
    // Only the first two elements are used. A missing element reads as 0 and a non-number as 0, so
    // ["a",2] gives (0, 2).
    const Case cases[] = {
        {"{\"p\":[1,2,3]}", {1.0f, 2.0f}},
        {"{\"p\":[4.5]}", {4.5f, 0.0f}},
        {"{\"p\":[]}", {0.0f, 0.0f}},
        {"{\"p\":[\"a\",2]}", {0.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        rapidjson::Document document = parse(c.text);
        EXPECT_EQ(readGlmVec2(document, "p"), c.expected) << c.text;
    }
}

TEST(DataNodeTest, MissingOrWrongKindMembersWarnAndDefault) {
    // Each missing or wrong-kind member prints one warning to stdout and returns the default. 1.5
    // is not taken as an int. readIntArray skips the string element without a warning, which is
    // why the expected output has no line for ia.
    rapidjson::Document document = parse(
        "{\"i\":\"text\",\"f\":1.5,\"s\":3,\"a\":5,\"sa\":{},\"v\":\"x\",\"ia\":[1,\"b\",2]}");
    testing::internal::CaptureStdout();
    EXPECT_EQ(readInt(document, "i"), 0);
    EXPECT_EQ(readInt(document, "f"), 0);
    EXPECT_EQ(readInt(document, "none"), 0);
    EXPECT_EQ(readString(document, "s"), "");
    EXPECT_TRUE(readIntArray(document, "a").empty());
    EXPECT_TRUE(readStringArray(document, "sa").empty());
    EXPECT_EQ(readGlmVec2(document, "v"), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(readIntArray(document, "ia"), (std::vector<int>{1, 2}));
    rapidjson::Document notObject = parse("[1]");
    EXPECT_EQ(readInt(notObject, "i"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "readInt() - Warning, i not found!\n"
              "readInt() - Warning, f not found!\n"
              "readInt() - Warning, none not found!\n"
              "readString() - Warning, s not found!\n"
              "readIntArray() - Warning, a not found!\n"
              "readStringArray() - Warning, sa not found!\n"
              "readGlmVec2() - Warning, v not found!\n"
              "readInt() - Warning, i not found!\n");
}

TEST(DataNodeTest, ClipRoundTrip) {
    rapidjson::Document document;
    // Takes the clip name, start time and end time. prepareChildNode supplies the name and type
    // members written first.
    meshAnimClip clip("run", 5, 40);
    prepareChildNode(clip, document);
    clip.dataWrite(document);
    EXPECT_EQ(toText(clip.object),
              "{\"name\":\"run\",\"type\":\"meshAnimClip\",\"start_time\":5,\"end_time\":40}");
    meshAnimClip read;
    read.dataRead(document, clip.object);
    EXPECT_EQ(read.clipName, "run");
    EXPECT_EQ(read.startTime, 5);
    EXPECT_EQ(read.endTime, 40);
}

TEST(DataNodeTest, CaptureTreeRoundTrip) {
    meshAnimPoseCapture pose;
    pose.captureName = "pose";
    pose.imageFileName = "pose.png";
    pose.boneData[3] = captureBonePoints{{1.0f, 2.0f}, {3.0f, 4.0f}};
    meshAnimDataCapture data;
    data.captureName = "capture";
    // Captures are inserted as 10 then 2 but written with key 2 first, so the output follows
    // ascending key order.
    data.captureData[10] = pose;
    data.captureData[2] = pose;
    meshAnimCaptureManager manager;
    manager.animCaptures.push_back(data);

    rapidjson::Document document;
    const std::string text = writeTree(manager, document);
    EXPECT_EQ(text,
              "{\"anim_captures\":[{\"name\":\"capture\",\"type\":\"meshAnimDataCapture\","
              "\"capture_data\":{"
              "\"2\":{\"name\":\"pose\",\"type\":\"meshAnimPoseCapture\","
              "\"img_filename\":\"pose.png\",\"bone_data\":{\"3\":{\"start_point\":[1.0,2.0],"
              "\"end_point\":[3.0,4.0]}}},"
              "\"10\":{\"name\":\"pose\",\"type\":\"meshAnimPoseCapture\","
              "\"img_filename\":\"pose.png\",\"bone_data\":{\"3\":{\"start_point\":[1.0,2.0],"
              "\"end_point\":[3.0,4.0]}}}}}]}");

    meshAnimCaptureManager read;
    read.dataRead(document, manager.object);
    ASSERT_EQ(read.animCaptures.size(), 1u);
    const meshAnimDataCapture& capture = read.animCaptures[0];
    EXPECT_EQ(capture.captureName, "capture");
    ASSERT_EQ(capture.captureData.size(), 2u);
    // Keys read back as numbers, so the pose is found with at(10).
    const meshAnimPoseCapture& readPose = capture.captureData.at(10);
    EXPECT_EQ(readPose.captureName, "pose");
    EXPECT_EQ(readPose.imageFileName, "pose.png");
    ASSERT_EQ(readPose.boneData.count(3), 1u);
    EXPECT_EQ(readPose.boneData.at(3).startPoint, glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(readPose.boneData.at(3).endPoint, glm::vec2(3.0f, 4.0f));
}

TEST(DataNodeTest, PoseCaptureManagerRoundTrip) {
    meshAnimPoseCaptureManager manager;
    manager.poseCaptures.resize(1);
    manager.poseCaptures[0].captureName = "a";
    rapidjson::Document document;
    writeTree(manager, document);
    meshAnimPoseCaptureManager read;
    read.dataRead(document, manager.object);
    ASSERT_EQ(read.poseCaptures.size(), 1u);
    EXPECT_EQ(read.poseCaptures[0].captureName, "a");
    // A pose written with no bones reads back with an empty bone map.
    EXPECT_TRUE(read.poseCaptures[0].boneData.empty());
}

TEST(DataNodeTest, SkinSwapCollectionWritesDefault) {
    SkinSwapCollection collection;
    collection.addSwap("Default");
    // Adding a name that already exists is refused with false.
    EXPECT_FALSE(collection.addSwap("Default"));
    rapidjson::Document document;
    collection.writeData(document);
    EXPECT_EQ(
        toText(document),
        "{\"skinSwapList\":{\"Default\":{\"swap\":{\"swap_items\":[],\"name\":\"Default\"}}}}");
}

TEST(DataNodeTest, SkinSwapCollectionReads) {
    SkinSwapCollection collection;
    collection.addSwap("b");
    collection.addSwap("a");
    rapidjson::Document none = parse("{}");
    // A document without skinSwapList leaves both swaps and the active name untouched.
    collection.readData(none);
    EXPECT_EQ(collection.swaps.size(), 2u);
    EXPECT_EQ(collection.activeSwapName, "a");

    rapidjson::Document empty = parse("{\"skinSwapList\":{}}");
    // An empty list resets the collection to a single Default swap, which becomes active.
    collection.readData(empty);
    EXPECT_EQ(collection.swapNames(), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(collection.activeSwapName, "Default");

    rapidjson::Document twins = parse(
        "{\"skinSwapList\":{\"x\":{\"swap\":{\"swap_items\":[\"one\"],\"name\":\"same\"}},"
        "\"y\":{\"swap\":{\"swap_items\":[\"two\",\"three\"],\"name\":\"same\"}}}}");
    // Entries are keyed by their inner name, so two entries named "same" collapse into one. The
    // later entry's items replace the earlier ones, and "one" is gone.
    collection.readData(twins);
    ASSERT_EQ(collection.swapNames(), (std::vector<std::string>{"same"}));
    EXPECT_EQ(collection.swaps["same"].swapItems,
              (std::unordered_set<std::string>{"two", "three"}));
    EXPECT_EQ(collection.activeSwapName, "same");

    rapidjson::Document notObject = parse("[]");
    // A document that is not an object is ignored, and the active name stays as it was.
    collection.readData(notObject);
    EXPECT_EQ(collection.activeSwapName, "same");
}

TEST(DataNodeTest, StaticInstancesHoldTheirDefaults) {
    // The shared instances start with one clip, "default", spanning 0 to 280, empty capture,
    // anchor and attachment lists, a Default skin swap, and a morph shape value of 128.
    ASSERT_EQ(animClipList.size(), 1u);
    EXPECT_EQ(animClipList[0].clipName, "default");
    EXPECT_EQ(animClipList[0].startTime, 0);
    EXPECT_EQ(animClipList[0].endTime, 280);
    EXPECT_TRUE(poseCaptureManager.poseCaptures.empty());
    EXPECT_TRUE(animCaptureManager.animCaptures.empty());
    EXPECT_TRUE(anchorPoints.anchorPoints.empty());
    EXPECT_TRUE(vertAttachments.attachPoints.empty());
    EXPECT_EQ(skinSwaps.swapNames(), (std::vector<std::string>{"Default"}));
    EXPECT_TRUE(skinSwaps.swaps["Default"].swapItems.empty());
    EXPECT_EQ(skinSwaps.activeSwapName, "Default");
    EXPECT_TRUE(morphShape.items.empty());
    EXPECT_EQ(morphShape.value, 128);
    EXPECT_EQ(morphShape.name, "");
}

namespace {
// Overrides only dataWrite and leaves the base dataPrepareWrite in place, so preparing it reaches
// the exiting base version.
class unpreparedNode : public dataNode {
public:
    void dataWrite(rapidjson::Document&) override {}
};
}  // namespace

TEST(DataNodeDeathTest, BasePrepareEndsTheProgram) {
    rapidjson::Document document;
    unpreparedNode node;
    // The process must exit with EXIT_FAILURE; its stderr output is not checked.
    EXPECT_EXIT(node.dataPrepareWrite(document), testing::ExitedWithCode(EXIT_FAILURE), "");
}
