/*
 * Skins one region's slice of the shared mesh. The constructor keeps a copy of the region's rest
 * UVs. buildBoneWeightLists turns the per-bone weight arrays into a compact per-point list of
 * bones and weights. skinPoints then blends those bones' dual quaternions for each point, writes
 * the posed points to the caller's buffer and rewarps the UVs when enabled. buildBoneWeightLists
 * must run after the bone table is final and before skinPoints, because skinPoints indexes
 * boneList by the positions stored there.
 */
#include "animation/mesh_render_region.h"

#include <cmath>

namespace TarviqueModule {

meshRenderRegion::meshRenderRegion(const int* indexArray, const float* restPointArray,
                                   float* uvArray, int firstPoint, int lastPoint, int firstIndex,
                                   int lastIndex)
    : startPoint(firstPoint),
      endPoint(lastPoint),
      startIndex(firstIndex),
      endIndex(lastIndex),
      indices(indexArray),
      restPoints(restPointArray),
      uvs(uvArray) {
    // Points startPoint through endPoint inclusive, 2 floats each in the shared uv array; e.g.
    // points 10 to 13 give 4 UVs read from uvs[20] to uvs[27]. A reversed range gives no UVs.
    const int count = getNumPts();
    restUVs.reserve(count > 0 ? count : 0);
    for (int k = 0; k < count; ++k) {
        const float* uv = uvs + 2 * static_cast<std::size_t>(startPoint + k);
        restUVs.emplace_back(uv[0], uv[1]);
    }
}

meshRenderRegion::~meshRenderRegion() = default;

void meshRenderRegion::buildBoneWeightLists(
    const std::unordered_map<std::string, meshBone*>& boneTable) {
    boneList.clear();
    pointBoneStarts.clear();
    pointBones.clear();
    pointWeights.clear();
    dualQuatScratch_.clear();

    // Parallel to boneList: the weights of the bone at the same position, or null when the region
    // has none for that bone. The order follows the table's iteration order, so positions only
    // mean something against this boneList.
    std::vector<const std::vector<float>*> weightLists;
    for (const auto& entry : boneTable) {
        auto found = boneWeights.find(entry.first);
        weightLists.push_back(found != boneWeights.end() ? &found->second : nullptr);
        boneList.push_back(entry.second);
    }
    dualQuatScratch_.resize(boneList.size());

    const int count = getNumPts();
    pointBoneStarts.reserve(count + 1);
    // Weights at or below SkinWeightThreshold are dropped, and a list shorter than the point count
    // counts as absent past its end. E.g. weights 0.9 and 0.04 at point 0 keep only the first
    // bone, so pointBoneStarts begins 0, 1.
    for (int k = 0; k < count; ++k) {
        pointBoneStarts.push_back(static_cast<int>(pointBones.size()));
        for (std::size_t j = 0; j < weightLists.size(); ++j) {
            const std::vector<float>* weights = weightLists[j];
            if (!weights || static_cast<std::size_t>(k) >= weights->size()) continue;
            const float w = (*weights)[k];
            if (w > SkinWeightThreshold) {
                pointBones.push_back(static_cast<int>(j));
                pointWeights.push_back(w);
            }
        }
    }
    // Closing entry, so point k's range is always [pointBoneStarts[k], pointBoneStarts[k + 1]),
    // also for the last point.
    pointBoneStarts.push_back(static_cast<int>(pointBones.size()));
}

void meshRenderRegion::skinPoints(float* output) {
    // Every bone's current dual quaternion is copied once, so the per-point loop reads a flat
    // array by the positions in pointBones.
    for (std::size_t j = 0; j < boneList.size(); ++j) dualQuatScratch_[j] = boneList[j]->dualQuat;

    const int count = getNumPts();
    // Displacements apply only when sized exactly to the region, as RefreshRegionFlags arranges;
    // any other size is ignored rather than read out of range.
    const bool local =
        useLocalDisplacements && localDisplacements.size() == static_cast<std::size_t>(count);
    const bool post =
        usePostDisplacements && postDisplacements.size() == static_cast<std::size_t>(count);
    // Without weight lists built for this point count, every point gets an empty range and keeps
    // its rest position.
    const bool weighted = pointBoneStarts.size() == static_cast<std::size_t>(count) + 1;
    for (int k = 0; k < count; ++k) {
        const float* rest = restPoints + 3 * static_cast<std::size_t>(startPoint + k);
        glm::vec3 p(rest[0], rest[1], rest[2]);
        if (local) {
            p.x += localDisplacements[k].x;
            p.y += localDisplacements[k].y;
        }
        glm::vec4 real(0.0f);
        glm::vec4 dual(0.0f);
        const int first = weighted ? pointBoneStarts[k] : 0;
        const int last = weighted ? pointBoneStarts[k + 1] : 0;
        for (int b = first; b < last; ++b) {
            const meshDualQuat& q = dualQuatScratch_[pointBones[b]];
            real += pointWeights[b] * q.real;
            dual += pointWeights[b] * q.dual;
        }
        // Dividing by the length of the blended real part makes the result a unit dual quaternion;
        // a zero or non-finite length would give a bad divide, hence the test below.
        const float length = glm::length(real);
        // A point without a usable blend keeps its rest position.
        if (first < last && length > 0.0f && std::isfinite(length)) {
            meshDualQuat blend;
            const float inverse = 1.0f / length;
            blend.real = real * inverse;
            blend.dual = dual * inverse;
            p = dualQuatTransformPoint(blend, p);
        }
        float* out = output + 3 * static_cast<std::size_t>(k);
        out[0] = p.x;
        out[1] = p.y;
        // z is always written as 1, whatever the rest point's z.
        out[2] = 1.0f;
        if (post) {
            out[0] += postDisplacements[k].x;
            out[1] += postDisplacements[k].y;
        }
    }
    // Done last so the shared uvs follow the warp parameters in effect for this pose.
    if (useUVWarp) applyUVWarp();
}

void meshRenderRegion::applyUVWarp() {
    for (std::size_t k = 0; k < restUVs.size(); ++k) {
        // E.g. rest (0.5, 0.5), local offset (0.25, 0.25), scale (2, 2) and global offset (0, 0)
        // give (0.5, 0.5).
        const glm::vec2 uv = (restUVs[k] - uvWarpLocalOffset) * uvWarpScale + uvWarpGlobalOffset;
        float* out = uvs + 2 * (static_cast<std::size_t>(startPoint) + k);
        out[0] = uv.x;
        out[1] = uv.y;
    }
}

}  // namespace TarviqueModule
