/*
 * Tests TarviqueManager, which keeps the active clip, run time, loop and range settings and turns
 * them into posed render points. WrapRunTime maps a time into the clip's range. Update advances
 * runTime by the delta times 30 frames and poses the result. ActivateClip switches clips, resets
 * the run time and refreshes the per-region flags. Further tests cover anchor shifts, unknown clip
 * names, blending two clips, mirroring and UV swaps.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "animation_fixture.h"

using namespace TarviqueModule;

TEST(TarviqueManager, WrapsTheRunTime) {
    LoadedAnimation a(fixtureText());
    TarviqueManager& m = *a.manager;
    struct Case {
        bool loop;
        float time;
        float expected;
    };
    // The slide clip runs from frame 0 to frame 20.
    for (const Case& c : std::vector<Case>{{true, 20.5f, 0},
                                           {false, 20.5f, 20},
                                           {true, -0.5f, 20},
                                           {false, -0.5f, 0},
                                           {true, 20, 20},
                                           {true, 0, 0},
                                           {true, 7.25f, 7.25f}}) {
        m.loop = c.loop;
        EXPECT_EQ(m.WrapRunTime(c.time, "slide"), c.expected) << c.loop << " " << c.time;
    }
    m.useCustomRange = true;
    m.customStart = 2;
    m.customEnd = 4;
    m.loop = true;
    // The custom range replaces the clip's own, so 5, past its end of 4, wraps to its start, 2.
    EXPECT_EQ(m.WrapRunTime(5, "slide"), 2.0f);

    LoadedAnimation b(fixtureText());
    b.manager->ActivateClip("slide");
    b.manager->runTime = 19.5f;
    // 1/30 second is one frame: 19.5 + 1 = 20.5, which wraps to 0.
    b.manager->Update(1.0f / 30.0f);
    EXPECT_EQ(b.manager->runTime, 0.0f);
    b.manager->loop = false;
    b.manager->runTime = 19.5f;
    for (int i = 0; i < 3; ++i) b.manager->Update(1.0f / 30.0f);
    // Without looping, three frames from 19.5 stop at the end.
    EXPECT_EQ(b.manager->runTime, 20.0f);
    b.manager->loop = true;
    b.manager->runTime = 0.5f;
    // A negative step from 0.5 reaches −0.5 and wraps to the end.
    b.manager->Update(-1.0f / 30.0f);
    EXPECT_EQ(b.manager->runTime, 20.0f);
}

TEST(TarviqueManager, PosesTheFrameItIsSetTo) {
    LoadedAnimation a(fixtureText());
    LoadedAnimation b(fixtureText());
    a.poseAt(7);
    b.manager->bonesHook = [](BoneTable&) {};
    b.manager->playing = false;
    b.manager->runTime = 3;
    b.manager->Update(4.0f / 30.0f);  // not playing: nothing happens
    EXPECT_EQ(b.manager->runTime, 3.0f);
    // 18 floats for six points of three. Nothing is posed until an Update runs while playing.
    EXPECT_EQ(b.tarvique->renderPoints, std::vector<float>(18, 0.0f));
    b.manager->playing = true;
    // 4/30 second is four frames: 3 + 4 = 7. The result must match posing frame 7 directly.
    b.manager->Update(4.0f / 30.0f);
    EXPECT_EQ(b.manager->runTime, 7.0f);
    EXPECT_EQ(a.tarvique->renderPoints, b.tarvique->renderPoints);

    LoadedAnimation c(fixtureText());
    c.manager->ActivateClip("slide");
    // 25 is past the slide clip's end of 20, so the time wraps to its start.
    c.poseAt(25);
    EXPECT_EQ(c.manager->runTime, 0.0f);
    EXPECT_FLOAT_EQ(c.point(0)[0], 0.0f);
}

TEST(TarviqueManager, ShiftsToTheClipsAnchor) {
    LoadedAnimation off(fixtureText());
    LoadedAnimation on(fixtureText());
    on.tarvique->useAnchorPoints = true;
    for (const char* clip : {"slide", "bend"}) {
        SCOPED_TRACE(clip);
        off.manager->ActivateClip(clip);
        on.manager->ActivateClip(clip);
        off.poseAt(10);
        on.poseAt(10);
        // With useAnchorPoints, every point of the slide clip is moved by −(5, −2), while the bend
        // clip causes no shift.
        const glm::vec2 shift = std::string(clip) == "slide" ? glm::vec2(5, -2) : glm::vec2(0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(on.point(i)[0], off.point(i)[0] - shift.x, 1e-4f) << i;
            EXPECT_NEAR(on.point(i)[1], off.point(i)[1] - shift.y, 1e-4f) << i;
        }
    }
}

TEST(TarviqueManager, ActivatesClipsAndRefreshesRegionFlags) {
    LoadedAnimation a(fixtureText());
    TarviqueManager& m = *a.manager;
    EXPECT_EQ(m.activeClipName, "bend");
    EXPECT_EQ(m.FindClip("nothing"), nullptr);
    ASSERT_NE(m.FindClip("slide"), nullptr);
    EXPECT_EQ(m.FindClip("slide")->endFrame, 20.0f);
    m.runTime = 4;
    // An unknown name changes neither the active clip nor the run time.
    m.ActivateClip("nothing");
    EXPECT_EQ(m.activeClipName, "bend");
    EXPECT_EQ(m.runTime, 4.0f);

    auto& regions = a.tarvique->composition->getRegionsMap();
    m.ActivateClip("slide");
    // Activating a valid clip resets the run time to 0.
    EXPECT_EQ(m.runTime, 0.0f);
    EXPECT_TRUE(regions.at("body")->useLocalDisplacements);
    EXPECT_TRUE(regions.at("body")->usePostDisplacements);
    // One local displacement per point of the body region.
    EXPECT_EQ(regions.at("body")->localDisplacements.size(), 4u);
    EXPECT_FALSE(regions.at("arm")->useLocalDisplacements);
    EXPECT_TRUE(regions.at("arm")->useUVWarp);
    EXPECT_FALSE(regions.at("body")->useUVWarp);
    a.poseAt(0);
    EXPECT_EQ(std::vector<float>(a.tarvique->uvs.begin() + 8, a.tarvique->uvs.end()),
              (std::vector<float>{1.5f, -0.5f, 1.5f, 1.5f}));
    // The bend clip's first key has the arm's warp off: the loaded uvs come back at once.
    m.ActivateClip("bend");
    EXPECT_FALSE(regions.at("arm")->useUVWarp);
    EXPECT_EQ(std::vector<float>(a.tarvique->uvs.begin() + 8, a.tarvique->uvs.end()),
              (std::vector<float>{1, 0, 1, 1}));
}

TEST(TarviqueManager, UnknownClipNamesThrowAndChangeNothing) {
    LoadedAnimation a(fixtureText());
    a.poseAt(10);
    const std::vector<float> before = a.tarvique->renderPoints;
    testing::internal::CaptureStderr();
    try {
        // The name is checked before anything is written: the message goes to stderr,
        // invalid_argument is thrown, and the render points stay as they were.
        a.manager->PoseTarvique("missing", a.tarvique->renderPoints.data(), 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "TarviqueManager::PoseTarvique() - Invalid animation name!");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TarviqueManager::PoseTarvique() - Animation not found: missing\n");
    EXPECT_EQ(a.tarvique->renderPoints, before);
    EXPECT_THROW(a.manager->PoseFromPointCache("missing", 0), std::invalid_argument);

    // An active clip name that names no clip poses nothing.
    a.manager->activeClipName = "missing";
    a.manager->Update(1.0f);
    EXPECT_EQ(a.tarvique->renderPoints, before);
}

TEST(TarviqueManager, BlendsMirrorsAndSwapsUVs) {
    LoadedAnimation first(fixtureText());
    LoadedAnimation second(fixtureText());
    LoadedAnimation blend(fixtureText());
    first.poseAt(10);
    second.manager->ActivateClip("slide");
    second.poseAt(20);
    TarviqueManager& m = *blend.manager;
    m.blending = true;
    m.blendFactor = 0.25f;
    m.blendClipNames[0] = "bend";
    m.blendClipNames[1] = "slide";
    // Each blended clip is posed at its own run time taken from clipRunTimes. Update(0) poses
    // without advancing.
    m.clipRunTimes["bend"] = 10;
    m.clipRunTimes["slide"] = 20;
    m.Update(0);
    // blendFactor is the weight of the second clip, so each x coordinate is 0.75 × first + 0.25 ×
    // second.
    for (std::size_t i = 0; i < 18; i += 3)
        EXPECT_NEAR(
            blend.tarvique->renderPoints[i],
            0.75f * first.tarvique->renderPoints[i] + 0.25f * second.tarvique->renderPoints[i],
            1e-4f)
            << i;

    first.manager->mirror = true;
    first.poseAt(10);
    // Mirroring negates x: the tip point at 10 becomes −10.
    EXPECT_NEAR(first.point(4)[0], -10.0f, 1e-4f);

    first.tarvique->activeUVSwaps["arm"] = 3;
    first.poseAt(10);
    // With swap 3 set for the arm, the test expects its first u to become 1.25 while uvs[11] keeps
    // its loaded value of 1.
    EXPECT_EQ(first.tarvique->uvs[8], 1.25f);
    EXPECT_EQ(first.tarvique->uvs[11], 1.0f);
}
