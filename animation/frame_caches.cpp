/*
 * Builds per-frame caches of bone points, region displacements, uv warps and opacities from a
 * clip's JSON sections, and samples them onto bones and render regions. Each Cache function resets
 * its manager to the clip's frame range and passes the section to cacheFrames. cacheFrames places
 * the key frames and holds the first and last keys out to the range ends. It interpolates the
 * frames between keys for all but uv warps and marks the frames valid. Each sampleAtTime finds the
 * frames around a time and writes blended or held values into the tables under the manager's lock.
 */
#include "animation/frame_caches.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animation/animation_format.h"

namespace TarviqueModule {

template <typename Entry>
bool meshCacheManager<Entry>::frameIndicesAt(float time, std::size_t& i0, std::size_t& i1,
                                             float& fraction) const {
    if (frames.empty()) return false;
    // Example: time 10.25 gives lo 10, hi 11 and fraction 0.25; a whole time such as 12.0 gives lo
    // = hi = 12 with fraction 0, so both indices name one frame.
    double lo = std::floor(static_cast<double>(time));
    double hi = std::ceil(static_cast<double>(time));
    fraction = static_cast<float>(time - lo);
    // A NaN or infinite time pins both ends to startFrame, which lands on list index 0, with no
    // blend.
    if (!std::isfinite(time)) {
        lo = hi = startFrame;
        fraction = 0.0f;
    }
    // Both ends are clamped into the range, so a time past the last frame samples the last list
    // twice and its fraction has no effect.
    i0 = placeFrame(lo);
    i1 = placeFrame(hi);
    // Both frames must be valid; resetFrames sets every flag to false until cacheFrames has run,
    // so an uncached manager samples nothing.
    return validFrames[i0] && validFrames[i1];
}

// Explicit instantiations for the four entry types are needed because frameIndicesAt is defined
// here, not in the header; without them, calls from other files would not link.
template class meshCacheManager<meshBoneCache>;
template class meshCacheManager<meshDisplacementCache>;
template class meshCacheManager<meshUVWarpCache>;
template class meshCacheManager<meshOpacityCache>;

namespace {

template <typename T>
T blendValues(const T& older, const T& newer, float t) {
    // Linear blend: t 0 gives older, t 1 gives newer, and t 0.25 gives three quarters older plus
    // one quarter newer; vec4 points with w 1 keep w at 1.
    return t * newer + (1.0f - t) * older;
}

std::vector<glm::vec2> readPairs(JSONValue array) {
    std::vector<glm::vec2> pairs;
    const std::vector<float> values = ReadJSONFloatArray(array);
    pairs.reserve(values.size() / 2);
    // Consecutive floats form x, y pairs and a trailing odd value is dropped, so [1, 2, 3, 4, 5]
    // gives (1, 2) and (3, 4).
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        pairs.emplace_back(values[i], values[i + 1]);
    return pairs;
}

std::vector<glm::vec2> mixPairs(const std::vector<glm::vec2>& older,
                                const std::vector<glm::vec2>& newer, float t) {
    std::vector<glm::vec2> pairs;
    // Either side empty yields no pairs; otherwise pairs match by position up to the shorter list,
    // so 6 and 4 displacements give 4.
    if (older.empty() || newer.empty()) return pairs;
    const std::size_t count = std::min(older.size(), newer.size());
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) pairs.push_back(blendValues(older[i], newer[i], t));
    return pairs;
}

// Places every key frame of the section in ascending order. Frames before the first key and
// after the last hold that key's list; with a mix function the frames between two keys are
// interpolated, pairing the two lists by position up to the shorter one.
template <typename Entry, typename Manager, typename BuildEntry, typename MixEntry>
void cacheFrames(JSONValue section, Manager& manager, const std::unordered_set<std::string>& names,
                 BuildEntry buildEntry, MixEntry mixEntry, bool fillGaps) {
    // Members whose key does not parse as a frame number, or whose value is not an object, are
    // skipped.
    std::vector<std::pair<int, JSONValue>> keys;
    for (const JSONMemberNode* frame = getJSONMembers(section); frame; frame = frame->next) {
        bool ok = false;
        const int key = parseFrameKey(frame->key, &ok);
        if (ok && isJSONObject(frame->value)) keys.emplace_back(key, frame->value);
    }
    // The stable sort keeps duplicate frame keys in file order, so the later one overwrites the
    // earlier at the same index.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& frames = manager.frames;
    if (frames.empty()) return;
    std::size_t previous = 0;
    bool first = true;
    for (const auto& key : keys) {
        std::vector<Entry> list;
        for (const JSONMemberNode* m = getJSONMembers(key.second); m; m = m->next) {
            // Entries follow the key frame's member order; gap filling and sampling pair entries
            // of two frames by this position, not by name.
            if (!names.count(m->key) || !isJSONObject(m->value)) continue;
            list.push_back(buildEntry(m->key, m->value));
        }
        // Keys outside the range clamp to the nearest end, so several out-of-range keys can land
        // on the same index.
        const std::size_t index = manager.placeFrame(key.first);
        if (first) {
            // The first key's list is copied back to every earlier frame, so a first key at index
            // 5 fills indices 0 to 4.
            for (std::size_t i = 0; i < index; ++i) frames[i] = list;
        } else if (fillGaps && index > previous + 1) {
            // Example: previous 0 and index 4 give gap 4, and frames 1, 2 and 3 get t 0.25, 0.5
            // and 0.75. Entries past the shorter of the two lists are left out of the filled
            // frames.
            const std::size_t gap = index - previous;
            const std::vector<Entry>& older = frames[previous];
            const std::size_t count = std::min(older.size(), list.size());
            for (std::size_t i = 1; i < gap; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(gap);
                std::vector<Entry> filled;
                filled.reserve(count);
                for (std::size_t j = 0; j < count; ++j)
                    filled.push_back(mixEntry(older[j], list[j], t));
                frames[previous + i] = std::move(filled);
            }
        }
        frames[index] = std::move(list);
        previous = index;
        first = false;
    }
    if (!first)
        for (std::size_t i = previous + 1; i < frames.size(); ++i) frames[i] = frames[previous];
    // Frames are marked valid even when the section held no usable key; those frames then carry
    // empty lists, and sampling them changes nothing.
    manager.validFrames.assign(frames.size(), true);
}

}  // namespace

void CacheBoneFrames(JSONValue clip, const char* section, int start, int end,
                     meshBoneCacheManager& manager, const std::unordered_set<std::string>& bones) {
    manager.resetFrames(start, end);
    cacheFrames<meshBoneCache>(
        memberValue(clip, section), manager, bones,
        [](const char* name, JSONValue value) {
            meshBoneCache entry;
            entry.name = name;
            const glm::vec2 s = readVec2(value, "start_pt");
            const glm::vec2 e = readVec2(value, "end_pt");
            // Bone points become homogeneous vec4 points with z 0 and w 1.
            entry.startPt = glm::vec4(s, 0.0f, 1.0f);
            entry.endPt = glm::vec4(e, 0.0f, 1.0f);
            return entry;
        },
        [](const meshBoneCache& older, const meshBoneCache& newer, float t) {
            meshBoneCache entry;
            entry.name = newer.name;
            entry.startPt = blendValues(older.startPt, newer.startPt, t);
            entry.endPt = blendValues(older.endPt, newer.endPt, t);
            return entry;
        },
        true);
}

void CacheDisplacementFrames(JSONValue clip, const char* section, int start, int end,
                             meshDisplacementCacheManager& manager,
                             const std::unordered_set<std::string>& regions) {
    manager.resetFrames(start, end);
    cacheFrames<meshDisplacementCache>(
        memberValue(clip, section), manager, regions,
        [](const char* name, JSONValue value) {
            meshDisplacementCache entry;
            entry.name = name;
            // Each displacement list is read only when its use flag is set; otherwise it stays
            // empty, and mixPairs then yields an empty list for every interpolated frame beside
            // it.
            if (readFlag(value, "use_local_displacements"))
                entry.localDisplacements = readPairs(memberValue(value, "local_displacements"));
            if (readFlag(value, "use_post_displacements"))
                entry.postDisplacements = readPairs(memberValue(value, "post_displacements"));
            return entry;
        },
        [](const meshDisplacementCache& older, const meshDisplacementCache& newer, float t) {
            meshDisplacementCache entry;
            entry.name = newer.name;
            entry.localDisplacements =
                mixPairs(older.localDisplacements, newer.localDisplacements, t);
            entry.postDisplacements = mixPairs(older.postDisplacements, newer.postDisplacements, t);
            return entry;
        },
        true);
}

void CacheUVWarpFrames(JSONValue clip, const char* section, int start, int end,
                       meshUVWarpCacheManager& manager,
                       const std::unordered_set<std::string>& regions) {
    manager.resetFrames(start, end);
    // Uv warps are not blended: the mix function just returns the newer entry, and with fillGaps
    // false it is never called.
    cacheFrames<meshUVWarpCache>(
        memberValue(clip, section), manager, regions,
        [](const char* name, JSONValue value) {
            meshUVWarpCache entry;
            entry.name = name;
            entry.enabled = readFlag(value, "enabled");
            // Offsets and scale are read only when the entry is enabled; a disabled entry keeps
            // the identity defaults, offsets 0 and scale 1.
            if (entry.enabled) {
                entry.localOffset = readVec2(value, "local_offset");
                entry.globalOffset = readVec2(value, "global_offset");
                entry.scale = readVec2(value, "scale");
            }
            return entry;
        },
        [](const meshUVWarpCache&, const meshUVWarpCache& newer, float) { return newer; }, false);
}

void CacheOpacityFrames(JSONValue clip, const char* section, int start, int end,
                        meshOpacityCacheManager& manager,
                        const std::unordered_set<std::string>& regions) {
    manager.resetFrames(start, end);
    const JSONMemberNode* opacities = FindJSONMember(clip, section);
    // A missing section returns right after resetFrames, so validFrames stays all false and
    // sampleAtTime leaves opacities untouched.
    if (!opacities) return;
    cacheFrames<meshOpacityCache>(
        opacities->value, manager, regions,
        [](const char* name, JSONValue value) {
            meshOpacityCache entry;
            entry.name = name;
            entry.opacity = readFloat(value, "opacity");
            return entry;
        },
        [](const meshOpacityCache& older, const meshOpacityCache& newer, float t) {
            meshOpacityCache entry;
            entry.name = newer.name;
            // Example: older 100, newer 0 and t 0.25 give 75.
            entry.opacity = (1.0f - t) * older.opacity + t * newer.opacity;
            return entry;
        },
        true);
}

void meshBoneCacheManager::sampleAtTime(float time, BoneTable& bones) {
    std::size_t i0, i1;
    float fraction;
    if (!frameIndicesAt(time, i0, i1, fraction)) return;
    std::lock_guard<std::mutex> guard(lock);
    const auto& first = frames[i0];
    const auto& second = frames[i1];
    // Entries are paired by position between the two frames and looked up by the first frame's
    // name; bones missing from the table are skipped.
    const std::size_t count = std::min(first.size(), second.size());
    for (std::size_t j = 0; j < count; ++j) {
        auto found = bones.find(first[j].name);
        if (found == bones.end()) continue;
        found->second->worldStart = blendValues(first[j].startPt, second[j].startPt, fraction);
        found->second->worldEnd = blendValues(first[j].endPt, second[j].endPt, fraction);
    }
}

namespace {

void applyDisplacements(bool use, std::vector<glm::vec2>& target,
                        const std::vector<glm::vec2>& first, const std::vector<glm::vec2>& second,
                        float fraction) {
    if (!use) return;
    // Blends only when the region's list and both cached lists have the same length; any mismatch,
    // such as 12 region displacements against 10 cached, sets all 12 to zero.
    if (target.size() == first.size() && first.size() == second.size()) {
        for (std::size_t k = 0; k < target.size(); ++k)
            target[k] = blendValues(first[k], second[k], fraction);
    } else {
        std::fill(target.begin(), target.end(), glm::vec2(0.0f));
    }
}

}  // namespace

void meshDisplacementCacheManager::sampleAtTime(float time, RegionTable& regions) {
    std::size_t i0, i1;
    float fraction;
    if (!frameIndicesAt(time, i0, i1, fraction)) return;
    std::lock_guard<std::mutex> guard(lock);
    const auto& first = frames[i0];
    const auto& second = frames[i1];
    const std::size_t count = std::min(first.size(), second.size());
    for (std::size_t j = 0; j < count; ++j) {
        auto found = regions.find(first[j].name);
        if (found == regions.end()) continue;
        meshRenderRegion& region = *found->second;
        applyDisplacements(region.useLocalDisplacements, region.localDisplacements,
                           first[j].localDisplacements, second[j].localDisplacements, fraction);
        applyDisplacements(region.usePostDisplacements, region.postDisplacements,
                           first[j].postDisplacements, second[j].postDisplacements, fraction);
    }
}

void meshUVWarpCacheManager::sampleAtTime(float time, RegionTable& regions) {
    std::size_t i0, i1;
    float fraction;
    if (!frameIndicesAt(time, i0, i1, fraction)) return;
    std::lock_guard<std::mutex> guard(lock);
    // Uv warps take frame i0 only and ignore the fraction.
    for (const meshUVWarpCache& entry : frames[i0]) {
        auto found = regions.find(entry.name);
        if (found == regions.end()) continue;
        meshRenderRegion& region = *found->second;
        // A region that uses uv warp also takes a disabled entry, whose defaults reset it to the
        // identity warp.
        if (region.useUVWarp || entry.enabled) {
            region.uvWarpLocalOffset = entry.localOffset;
            region.uvWarpGlobalOffset = entry.globalOffset;
            region.uvWarpScale = entry.scale;
        }
    }
}

void meshOpacityCacheManager::sampleAtTime(float time, RegionTable& regions) {
    std::size_t i0, i1;
    float fraction;
    if (!frameIndicesAt(time, i0, i1, fraction)) return;
    std::lock_guard<std::mutex> guard(lock);
    // Opacity is held at frame i0 with no blend at sample time; any smoothing between keys comes
    // from the per-frame values cacheFrames filled in.
    for (const meshOpacityCache& entry : frames[i0]) {
        auto found = regions.find(entry.name);
        if (found != regions.end()) found->second->opacity = entry.opacity;
    }
}

}  // namespace TarviqueModule
