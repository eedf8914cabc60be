/*
 * Loads one clip from a document. The frame range comes from the keys of the clip's bones section.
 * Bone, displacement, UV warp and opacity caches are all filled over that one range, using the
 * bone and region names the document defines. PoseFromFrameCache instead interpolates between
 * precomputed point frames.
 */
#include "animation/tarvique_animation.h"

#include <algorithm>
#include <cmath>

#include "animation/animation_format.h"

namespace TarviqueModule {

TarviqueAnimation::TarviqueAnimation(const TarviqueJSONDocument& document,
                                     const std::string& clipName)
    : name(clipName) {
    // The document builds its index once and shares it among clips; an unknown clip name loads as
    // a null clip with range 0 to 0.
    const TarviqueDocumentIndex& index = document.getIndex();
    auto clip = index.clips.find(clipName);
    loadClip(clip != index.clips.end() ? clip->second : JSONNull, index);
}

TarviqueAnimation::~TarviqueAnimation() = default;

void TarviqueAnimation::LoadClipData(const std::string& clipName, JSONValue root) {
    const JSONMemberNode* animation = findSection(root, "animation");
    const JSONMemberNode* clip =
        animation ? FindJSONMember(animation->value, clipName.c_str()) : nullptr;
    // Builds its own index from root on each call rather than using a document's cached one.
    TarviqueDocumentIndex index;
    index.boneNames = skeletonBoneNames(root);
    index.regionNames = regionNames(root);
    loadClip(clip ? clip->value : JSONNull, index);
}

void TarviqueAnimation::loadClip(JSONValue clipValue, const TarviqueDocumentIndex& index) {
    int start = 0;
    int end = 0;
    bool first = true;
    // Keys that fail to parse are ignored; with none, the range stays 0 to 0.
    for (const JSONMemberNode* frame = getJSONMembers(memberValue(clipValue, "bones")); frame;
         frame = frame->next) {
        bool ok = false;
        const int key = parseFrameKey(frame->key, &ok);
        if (!ok) continue;
        start = first ? key : std::min(start, key);
        end = first ? key : std::max(end, key);
        first = false;
    }
    // A document that skipped the checks still gets a bounded range.
    if (static_cast<long long>(end) - start + 1 > MaxClipFrames) end = start + MaxClipFrames - 1;
    startFrame = static_cast<float>(start);
    endFrame = static_cast<float>(end);

    CacheBoneFrames(clipValue, "bones", start, end, boneCache, index.boneNames);
    CacheDisplacementFrames(clipValue, "meshes", start, end, displacementCache, index.regionNames);
    CacheUVWarpFrames(clipValue, "uv_swaps", start, end, uvWarpCache, index.regionNames);
    CacheOpacityFrames(clipValue, "mesh_opacities", start, end, opacityCache, index.regionNames);
}

void TarviqueAnimation::PoseFromFrameCache(float time, float* output, int pointCount) {
    const std::size_t count = cachedRenderPoints.size();
    if (count == 0 || pointCount <= 0) return;
    // Cache index of a frame relative to startFrame, clamped to [0, count - 1]; NaN fails the test
    // and maps to 0.
    auto place = [&](double frame) {
        const double index = frame - static_cast<double>(startFrame);
        if (!(index > 0.0)) return std::size_t{0};
        return static_cast<std::size_t>(std::min(index, static_cast<double>(count - 1)));
    };
    // Linear blend between the floor and ceil frames; e.g. startFrame 10 and time 12.25 mix
    // entries 2 and 3 with fraction 0.25. A non-finite time uses the floor entry alone.
    const double lo = std::floor(static_cast<double>(time));
    const double hi = std::ceil(static_cast<double>(time));
    const float fraction = std::isfinite(time) ? static_cast<float>(time - lo) : 0.0f;
    const std::vector<float>& first = cachedRenderPoints[place(lo)];
    const std::vector<float>& second = cachedRenderPoints[place(hi)];
    const std::size_t values = 3 * static_cast<std::size_t>(pointCount);
    // Output is left untouched when either frame holds fewer than 3 floats per point.
    if (first.size() < values || second.size() < values) return;
    for (std::size_t i = 0; i < values; ++i)
        output[i] = (1.0f - fraction) * first[i] + fraction * second[i];
}

}  // namespace TarviqueModule
