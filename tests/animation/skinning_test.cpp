/*
 * Tests skinning of the fixture's six points. Bones turn their posed world points into dual
 * quaternions and delta matrices. Regions blend each point by the weights of the bones above a
 * threshold and apply displacements and UV warps around that blend. Most tests load the fixture
 * with LoadedAnimation, pose a frame with poseAt and read points back with point(i). Two tests
 * build meshBone or meshRenderRegion objects by hand to isolate one step. bonesHook lets a test
 * overwrite bone world points after sampling, before the points are skinned.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation_fixture.h"

using namespace TarviqueModule;

namespace {

// Checks x and y within 1e-4, and requires the third component to be exactly 1.
void expectPoint(const std::array<float, 3>& actual, float x, float y) {
    EXPECT_NEAR(actual[0], x, 1e-4f);
    EXPECT_NEAR(actual[1], y, 1e-4f);
    EXPECT_EQ(actual[2], 1.0f);
}

}  // namespace

TEST(Skinning, RestPoseGivesTheRestPoints) {
    LoadedAnimation a(fixtureText());
    a.poseAt(0);
    for (const auto& entry : a.tarvique->composition->getBonesMap()) {
        const meshDualQuat& q = entry.second->dualQuat;
        for (int i = 0; i < 4; ++i) {
            // At rest each bone's dual quaternion is the identity: real part (0, 0, 0, 1) with w
            // last, and a zero dual part.
            EXPECT_NEAR(q.real[i], i == 3 ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(q.dual[i], 0.0f, 1e-6f);
        }
    }
    const std::vector<float>& rest = a.tarvique->restPoints;
    // Rest points are stored three floats per point.
    for (int i = 0; i < 6; ++i) expectPoint(a.point(i), rest[3 * i], rest[3 * i + 1]);
}

TEST(Skinning, ARigidBoneMovesItsPointsAsItsDeltaMatrix) {
    LoadedAnimation a(fixtureText());
    a.poseAt(10);  // the tip turned 90 degrees about (10, 0)
    expectPoint(a.point(4), 10, 10);
    expectPoint(a.point(5), 0, 10);
    const glm::mat4& delta = a.tarvique->composition->getBonesMap().at("tip")->worldDeltaMatrix;
    // Point 5 rests at (20, 10). Turning its offset (10, 10) from (10, 0) by 90 degrees gives
    // (−10, 10), so it ends at (0, 10), the same as the delta matrix gives.
    const glm::vec4 moved = delta * glm::vec4(20, 10, 0, 1);
    expectPoint(a.point(5), moved.x, moved.y);
    expectPoint(a.point(1), 10, 0);  // weighted by the root alone
}

TEST(Skinning, RotatingTheRootMovesOnlyItsPoints) {
    LoadedAnimation a(fixtureText());
    // Moving the root's end to (0, 10) turns it 90 degrees about the origin. Its points (10, 0)
    // and (10, 10) go to (0, 10) and (−10, 10). The tip's world points are left as sampled, so its
    // points stay put.
    a.manager->bonesHook = [](BoneTable& bones) {
        bones.at("root")->worldEnd = glm::vec4(0, 10, 0, 1);
    };
    a.poseAt(0);
    expectPoint(a.point(1), 0, 10);
    expectPoint(a.point(2), -10, 10);
    expectPoint(a.point(4), 20, 0);
    expectPoint(a.point(5), 20, 10);
}

TEST(Skinning, AlignsSignsWithoutChangingTheMotion) {
    auto root = std::make_unique<meshBone>("root", glm::mat4(1.0f));
    root->setLocalRestStartPoint({0, 0, 0, 1});
    root->setLocalRestEndPoint({1, 0, 0, 1});
    auto child = std::make_unique<meshBone>("child", glm::mat4(1.0f));
    child->setLocalRestStartPoint({0, 0, 0, 1});
    child->setLocalRestEndPoint({1, 0, 0, 1});
    meshBone* c = child.get();
    root->addChild(std::move(child));
    root->buildRestMatrices();
    // The conversion makes the largest component positive: a child turned 200 degrees under a
    // root at rest gets w < 0.
    const float a = 0.0f;
    const float b = glm::radians(200.0f);
    root->worldStart = {0, 0, 0, 1};
    root->worldEnd = {std::cos(a), std::sin(a), 0, 1};
    c->worldStart = {1, 0, 0, 1};
    c->worldEnd = {1 + std::cos(b), std::sin(b), 0, 1};
    root->buildPoseDeltas();
    const meshDualQuat before = c->dualQuat;
    // Precondition: before alignment, the child's real part points against the root's.
    ASSERT_LT(glm::dot(before.real, root->dualQuat.real), 0.0f);
    const glm::vec4 rootReal = root->dualQuat.real;
    // Aligning against the root's own real part leaves the root as it is and flips the child to
    // agree with it.
    root->alignDualQuatSigns(root->dualQuat.real);
    EXPECT_EQ(root->dualQuat.real, rootReal);
    EXPECT_GE(glm::dot(c->dualQuat.real, root->dualQuat.real), 0.0f);
    EXPECT_EQ(c->dualQuat.real, -before.real);
    const glm::vec3 p(3, 4, 0);
    const glm::vec3 p0 = dualQuatTransformPoint(before, p);
    const glm::vec3 p1 = dualQuatTransformPoint(c->dualQuat, p);
    // q and −q describe the same motion, so the flip must not move any point.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p0[i], p1[i], 1e-5f);
    const glm::vec4 expected = c->worldDeltaMatrix * glm::vec4(p, 1);
    EXPECT_NEAR(p1.x, expected.x, 1e-4f);
    EXPECT_NEAR(p1.y, expected.y, 1e-4f);
}

TEST(Skinning, WeightThresholdIsExclusiveAsAFloat) {
    std::vector<float> rest(9, 0.0f);
    std::vector<float> uvs(6, 0.0f);
    std::vector<int> indices = {0, 1, 2};
    meshRenderRegion region(indices.data(), rest.data(), uvs.data(), 0, 2, 0, 2);
    meshBone bone("b", glm::mat4(1.0f));
    region.boneWeights["b"] = {0.05f, std::nextafter(0.05f, 1.0f), 0.04f};
    region.buildBoneWeightLists({{"b", &bone}});
    // pointBoneStarts holds each point's offset into its bone list, plus a final total. Exactly
    // 0.05f is excluded and the next float above it is included, so only point 1 gets the bone.
    EXPECT_EQ(region.pointBoneStarts, (std::vector<int>{0, 0, 1, 1}));

    // 0.05 read from a file is the same float.
    std::string text = replaced(fixtureText(), "\"tip\": [1, 1] }", "\"tip\": [0.05, 0.0500001] }");
    LoadedAnimation a(text);
    const meshRenderRegion& arm = *a.tarvique->composition->getRegionsMap().at("arm");
    // The arm's first point, weighted 0.05, gets no bone, and its second point, weighted
    // 0.0500001, gets one.
    EXPECT_EQ(arm.pointBoneStarts, (std::vector<int>{0, 0, 1}));
}

TEST(Skinning, PointsWithoutABlendKeepTheirRestPosition) {
    std::string text = replaced(fixtureText(), "\"tip\": [1, 1] }", "\"tip\": [0, 1] }");
    LoadedAnimation a(text);
    a.poseAt(10);
    // Point 4's tip weight is zero, so no bone qualifies and it stays at rest while point 5 still
    // turns.
    expectPoint(a.point(4), 20, 0);  // no weight above the threshold
    expectPoint(a.point(5), 0, 10);

    // A posed bone without length keeps its rest direction.
    LoadedAnimation b(fixtureText());
    b.manager->bonesHook = [](BoneTable& bones) {
        bones.at("tip")->worldEnd = bones.at("tip")->worldStart;
    };
    // Here both tip points come out at their rest positions.
    b.poseAt(10);
    expectPoint(b.point(4), 20, 0);
    expectPoint(b.point(5), 20, 10);
}

TEST(Skinning, AppliesDisplacementsAroundTheSkin) {
    LoadedAnimation a(fixtureText());
    a.manager->ActivateClip("slide");
    a.poseAt(10);  // the root moved by (2, 0); local (4, 0) on point 1, post (0, 6) on point 2
    expectPoint(a.point(0), 2, 0);
    // Point 1: rest (10, 0) plus local (4, 0) gives (14, 0), and the root's (2, 0) then gives (16,
    // 0). Point 2: (10, 10) moved by (2, 0) gives (12, 10), and post (0, 6) then gives (12, 16).
    expectPoint(a.point(1), 16, 0);
    expectPoint(a.point(2), 12, 16);
}

TEST(Skinning, WarpsTheUVs) {
    std::vector<float> rest(6, 0.0f);
    std::vector<float> uvs = {0.75f, 0.25f, 0.5f, 1.0f};
    std::vector<int> indices;
    meshRenderRegion region(indices.data(), rest.data(), uvs.data(), 0, 1, 0, 0);
    // With default warp settings the uvs come back unchanged.
    region.applyUVWarp();
    EXPECT_EQ(uvs, (std::vector<float>{0.75f, 0.25f, 0.5f, 1.0f}));
    region.uvWarpScale = {2, 2};
    region.uvWarpLocalOffset = {0.5f, 0.5f};
    region.uvWarpGlobalOffset = {0.5f, 0.5f};
    region.applyUVWarp();
    // Each value becomes (uv − local) × scale + global. For example, (0.75 − 0.5) × 2 + 0.5 = 1.0
    // and (0.25 − 0.5) × 2 + 0.5 = 0.
    EXPECT_EQ(uvs, (std::vector<float>{1.0f, 0.0f, 0.5f, 1.5f}));

    // An entry that is not enabled warps by the identity: the loaded uvs come back.
    const std::string text =
        replaced(fixtureText(), "\"scale\": [2, 2] } }",
                 "\"scale\": [2, 2] } },\n \"10\": { \"arm\": { \"enabled\": false } }");
    LoadedAnimation a(text);
    a.manager->ActivateClip("slide");
    a.poseAt(0);
    // The arm's uvs start at index 8, after the four points that come before it.
    EXPECT_EQ(std::vector<float>(a.tarvique->uvs.begin() + 8, a.tarvique->uvs.end()),
              (std::vector<float>{1.5f, -0.5f, 1.5f, 1.5f}));
    a.poseAt(10);
    EXPECT_EQ(std::vector<float>(a.tarvique->uvs.begin() + 8, a.tarvique->uvs.end()),
              (std::vector<float>{1, 0, 1, 1}));
}
