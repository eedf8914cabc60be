/*
 * Tests the per-frame caches that TarviqueAnimation builds from one clip of the fixture JSON:
 * bones, opacity, displacements, UV warps and cached render points. Each test edits the fixture
 * text with replaced, builds a clip through clipFrom, and then either reads cache frames directly
 * or samples them with sampleAtTime into the bone or region table of a separate LoadedAnimation.
 * The expectations pin down several rules. Values are interpolated between keys and held past the
 * ends. Keys are sorted by numeric value, and keys outside the range go to the nearest end. Lists
 * of different lengths pair only up to the shorter one, and frame keys are read like atoi.
 */
#include <gtest/gtest.h>

#include "animation_fixture.h"

using namespace TarviqueModule;

namespace {

// Parses the text and builds the named clip. A failed load is only recorded by EXPECT_TRUE, so the
// clip is still constructed and the test carries on.
std::shared_ptr<TarviqueAnimation> clipFrom(const std::string& text, const std::string& name) {
    TarviqueJSONDocument document;
    EXPECT_TRUE(loadText(text, document));
    return std::make_shared<TarviqueAnimation>(document, name);
}

// Compares each component with a 1e-5 tolerance and streams the index, so a failure names the
// component that differs.
void expectNear(const glm::vec4& actual, const glm::vec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

// Search strings for the bend clip's root keys at frames 0 and 10. They must match the fixture
// text character for character for replaced to find them. The two differ only in their label.
const char* BendKey0 = "\"0\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 0] },";
const char* BendKey10 = "\"10\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 0] },";

}  // namespace

TEST(FrameCaches, InterpolatesBonesBetweenKeys) {
    auto clip = clipFrom(fixtureText(), "bend");
    EXPECT_EQ(clip->startFrame, 0.0f);
    EXPECT_EQ(clip->endFrame, 10.0f);
    // Frames 0 through 10 inclusive give one cache entry per whole frame, 11 in all.
    ASSERT_EQ(clip->boneCache.frames.size(), 11u);
    // Frame 5 lies halfway between the tip's end at frame 0, (20, 0), and at frame 10, (10, 10),
    // so it is (15, 5).
    expectNear(clip->boneCache.frames[5][1].endPt, glm::vec4(15, 5, 0, 1));
    EXPECT_EQ(clip->boneCache.frames[5][1].name, "tip");

    LoadedAnimation a(fixtureText());
    auto& bones = a.tarvique->composition->getBonesMap();
    struct Case {
        float time;
        glm::vec4 tipEnd;
    };
    // Time 2.5 is a quarter of the way: 20 − 0.25 × 10 = 17.5 and 0 + 0.25 × 10 = 2.5. Times
    // before the start hold frame 0, and times after the end hold frame 10.
    for (const Case& c : std::vector<Case>{{2.5f, {17.5f, 2.5f, 0, 1}},
                                           {3.0f, {17, 3, 0, 1}},
                                           {-3.0f, {20, 0, 0, 1}},
                                           {14.0f, {10, 10, 0, 1}},
                                           {10.0f, {10, 10, 0, 1}}}) {
        SCOPED_TRACE(c.time);
        // sampleAtTime writes into a bone table that the clip does not own, here the one from a
        // separately loaded animation.
        clip->boneCache.sampleAtTime(c.time, bones);
        expectNear(bones.at("tip")->worldEnd, c.tipEnd);
    }
}

TEST(FrameCaches, TakesKeysInAscendingOrderAndHoldsTheEnds) {
    // The bend clip's keys written in the order 10, 0 with their contents swapped.
    std::string text =
        replaced(fixtureText(), BendKey0,
                 "\"X\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 0] },");
    // The placeholder "X" keeps this step from matching the label that was just rewritten. Only
    // after this step does "X" become "10".
    text = replaced(text, BendKey10, BendKey0);
    text = replaced(text, "\"X\": {", "\"10\": {");
    auto clip = clipFrom(text, "bend");
    // Frame 0 takes the contents found under the numeric key 0, not the first key in the text.
    // Frame 2 is a fifth of the way from (10, 10) to (20, 0), which gives (12, 8).
    expectNear(clip->boneCache.frames[0][1].endPt, glm::vec4(10, 10, 0, 1));
    expectNear(clip->boneCache.frames[2][1].endPt, glm::vec4(12, 8, 0, 1));
    expectNear(clip->boneCache.frames[10][1].endPt, glm::vec4(20, 0, 0, 1));

    // Opacity keys at 5 and 15 in a clip of frames 0 to 20.
    text = replaced(fixtureText(), "\"0\": { \"body\": { \"opacity\": 50 }",
                    "\"005\": { \"body\": { \"opacity\": 50 }");
    // "005" is read as 5, so the keys sit at 5 and 15. Frames before 5 hold 50, frame 10 is
    // halfway at 75, and frames from 15 on hold 100.
    text = replaced(text, "\"20\": { \"body\": { \"opacity\": 100 }",
                    "\"15\": { \"body\": { \"opacity\": 100 }");
    clip = clipFrom(text, "slide");
    const auto& frames = clip->opacityCache.frames;
    // Still 21 frames: moving the opacity keys does not change the clip's 0 to 20 range.
    ASSERT_EQ(frames.size(), 21u);
    for (int f : {0, 4, 5}) EXPECT_EQ(frames[f][0].opacity, 50.0f) << f;
    EXPECT_EQ(frames[10][0].opacity, 75.0f);
    EXPECT_EQ(frames[10][1].opacity, 50.0f);
    for (int f : {15, 16, 20}) EXPECT_EQ(frames[f][0].opacity, 100.0f) << f;
}

TEST(FrameCaches, PlacesKeysOutsideTheRangeAtTheNearestEnd) {
    std::string text = replaced(fixtureText(), "\"20\": { \"body\": { \"use_local",
                                "\"30\": { \"body\": { \"use_local");
    text = replaced(text, "\"0\": { \"body\": { \"use_local", "\"-4\": { \"body\": { \"use_local");
    auto clip = clipFrom(text, "slide");
    const auto& frames = clip->displacementCache.frames;
    ASSERT_EQ(frames.size(), 21u);
    // The key at −4 is placed at frame 0 and the key at 30 at frame 20. Frame 10 is therefore
    // exactly halfway, between (2, 0) and (6, 0).
    EXPECT_EQ(frames[0][0].localDisplacements[1], glm::vec2(2, 0));
    EXPECT_EQ(frames[10][0].localDisplacements[1], glm::vec2(4, 0));
    EXPECT_EQ(frames[20][0].localDisplacements[1], glm::vec2(6, 0));
    // Both lists are interpolated between keys.
    EXPECT_EQ(frames[10][0].postDisplacements[2], glm::vec2(0, 6));
}

// The frame-10 key keeps only the root, with its end moved to (10, 2), while the frame-0 key still
// lists both bones.
TEST(FrameCaches, PairsUpToTheShorterList) {
    const std::string text =
        replaced(fixtureText(),
                 "\"10\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 0] },\n"
                 "                \"tip\": { \"start_pt\": [10, 0], \"end_pt\": [10, 10] } }",
                 "\"10\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 2] } }");
    auto clip = clipFrom(text, "bend");
    // An interpolated frame holds only as many bones as the shorter of its two keys, so frame 5
    // has one and frame 0 keeps two.
    EXPECT_EQ(clip->boneCache.frames[0].size(), 2u);
    EXPECT_EQ(clip->boneCache.frames[5].size(), 1u);
    LoadedAnimation a(fixtureText());
    auto& bones = a.tarvique->composition->getBonesMap();
    // Sampling frames of differing sizes must go through without failing. Only the last call, at
    // time 10, decides the root end that is checked.
    for (float t : {0.0f, 0.5f, 5.0f, 9.5f, 10.0f}) clip->boneCache.sampleAtTime(t, bones);
    expectNear(bones.at("root")->worldEnd, glm::vec4(10, 2, 0, 1));
    clip->boneCache.sampleAtTime(5.0f, bones);
    // Time 5 is halfway between (10, 0) and (10, 2).
    expectNear(bones.at("root")->worldEnd, glm::vec4(10, 1, 0, 1));
}

// A second UV-warp key for the arm is added at frame 10.
TEST(FrameCaches, LeavesUVWarpsUnfilledAndSkipsAbsentOpacities) {
    const std::string text = replaced(
        fixtureText(), "\"scale\": [2, 2] } }",
        "\"scale\": [2, 2] } },\n \"10\": { \"arm\": { \"enabled\": true, \"local_offset\": [0, "
        "0], \"global_offset\": [3, 3], \"scale\": [1, 1] } }");
    auto clip = clipFrom(text, "slide");
    const auto& frames = clip->uvWarpCache.frames;
    EXPECT_EQ(frames[0].size(), 2u);
    // Only key frames are filled: frames 1 to 9 lie between keys and stay empty, while frames from
    // 10 on hold the last key.
    for (int f = 1; f < 10; ++f) EXPECT_TRUE(frames[f].empty()) << f;
    for (int f : {10, 15, 20}) EXPECT_EQ(frames[f][0].globalOffset, glm::vec2(3, 3)) << f;
    EXPECT_EQ(frames[0][0].scale, glm::vec2(1, 1));  // not enabled: the identity

    auto bend = clipFrom(fixtureText(), "bend");
    EXPECT_EQ(bend->opacityCache.frames.size(), 11u);
    LoadedAnimation a(fixtureText());
    auto& regions = a.tarvique->composition->getRegionsMap();
    regions.at("body")->opacity = 7.0f;
    // The bend clip has no opacity keys, so sampling leaves the value the test put there
    // unchanged.
    bend->opacityCache.sampleAtTime(3.0f, regions);
    EXPECT_EQ(regions.at("body")->opacity, 7.0f);
    auto slide = clipFrom(fixtureText(), "slide");
    slide->opacityCache.sampleAtTime(10.0f, regions);
    EXPECT_EQ(regions.at("body")->opacity, 75.0f);
}

// The displacement list that starts with local (6, 0) on point 1 is cut from eight floats to six.
TEST(FrameCaches, DisplacementsOfAnotherLengthBecomeZero) {
    const std::string text =
        replaced(fixtureText(), "[0, 0, 6, 0, 0, 0, 0, 0]", "[0, 0, 6, 0, 0, 0]");
    auto clip = clipFrom(text, "slide");
    LoadedAnimation a(text);
    // ActivateClip sets useLocalDisplacements, which the assertion below relies on before
    // sampling.
    a.manager->ActivateClip("slide");
    meshRenderRegion& body = *a.tarvique->composition->getRegionsMap().at("body");
    ASSERT_TRUE(body.useLocalDisplacements);
    clip->displacementCache.sampleAtTime(0.0f, a.tarvique->composition->getRegionsMap());
    // Frame 0 comes straight from a key whose list still has the full length.
    EXPECT_EQ(body.localDisplacements[1], glm::vec2(2, 0));
    for (float t : {10.0f, 20.0f}) {
        clip->displacementCache.sampleAtTime(t, a.tarvique->composition->getRegionsMap());
        // Every frame that draws on the shortened key gets zero local displacements. The post list
        // is untouched and runs from 4 to 8: at t = 10 it is 4 + 4 × 10 / 20 = 6.
        EXPECT_EQ(body.localDisplacements[1], glm::vec2(0, 0)) << t;
        EXPECT_EQ(body.postDisplacements[2], glm::vec2(0, 4.0f + 4.0f * t / 20.0f)) << t;
    }
}

// "007" is read as 7, and "x" as 0.
TEST(FrameCaches, ReadsFrameKeysLikeAtoi) {
    std::string text =
        replaced(fixtureText(), BendKey10,
                 "\"007\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 0] },");
    auto clip = clipFrom(text, "bend");
    EXPECT_EQ(clip->endFrame, 7.0f);
    text = replaced(fixtureText(), BendKey0,
                    "\"x\": { \"root\": { \"start_pt\": [0, 0], \"end_pt\": [10, 0] },");
    clip = clipFrom(text, "bend");
    EXPECT_EQ(clip->startFrame, 0.0f);
}

TEST(FrameCaches, PosesFromCachedPoints) {
    auto clip = clipFrom(fixtureText(), "bend");
    // Two cached frames of three floats each: all ones, then all threes.
    clip->cachedRenderPoints = {std::vector<float>(3, 1.0f), std::vector<float>(3, 3.0f)};
    float out[3] = {};
    // Time 0.25 is a quarter of the way from the first cached frame to the second: 1 + 0.25 × (3 −
    // 1) = 1.5.
    clip->PoseFromFrameCache(0.25f, out, 1);
    EXPECT_EQ(out[0], 1.5f);
    // A time past the last cached frame holds that frame's values.
    clip->PoseFromFrameCache(9.0f, out, 1);
    EXPECT_EQ(out[2], 3.0f);
}

TEST(FrameCaches, AClipWithoutBoneKeysHasOneFrameAtZero) {
    const std::string text = fixtureText();
    // Cuts the text from the bend clip's "bones" object up to its "meshes" entry and puts an empty
    // bones object in its place.
    const std::size_t from = text.find("\"bones\": {", text.find("\"bend\""));
    const std::size_t to = text.find("\"meshes\"", from);
    auto clip = clipFrom(text.substr(0, from) + "\"bones\": {},\n      " + text.substr(to), "bend");
    EXPECT_EQ(clip->startFrame, 0.0f);
    EXPECT_EQ(clip->endFrame, 0.0f);
    EXPECT_EQ(clip->boneCache.frames.size(), 1u);
    EXPECT_TRUE(clip->boneCache.frames[0].empty());
}
