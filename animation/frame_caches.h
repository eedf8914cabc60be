/*
 * Declares the per-frame cache entries for bones, displacements, uv warps and opacity, plus a
 * manager template. The manager holds one entry list per frame of a clip's range and a validity
 * flag per frame. Four managers add a sampleAtTime that writes into bone or region tables keyed by
 * name, and four Cache functions fill them.
 */
#pragma once

#include <glm/glm.hpp>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "animation/json_reader.h"
#include "animation/mesh_bone.h"
#include "animation/mesh_render_region.h"

namespace TarviqueModule {

class meshBoneCache {
public:
    // A user-declared destructor would otherwise drop the implicit move operations; these
    // defaulted members keep each entry both movable and copyable.
    meshBoneCache() = default;
    virtual ~meshBoneCache() = default;
    meshBoneCache(const meshBoneCache&) = default;
    meshBoneCache(meshBoneCache&&) = default;
    meshBoneCache& operator=(const meshBoneCache&) = default;
    meshBoneCache& operator=(meshBoneCache&&) = default;

    std::string name;
    // Homogeneous points with w 1, so linear blends between two of them keep w at 1.
    glm::vec4 startPt{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 endPt{0.0f, 0.0f, 0.0f, 1.0f};
};

class meshDisplacementCache {
public:
    meshDisplacementCache() = default;
    virtual ~meshDisplacementCache() = default;
    meshDisplacementCache(const meshDisplacementCache&) = default;
    meshDisplacementCache(meshDisplacementCache&&) = default;
    meshDisplacementCache& operator=(const meshDisplacementCache&) = default;
    meshDisplacementCache& operator=(meshDisplacementCache&&) = default;

    std::string name;
    std::vector<glm::vec2> localDisplacements;
    std::vector<glm::vec2> postDisplacements;
};

// A warp that is not enabled is the identity, which leaves the loaded uvs in place.
class meshUVWarpCache {
public:
    meshUVWarpCache() = default;
    virtual ~meshUVWarpCache() = default;
    meshUVWarpCache(const meshUVWarpCache&) = default;
    meshUVWarpCache(meshUVWarpCache&&) = default;
    meshUVWarpCache& operator=(const meshUVWarpCache&) = default;
    meshUVWarpCache& operator=(meshUVWarpCache&&) = default;

    std::string name;
    glm::vec2 localOffset{0.0f, 0.0f};
    glm::vec2 globalOffset{0.0f, 0.0f};
    glm::vec2 scale{1.0f, 1.0f};
    bool enabled = false;
};

class meshOpacityCache {
public:
    meshOpacityCache() = default;
    virtual ~meshOpacityCache() = default;
    meshOpacityCache(const meshOpacityCache&) = default;
    meshOpacityCache(meshOpacityCache&&) = default;
    meshOpacityCache& operator=(const meshOpacityCache&) = default;
    meshOpacityCache& operator=(meshOpacityCache&&) = default;

    std::string name;
    float opacity = 100.0f;
};

// One entry list per frame of a clip's range; the list of frame f is at f minus the start.
template <typename Entry>
class meshCacheManager {
public:
    meshCacheManager() = default;
    virtual ~meshCacheManager() = default;
    // Not copyable; it owns a std::mutex, which cannot be copied either.
    meshCacheManager(const meshCacheManager&) = delete;
    meshCacheManager& operator=(const meshCacheManager&) = delete;

    void resetFrames(int start, int end) {
        startFrame = start;
        endFrame = end;
        frames.clear();
        // Counted in long long so end - start cannot overflow int: start 0 and end 280 give 281
        // lists, and an end before the start gives none.
        const long long count = static_cast<long long>(end) - start + 1;
        frames.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        // Every frame starts invalid, so sampling does nothing until cacheFrames marks the frames.
        validFrames.assign(frames.size(), false);
    }
    // The list index that frame lands on (the nearest end for a frame outside the range).
    std::size_t placeFrame(double frame) const {
        const double index = frame - startFrame;
        // Non-positive and NaN offsets both go to index 0, since NaN fails the comparison.
        if (!(index > 0.0)) return 0;
        const double last = static_cast<double>(frames.size()) - 1.0;
        // Fractions are truncated and large values clamp: with startFrame 10 and 281 lists, frame
        // 15.7 gives 5, frame 9 gives 0 and frame 400 gives 280.
        return static_cast<std::size_t>(index < last ? index : last);
    }
    // The two frames around time and the fraction between them; false when none is valid.
    bool frameIndicesAt(float time, std::size_t& i0, std::size_t& i1, float& fraction) const;

    // Indexed by frame minus startFrame; entries of two frames are paired by position when
    // sampled.
    std::vector<std::vector<Entry>> frames;
    std::vector<bool> validFrames;
    int startFrame = 0;
    int endFrame = 0;
    // Each sampleAtTime holds this while it reads frames.
    std::mutex lock;
};

using BoneTable = std::unordered_map<std::string, meshBone*>;
using RegionTable = std::unordered_map<std::string, meshRenderRegion*>;

// The tables map names to pointers; sampling dereferences the pointer of any name it finds, so
// each must point to a live object.
class meshBoneCacheManager : public meshCacheManager<meshBoneCache> {
public:
    void sampleAtTime(float time, BoneTable& bones);
};

class meshDisplacementCacheManager : public meshCacheManager<meshDisplacementCache> {
public:
    void sampleAtTime(float time, RegionTable& regions);
};

class meshUVWarpCacheManager : public meshCacheManager<meshUVWarpCache> {
public:
    void sampleAtTime(float time, RegionTable& regions);
};

class meshOpacityCacheManager : public meshCacheManager<meshOpacityCache> {
public:
    void sampleAtTime(float time, RegionTable& regions);
};

// Fill a manager from one section of a clip object; entries naming no known bone or region
// are skipped.
void CacheBoneFrames(JSONValue clip, const char* section, int start, int end,
                     meshBoneCacheManager& manager, const std::unordered_set<std::string>& bones);
void CacheDisplacementFrames(JSONValue clip, const char* section, int start, int end,
                             meshDisplacementCacheManager& manager,
                             const std::unordered_set<std::string>& regions);
void CacheUVWarpFrames(JSONValue clip, const char* section, int start, int end,
                       meshUVWarpCacheManager& manager,
                       const std::unordered_set<std::string>& regions);
void CacheOpacityFrames(JSONValue clip, const char* section, int start, int end,
                        meshOpacityCacheManager& manager,
                        const std::unordered_set<std::string>& regions);

}  // namespace TarviqueModule
