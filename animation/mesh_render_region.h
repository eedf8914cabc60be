#pragma once

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/mesh_bone.h"

namespace TarviqueModule {

// A bone takes part in skinning a point only above this weight.
constexpr float SkinWeightThreshold = 0.05f;

// A range of the animation's points skinned by the weighted blend of the bones' dual quaternions.
// The point, uv and index arrays belong to the animation and are shared by all regions.
class meshRenderRegion {
public:
    meshRenderRegion(const int* indices, const float* restPoints, float* uvs, int startPoint,
                     int endPoint, int startIndex, int endIndex);
    virtual ~meshRenderRegion();

    int getNumPts() const { return endPoint - startPoint + 1; }

    void buildBoneWeightLists(const std::unordered_map<std::string, meshBone*>& boneTable);
    // Writes the region's points to output, which addresses the region's first render point.
    void skinPoints(float* output);
    void applyUVWarp();

    std::string name;
    int tag = -1;
    int startPoint;
    int endPoint;
    int startIndex;
    int endIndex;
    const int* indices;
    const float* restPoints;
    float* uvs;

    std::vector<glm::vec2> localDisplacements;
    bool useLocalDisplacements = false;
    std::vector<glm::vec2> postDisplacements;
    bool usePostDisplacements = false;
    bool useUVWarp = false;
    glm::vec2 uvWarpLocalOffset{0.0f, 0.0f};
    glm::vec2 uvWarpGlobalOffset{0.0f, 0.0f};
    glm::vec2 uvWarpScale{1.0f, 1.0f};
    std::vector<glm::vec2> restUVs;
    float opacity = 100.0f;

    std::unordered_map<std::string, std::vector<float>> boneWeights;
    std::vector<meshBone*> boneList;
    // Per point, the bones above the threshold: positions in boneList and their weights, the
    // points' lists stored one after another (point k's from pointBoneStarts[k]).
    std::vector<int> pointBoneStarts;
    std::vector<int> pointBones;
    std::vector<float> pointWeights;

private:
    std::vector<meshDualQuat> dualQuatScratch_;
};

}  // namespace TarviqueModule
