/*
 * Plays clips on one shared Tarvique. Update advances the active clip's time or the blended clips'
 * times. It then poses the target's renderPoints, either by full skinning in PoseTarvique or from
 * a clip's precomputed points, and finally applies UV swaps and mirroring. RefreshRegionFlags sets
 * the regions' displacement and UV warp flags per clip, and they must match the clip being posed;
 * ActivateClip and the blend loop call it for that reason. Lookups that must succeed go through
 * requireClip, which throws on unknown names.
 */
#include "animation/tarvique_manager.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace TarviqueModule {

TarviqueManager::TarviqueManager(std::shared_ptr<Tarvique> tarvique)
    : target(std::move(tarvique)) {}

TarviqueManager::~TarviqueManager() = default;

void TarviqueManager::AddClip(std::shared_ptr<TarviqueAnimation> clip) {
    if (!clip) return;
    // Adding a clip under an existing name replaces it and resets its run time to the clip's
    // start.
    clipRunTimes[clip->name] = clip->startFrame;
    clips[clip->name] = std::move(clip);
}

std::shared_ptr<TarviqueAnimation> TarviqueManager::FindClip(const std::string& clipName) const {
    auto found = clips.find(clipName);
    return found != clips.end() ? found->second : nullptr;
}

void TarviqueManager::ActivateClip(const std::string& clipName) {
    auto clip = FindClip(clipName);
    // Unknown names leave the current clip and time unchanged.
    if (!clip) return;
    activeClipName = clipName;
    runTime = clip->startFrame;
    RefreshRegionFlags(clipName);
}

TarviqueAnimation& TarviqueManager::requireClip(const std::string& clipName) const {
    auto found = clips.find(clipName);
    if (found == clips.end()) {
        std::cerr << "TarviqueManager::PoseTarvique() - Animation not found: " << clipName
                  << std::endl;
        // The message names PoseTarvique whichever caller failed the lookup.
        throw std::invalid_argument("TarviqueManager::PoseTarvique() - Invalid animation name!");
    }
    return *found->second;
}

void TarviqueManager::poseClip(const std::string& clipName, float* points, float time) {
    TarviqueAnimation& clip = requireClip(clipName);
    // The cached path interpolates stored points and then only samples bones, opacity and UV warp;
    // otherwise the mesh is skinned from scratch.
    if (useCachedPoints && !clip.cachedRenderPoints.empty()) {
        clip.PoseFromFrameCache(time, points, target->pointCount);
        PoseFromPointCache(clipName, time);
    } else {
        PoseTarvique(clipName, points, time);
    }
}

void TarviqueManager::Update(float step) {
    if (!playing || !target) return;
    auto active = FindClip(activeClipName);
    // Without an active clip (a file without clips) there is nothing to pose.
    if (!active && !blending) return;
    if (active) runTime = WrapRunTime(runTime + step * timeScale, activeClipName);

    if (autoBlending) {
        // blendFactor moves toward 1 by autoBlendStep per call and stops there.
        blendFactor = std::min(blendFactor + autoBlendStep, 1.0f);
        std::string previous;
        for (const std::string& name : autoBlendClipNames) {
            // A name repeated back to back is advanced only once per call.
            if (FindClip(name) && name != previous) {
                float& time = clipRunTimes[name];
                time = WrapRunTime(time + step * timeScale, name);
            }
            previous = name;
        }
    }

    std::vector<float>& points = target->renderPoints;
    if (blending) {
        // Each clip is posed into its own buffer with its own region flags, which stay set for the
        // second clip afterwards. E.g. blendFactor 0.25 gives 0.75 of the first plus 0.25 of the
        // second.
        for (int b = 0; b < 2; ++b) {
            blendBuffers[b].resize(points.size());
            RefreshRegionFlags(blendClipNames[b]);
            poseClip(blendClipNames[b], blendBuffers[b].data(), clipRunTimes[blendClipNames[b]]);
        }
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] =
                (1.0f - blendFactor) * blendBuffers[0][i] + blendFactor * blendBuffers[1][i];
    } else {
        poseClip(activeClipName, points.data(), runTime);
    }

    // UV swaps run after posing so they override the warp the clip just sampled.
    ApplyUVSwapItems();
    if (mirror)
        for (std::size_t i = 0; i < points.size(); i += 3) points[i] = -points[i];
}

float TarviqueManager::WrapRunTime(float time, const std::string& clipName) const {
    float start = 0.0f;
    float end = 0.0f;
    // A custom range replaces every clip's own; an unknown clip without one wraps to 0 to 0.
    if (useCustomRange) {
        start = static_cast<float>(customStart);
        end = static_cast<float>(customEnd);
    } else if (auto clip = FindClip(clipName)) {
        start = clip->startFrame;
        end = clip->endFrame;
    }
    // Looping jumps to the other end rather than taking a remainder: with range 0 to 30, time 31
    // becomes 0, or 30 when not looping.
    if (time > end) return loop ? start : end;
    if (time < start) return loop ? end : start;
    return time;
}

void TarviqueManager::PoseTarvique(const std::string& clipName, float* targetPoints, float time) {
    TarviqueAnimation& clip = requireClip(clipName);
    meshRenderBoneComposition& composition = *target->composition;
    BoneTable& bones = composition.getBonesMap();
    RegionTable& regions = composition.getRegionsMap();
    // Bones are sampled, shifted to the anchor and handed to the hook before any region is
    // sampled. The root's pose deltas and quaternion signs are set after all of that and before
    // skinning reads each bone's dualQuat.
    clip.boneCache.sampleAtTime(time, bones);
    ShiftToAnchor(bones, clipName);
    if (bonesHook) bonesHook(bones);
    clip.displacementCache.sampleAtTime(time, regions);
    clip.uvWarpCache.sampleAtTime(time, regions);
    clip.opacityCache.sampleAtTime(time, regions);
    if (meshBone* root = composition.getRootBone()) {
        root->buildPoseDeltas();
        root->alignDualQuatSigns(root->dualQuat.real);
    }
    // Each region writes at its own startPoint offset in the caller's buffer, 3 floats a point.
    for (const auto& region : composition.getRegions())
        region->skinPoints(targetPoints + 3 * static_cast<std::size_t>(region->startPoint));
}

void TarviqueManager::PoseFromPointCache(const std::string& clipName, float time) {
    TarviqueAnimation& clip = requireClip(clipName);
    meshRenderBoneComposition& composition = *target->composition;
    BoneTable& bones = composition.getBonesMap();
    RegionTable& regions = composition.getRegionsMap();
    clip.boneCache.sampleAtTime(time, bones);
    ShiftToAnchor(bones, clipName);
    if (bonesHook) bonesHook(bones);
    // The points come from the cache, so displacements and skinning are skipped; only UV warp is
    // reapplied, for regions that have it enabled.
    clip.opacityCache.sampleAtTime(time, regions);
    clip.uvWarpCache.sampleAtTime(time, regions);
    for (const auto& region : composition.getRegions())
        if (region->useUVWarp) region->applyUVWarp();
}

namespace {

// The entries of a cache's first frame by name; the first entry of a name wins.
template <typename Entry>
std::unordered_map<std::string, const Entry*> firstFrameByName(
    const std::vector<std::vector<Entry>>& frames) {
    std::unordered_map<std::string, const Entry*> entries;
    if (!frames.empty())
        for (const Entry& entry : frames.front()) entries.emplace(entry.name, &entry);
    return entries;
}

template <typename Entry>
const Entry* entryNamed(const std::unordered_map<std::string, const Entry*>& entries,
                        const std::string& name) {
    auto found = entries.find(name);
    return found != entries.end() ? found->second : nullptr;
}

}  // namespace

void TarviqueManager::RefreshRegionFlags(const std::string& clipName) {
    auto clip = FindClip(clipName);
    if (!clip) return;
    // The flags come only from the clip's first cached frame.
    const auto displacements = firstFrameByName(clip->displacementCache.frames);
    const auto warps = firstFrameByName(clip->uvWarpCache.frames);
    for (const auto& region : target->composition->getRegions()) {
        const std::size_t count = static_cast<std::size_t>(region->getNumPts());
        const meshDisplacementCache* displacement = entryNamed(displacements, region->name);
        const meshUVWarpCache* warp = entryNamed(warps, region->name);
        region->useLocalDisplacements = displacement && !displacement->localDisplacements.empty();
        // Displacement vectors are sized to the region's point count so skinPoints' size check
        // accepts them.
        if (region->useLocalDisplacements && region->localDisplacements.size() != count)
            region->localDisplacements.resize(count);
        region->usePostDisplacements = displacement && !displacement->postDisplacements.empty();
        if (region->usePostDisplacements && region->postDisplacements.size() != count)
            region->postDisplacements.resize(count);
        region->useUVWarp = warp && warp->enabled;
        // A region without a warp gets its rest UVs written back, undoing any warp left by another
        // clip.
        if (!region->useUVWarp) {
            for (std::size_t k = 0; k < region->restUVs.size(); ++k) {
                float* uv = region->uvs + 2 * (static_cast<std::size_t>(region->startPoint) + k);
                uv[0] = region->restUVs[k].x;
                uv[1] = region->restUVs[k].y;
            }
        }
    }
}

void TarviqueManager::ShiftToAnchor(BoneTable& bones, const std::string& clipName) {
    if (!target->useAnchorPoints) return;
    glm::vec4 anchor(0.0f);
    auto found = target->anchorPoints.find(clipName);
    // A clip without an anchor point shifts by zero; w stays 0, so only x and y move.
    if (found != target->anchorPoints.end()) anchor = glm::vec4(found->second, 0.0f, 0.0f);
    for (auto& entry : bones) {
        entry.second->worldStart -= anchor;
        entry.second->worldEnd -= anchor;
    }
}

void TarviqueManager::ApplyUVSwapItems() {
    if (target->uvSwapPackets.empty() || target->activeUVSwaps.empty()) return;
    RegionTable& regions = target->composition->getRegionsMap();
    for (const auto& swap : target->activeUVSwaps) {
        auto region = regions.find(swap.first);
        auto packets = target->uvSwapPackets.find(swap.first);
        if (region == regions.end() || packets == target->uvSwapPackets.end()) continue;
        // The first packet whose tag matches the active tag is applied; regions or packet lists
        // that are missing are skipped.
        for (const TarviqueUVSwapPacket& packet : packets->second) {
            if (packet.tag != swap.second) continue;
            region->second->uvWarpLocalOffset = packet.localOffset;
            region->second->uvWarpGlobalOffset = packet.globalOffset;
            region->second->uvWarpScale = packet.scale;
            region->second->applyUVWarp();
            break;
        }
    }
}

}  // namespace TarviqueModule
