/*
 * Tests the animation loader against a fixture and edited copies of it. It checks the rest model
 * it builds, how the point count follows the uvs, which root and bones survive, which sections may
 * be missing, what it rejects or accepts at its limits, file reading, and the bone-count limit.
 * Every edit is a text replacement through replaced, which fails the test when its anchor text is
 * absent, so each case depends on the fixture's exact wording. withBone and
 * withoutOptionalSections compose larger edits from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "animation_fixture.h"
#include "support/temp_folder.h"

using namespace TarviqueModule;

namespace {

// Adds a bone to the skeleton and a zero weight list for it to both regions.
std::string withBone(std::string text, const std::string& name, int id,
                     const std::string& children) {
    // The new bone goes first in the skeleton object, with an identity restParentMat and a unit
    // rest segment. children is raw JSON text such as "[6]".
    text = replaced(text, "\"skeleton\": {",
                    "\"skeleton\": { \"" + name + "\": { \"id\": " + std::to_string(id) +
                        ", \"restParentMat\": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1], "
                        "\"localRestStartPt\": [0, 0], \"localRestEndPt\": [1, 0], "
                        "\"children\": " +
                        children + " },");
    // The bone also needs a weight list in each region, placed before root. Its lengths of 4 and 2
    // match the root lists that serve as anchors, because a list of the wrong length is rejected
    // (see "weights too long").
    text = replaced(text, "\"root\": [1, 1, 1, 1]",
                    "\"" + name + "\": [0, 0, 0, 0], \"root\": [1, 1, 1, 1]");
    return replaced(text, "\"root\": [0, 0]", "\"" + name + "\": [0, 0], \"root\": [0, 0]");
}

std::string withoutOptionalSections(const std::string& text) {
    // Everything from uv_swap_items to the end is cut and the object closed again. This removes
    // the uv swap packets and the anchors that the rest-model test finds there.
    const std::size_t cut = text.find(",\n  \"uv_swap_items\"");
    EXPECT_NE(cut, std::string::npos);
    return text.substr(0, cut) + "\n}\n";
}

}  // namespace

TEST(AnimationLoader, BuildsTheRestModel) {
    LoadedAnimation a(fixtureText());
    ASSERT_TRUE(a.tarvique);
    const Tarvique& t = *a.tarvique;
    EXPECT_EQ(t.pointCount, 6);
    EXPECT_EQ(t.indexCount, 12);
    EXPECT_EQ(t.restPoints.size(), 18u);
    // restPoints holds three floats per point, so 6 points give 18 values. Index 12 is the x of
    // point 4 (3 × 4) and index 14 its z.
    EXPECT_EQ(t.restPoints[12], 20.0f);
    EXPECT_EQ(t.restPoints[14], 0.0f);
    EXPECT_EQ(t.renderPoints.size(), 18u);
    EXPECT_EQ(t.clipNames, (std::vector<std::string>{"bend", "slide"}));
    ASSERT_EQ(t.uvSwapPackets.count("arm"), 1u);
    EXPECT_EQ(t.uvSwapPackets.at("arm").front().tag, 3);
    EXPECT_EQ(t.uvSwapPackets.at("arm").front().globalOffset, glm::vec2(0.25f, 0.0f));
    EXPECT_EQ(t.anchorPoints.at("slide"), glm::vec2(5.0f, -2.0f));
    EXPECT_FALSE(t.useAnchorPoints);
    EXPECT_TRUE(t.activeUVSwaps.empty());

    auto& bones = t.composition->getBonesMap();
    ASSERT_EQ(bones.size(), 2u);
    // The child's own restParentMat does not survive: it sits at the parent's end.
    EXPECT_EQ(bones.at("tip")->worldStart, glm::vec4(10, 0, 0, 1));
    // x 20 matches the tip's localRestEndPt x of 10 taken from the root's end at x 10.
    EXPECT_EQ(bones.at("tip")->worldEnd, glm::vec4(20, 0, 0, 1));
    EXPECT_EQ(t.composition->getRootBone()->name, "root");
    const auto& regions = t.composition->getRegions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0]->name, "body");
    EXPECT_EQ(regions[1]->tag, 1);
    EXPECT_EQ(regions[1]->restUVs[1], glm::vec2(1.0f, 1.0f));
}

TEST(AnimationLoader, PointCountFollowsTheUVs) {
    // The points array gains one stray value and the uvs three values, a pair and a half.
    // pointCount rises to 7 and renderPoints to 7 × 3 = 21, while restPoints keeps its 18 values.
    std::string text = replaced(fixtureText(), "20, 0, 20, 10]", "20, 0, 20, 10, 99]");
    text = replaced(text, "1, 0, 1, 1]", "1, 0, 1, 1, 3, 3, 4]");
    LoadedAnimation a(text);
    ASSERT_TRUE(a.tarvique);
    EXPECT_EQ(a.tarvique->pointCount, 7);
    EXPECT_EQ(a.tarvique->restPoints.size(), 18u);
    EXPECT_EQ(a.tarvique->renderPoints.size(), 21u);
    a.poseAt(0);
    // The seventh point lies in no region, so posing leaves it at the origin.
    EXPECT_EQ(a.point(6), (std::array<float, 3>{0, 0, 0}));

    // Fewer uv pairs than the regions need fail instead of reading past the uvs.
    TarviqueJSONDocument document;
    // Dropping the last uv pair leaves five pairs for the regions' six points.
    EXPECT_FALSE(loadText(replaced(fixtureText(), ", 1, 1]", "]"), document));
}

TEST(AnimationLoader, ChoosesTheRootAndTheSurvivingBones) {
    struct Case {
        std::string text;
        std::string root;
        std::vector<std::string> table;
    };
    const std::string base = fixtureText();
    // A parentless bone with id 5 falls outside the root's tree and is dropped. A bone with id -1
    // written first becomes the root and is then the only bone kept.
    const std::vector<Case> cases = {
        {withBone(base, "loose", 5, "[]"), "root", {"root", "tip"}},
        {withBone(base, "early", -1, "[]"), "early", {"early"}},
    };
    // A duplicate id written after "tip": the later bone replaces it in the tree.
    std::string duplicate = replaced(base, "\"children\": []\n    }",
                                     "\"children\": []\n    },\n    \"ghost\": { \"id\": 1, "
                                     "\"restParentMat\": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1], "
                                     "\"localRestStartPt\": [0, 0], \"localRestEndPt\": [0, 5], "
                                     "\"children\": [] }");
    // The ghost bone needs a weight list in the first region (four entries) and in the second (two
    // entries) like any other bone.
    duplicate = replaced(duplicate, "\"weights\": { \"root\": [1, 1, 1, 1]",
                         "\"weights\": { \"ghost\": [0, 0, 0, 0], \"root\": [1, 1, 1, 1]");
    duplicate = replaced(duplicate, "\"weights\": { \"root\": [0, 0]",
                         "\"weights\": { \"ghost\": [0, 0], \"root\": [0, 0]");
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        LoadedAnimation a(cases[i].text);
        ASSERT_TRUE(a.tarvique);
        EXPECT_EQ(a.tarvique->composition->getRootBone()->name, cases[i].root);
        std::vector<std::string> names;
        for (const auto& entry : a.tarvique->composition->getBonesMap())
            names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, cases[i].table);
    }
    LoadedAnimation a(duplicate);
    ASSERT_TRUE(a.tarvique);
    auto& bones = a.tarvique->composition->getBonesMap();
    EXPECT_EQ(bones.count("tip"), 0u);
    ASSERT_EQ(bones.count("ghost"), 1u);
    // ghost takes the tip's id 1 and so its place as the root's child. Its end (10, 5) is the
    // root's end at x 10 plus its local end (0, 5).
    EXPECT_EQ(bones.at("ghost")->worldEnd, glm::vec4(10, 5, 0, 1));
}

TEST(AnimationLoader, OptionalSectionsMayBeAbsent) {
    LoadedAnimation a(withoutOptionalSections(fixtureText()));
    ASSERT_TRUE(a.tarvique);
    EXPECT_TRUE(a.tarvique->uvSwapPackets.empty());
    EXPECT_TRUE(a.tarvique->anchorPoints.empty());

    // An animation without clips loads and plays nothing.
    const std::string text = fixtureText();
    const std::size_t from = text.find("\"animation\": {");
    const std::size_t to = text.find(",\n  \"uv_swap_items\"");
    // The animation object is replaced by an empty one, while the uv swaps and everything after
    // them are kept.
    LoadedAnimation empty(text.substr(0, from) + "\"animation\": {}" + text.substr(to));
    ASSERT_TRUE(empty.tarvique);
    EXPECT_TRUE(empty.tarvique->clipNames.empty());
    empty.manager->Update(1.0f / 60.0f);
    // With no clip active, an update leaves all 6 × 3 render values at zero.
    EXPECT_EQ(empty.tarvique->renderPoints, std::vector<float>(18, 0.0f));
}

TEST(AnimationLoader, RejectsBrokenFiles) {
    const std::string base = fixtureText();
    std::string manyRoots;
    // Two hundred extra root entries per frame are used below in frames 0 and 99999 to push the
    // frame cache past its limit.
    for (int i = 0; i < 200; ++i)
        manyRoots += "\"root\": { \"start_pt\": [0, 0], \"end_pt\": [1, 0] }, ";
    std::string zeros;
    // 1002 zeros plus the closing "0, 0" make a 1004-value displacement list.
    for (int i = 0; i < 1002; ++i) zeros += "0, ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"parse error", "{"},
        {"root not an object", "[1]"},
        {"short matrix", replaced(base, "0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]",
                                  "0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0]")},
        {"short rest point",
         replaced(base, "\"localRestStartPt\": [0, 0]", "\"localRestStartPt\": [0]")},
        {"short key point", replaced(base, "\"start_pt\": [0, 0]", "\"start_pt\": [0]")},
        {"short offset",
         replaced(base, "\"global_offset\": [0.5, 0.5]", "\"global_offset\": [0.5]")},
        {"short scale", replaced(base, "\"scale\": [2, 2]", "\"scale\": [2]")},
        {"short anchor", replaced(base, "\"point\": [5, -2]", "\"point\": [5]")},
        {"range past points", replaced(base, "\"end_pt_index\": 5", "\"end_pt_index\": 6")},
        {"negative range", replaced(base, "\"start_pt_index\": 0", "\"start_pt_index\": -1")},
        {"reversed range", replaced(base, "\"end_pt_index\": 3", "\"end_pt_index\": -2")},
        {"index at point count", replaced(base, "\"indices\": [0,", "\"indices\": [6,")},
        {"negative index", replaced(base, "\"indices\": [0,", "\"indices\": [-1,")},
        {"weights too long", replaced(base, "\"tip\": [1, 1] }", "\"tip\": [1, 1, 1] }")},
        {"weights missing", replaced(base, "\"tip\": [0, 0, 0, 0]", "\"tap\": [0, 0, 0, 0]")},
        {"child names no bone", replaced(base, "\"children\": [1]", "\"children\": [7]")},
        {"child of two bones", replaced(base, "\"children\": [1]", "\"children\": [1, 1]")},
        {"child of itself", replaced(base, "\"children\": []", "\"children\": [1]")},
        {"no root", replaced(base, "\"children\": []", "\"children\": [0]")},
        {"cycle beside the root", withBone(withBone(base, "c1", 5, "[6]"), "c2", 6, "[5]")},
        {"coinciding rest points", replaced(base, "\"localRestEndPt\": [10, 0], \"children\": []",
                                            "\"localRestEndPt\": [0, 0], \"children\": []")},
        {"string point", replaced(base, "\"points\": [0,", "\"points\": [\"0\",")},
        {"bool weight", replaced(base, "\"root\": [1, 1, 1, 1]", "\"root\": [1, true, 1, 1]")},
        {"string child", replaced(base, "\"children\": [1]", "\"children\": [\"1\"]")},
        {"string displacement", replaced(base, "[0, 0, 2, 0,", "[0, 0, \"2\", 0,")},
        {"string opacity", replaced(base, "\"opacity\": 50", "\"opacity\": \"50\"")},
        {"id out of range", replaced(base, "\"id\": 0, \"start", "\"id\": 1e10, \"start")},
        {"frame key out of range",
         replaced(base, "\"20\": { \"root\"", "\"99999999999\": { \"root\"")},
        {"too many frames", replaced(base, "\"20\": { \"root\"", "\"100000\": { \"root\"")},
        {"too many cache entries",
         replaced(
             replaced(base, "\"20\": { \"root\": {", "\"99999\": { " + manyRoots + "\"root\": {"),
             "\"0\": { \"root\": {", "\"0\": { " + manyRoots + "\"root\": {")},
        {"too many displacement pairs",
         replaced(replaced(base, "\"20\": { \"root\"", "\"99999\": { \"root\""),
                  "[0, 0, 2, 0, 0, 0, 0, 0]", "[" + zeros + "0, 0]")},
        {"missing uv_swaps", replaced(base, "\"uv_swaps\"", "\"uv_swapz\"")},
        {"missing flag", replaced(base, "\"use_post_displacements\": false }", "\"x\": false }")},
        {"meshes not an object", replaced(base, "\"meshes\": {", "\"meshes\": 5, \"m\": {")},
        {"opacities not an object",
         replaced(base, "\"mesh_opacities\": {", "\"mesh_opacities\": [], \"o\": {")},
        {"anchor without clip",
         replaced(base, "\"anim_clip_name\": \"slide\" },", "\"clip\": \"slide\" },")},
        {"packet without tag", replaced(base, "\"tag\": 3", "\"tog\": 3")},
        {"missing skeleton", replaced(base, "\"skeleton\"", "\"skeletons\"")},
    };
    // Each case must fail, and the line returned through the out parameter must equal exactly what
    // went to stderr, without its newline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        TarviqueJSONDocument document;
        testing::internal::CaptureStderr();
        std::string line;
        EXPECT_FALSE(LoadTarviqueJSONText(c.second.data(), c.second.size(), document, &line));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, line + "\n");
        // Only text that does not parse gets the parsing message. "[1]" parses, so it gets the
        // invalid-data prefix like every other case.
        const bool parseError = c.first == "parse error";
        EXPECT_EQ(
            printed.rfind(parseError ? "LoadTarviqueJSONData() - Error parsing JSON!\n"
                                     : "LoadTarviqueJSONData() - ERROR! Invalid animation data: ",
                          0),
            0u)
            << printed;
    }
}

TEST(AnimationLoader, AcceptsTheLimitsAndSkipsUnknownNames) {
    const std::string base = fixtureText();
    // Frame key 99999 loads where 100000 fails. An unknown bone name inside a frame, a wrong-kind
    // entry beside the mesh opacities, and a "-x" bone key are all skipped rather than rejected.
    for (const std::string& text :
         {replaced(base, "\"20\": { \"root\"", "\"99999\": { \"root\""),
          replaced(base, "\"20\": { \"root\"", "\"20\": { \"nobody\": 5, \"root\""),
          replaced(base, "\"body\": { \"opacity\": 50 }",
                   "\"elsewhere\": [], \"body\": { \"opacity\": 50 }"),
          replaced(base, "\"slide\": {\n      \"bones\": {",
                   "\"slide\": {\n      \"bones\": {\"-x\": {},")}) {
        TarviqueJSONDocument document;
        EXPECT_TRUE(loadText(text, document));
    }
}

TEST(AnimationLoader, ReadsFilesAndFailsOnMissingOnes) {
    TempFolder folder;
    const std::string path = folder.file("anim.json");
    {
        std::ofstream out(path, std::ios::binary);
        out << fixtureText();
    }
    TarviqueJSONDocument document;
    EXPECT_TRUE(LoadTarviqueJSONData(path, document));
    EXPECT_TRUE(isJSONObject(document.root));
    // release empties the document: the root becomes JSONNull and no zones remain.
    document.release();
    EXPECT_EQ(document.root, JSONNull);
    EXPECT_EQ(document.zones.zoneCount(), 0u);
    testing::internal::CaptureStderr();
    // A missing file is reported with the same message as unparsable JSON.
    EXPECT_FALSE(LoadTarviqueJSONData(folder.file("missing.json"), document));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "LoadTarviqueJSONData() - Error parsing JSON!\n");
}

TEST(AnimationLoader, ManyBonesFailAndDeepChainsLoad) {
    // Builds a chain b0 → b1 → … with one point, one uv pair and a single 0,0,0 triangle. Only b0
    // weighs 1, every other bone 0, and clip c keys b9999 at frame 0.
    auto skeletonText = [](int bones) {
        std::string skeleton;
        std::string weights;
        for (int i = 0; i < bones; ++i) {
            const std::string name = "b" + std::to_string(i);
            skeleton += (i ? "," : "") + std::string("\"") + name +
                        "\": {\"id\": " + std::to_string(i) +
                        ", \"restParentMat\": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1], "
                        "\"localRestStartPt\": [0, 0], \"localRestEndPt\": [1, 0], "
                        "\"children\": [" +
                        (i + 1 < bones ? std::to_string(i + 1) : "") + "]}";
            weights += (i ? "," : "") + std::string("\"") + name + "\": [" + (i ? "0" : "1") + "]";
        }
        return "{\"mesh\": {\"points\": [0, 0], \"uvs\": [0, 0], \"indices\": [0, 0, 0], "
               "\"regions\": {\"r\": {\"id\": 0, \"start_pt_index\": 0, \"end_pt_index\": 0, "
               "\"start_index\": 0, \"end_index\": 2, \"weights\": {" +
               weights +
               "}}}},"
               "\"skeleton\": {" +
               skeleton +
               "}, \"animation\": {\"c\": {\"bones\": {\"0\": "
               "{\"b9999\": {\"start_pt\": [0, 0], \"end_pt\": [0, 1]}}}, \"meshes\": {}, "
               "\"uv_swaps\": {}}}}";
    };
    TarviqueJSONDocument document;
    // 10001 bones fail while 10000 load, which puts the limit at 10000 bones.
    EXPECT_FALSE(loadText(skeletonText(10001), document));
    // A chain 10,000 bones deep is built, posed and freed without deep recursion.
    LoadedAnimation chain(skeletonText(10000));
    ASSERT_TRUE(chain.tarvique);
    EXPECT_EQ(chain.tarvique->composition->getBonesMap().size(), 10000u);
    chain.poseAt(0);
    // The single point is weighted wholly to b0, which frame 0 does not move, so it stays at x 0.
    EXPECT_FLOAT_EQ(chain.point(0)[0], 0.0f);
}
