/*
 * Checks the shape and ranges of a parsed document before it is read, stopping at the first
 * problem with a message that names the place, such as a bone or a clip frame. AnimationValidator
 * runs its section checks in a fixed order because each relies on what earlier ones recorded. The
 * mesh check keeps the regions object and the point counts, the skeleton check keeps the bone
 * names, and the regions check keeps the region names that the clip checks look up.
 * DocumentChecker holds the shared error string and the reusable member, array and integer checks.
 * The clip checks also total how large the per-frame caches would grow and fail past
 * MaxCacheEntries or MaxDisplacementPairs.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "animation/animation_format.h"
#include "animation/tarvique_document.h"

namespace TarviqueModule {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Checks one document; every check names the place it failed at in error.
class DocumentChecker {
public:
    explicit DocumentChecker(std::string& error) : error_(error) {}

    // Only the first failure is kept, so an outer fail after an inner one cannot overwrite the
    // more specific message. It always returns false so callers can write return fail(...).
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = what;
        return false;
    }

    bool member(JSONValue object, const char* key, const std::string& where, JSONValue& out) {
        const JSONMemberNode* m = FindJSONMember(object, key);
        if (!m) return fail(where + ": missing " + quoted(key));
        out = m->value;
        return true;
    }

    bool object(JSONValue object, const char* key, const std::string& where, JSONValue& out) {
        if (!member(object, key, where, out)) return false;
        if (!isJSONObject(out)) return fail(where + ": " + quoted(key) + " is not an object");
        return true;
    }

    // An array whose first check elements (all when check is 0) are numbers, at least minimum.
    bool numbers(JSONValue object, const char* key, const std::string& where, std::size_t minimum,
                 std::size_t check, JSONValue& out) {
        if (!member(object, key, where, out)) return false;
        if (!isJSONArray(out)) return fail(where + ": " + quoted(key) + " is not an array");
        // count stops at check when check is set, so with check 2 the array [1, 2, "x"] passes and
        // [1] fails the minimum. When check is 0, every element is type-checked and the full
        // length is counted.
        std::size_t count = 0;
        for (const JSONElementNode* e = getJSONElements(out); e && (check == 0 || count < check);
             e = e->next, ++count)
            if (!isJSONNumber(e->value))
                return fail(where + ": " + quoted(key) + " holds a non-number");
        if (check == 0) count = countJSONElements(out);
        if (count < minimum)
            return fail(where + ": " + quoted(key) + " has fewer than " + std::to_string(minimum) +
                        " numbers");
        return true;
    }

    // The strict bounds admit every double that truncates into the int range, such as
    // 2147483647.9. NaN is rejected because both comparisons are false for it.
    static bool fitsInt(double d) { return d > -2147483649.0 && d < 2147483648.0; }

    bool integer(JSONValue object, const char* key, const std::string& where, int& out) {
        JSONValue v;
        if (!member(object, key, where, v)) return false;
        if (!isJSONNumber(v)) return fail(where + ": " + quoted(key) + " is not a number");
        if (!fitsInt(getJSONNumber(v)))
            return fail(where + ": " + quoted(key) + " is out of range");
        out = toInt(getJSONNumber(v));
        return true;
    }

    bool integers(JSONValue object, const char* key, const std::string& where, JSONValue& out) {
        if (!numbers(object, key, where, 0, 0, out)) return false;
        // Ranges are checked per element only after numbers has proved every element a number.
        for (const JSONElementNode* e = getJSONElements(out); e; e = e->next)
            if (!fitsInt(getJSONNumber(e->value)))
                return fail(where + ": " + quoted(key) + " holds a number out of range");
        return true;
    }

    bool frameKey(const JSONMemberNode* frame, const std::string& where, int& out) {
        bool ok = false;
        // Any key parses and only overflow fails, so a key "x" is accepted as frame 0.
        out = parseFrameKey(frame->key, &ok);
        if (!ok) return fail(where + ": frame key " + quoted(frame->key) + " is out of range");
        if (!isJSONObject(frame->value))
            return fail(where + ": frame " + quoted(frame->key) + " is not an object");
        return true;
    }

private:
    std::string& error_;
};

// Frames, entries and displacement pairs that one clip's caches will hold.
struct ClipSize {
    // A clip with no bone frames still counts as one frame.
    std::uint64_t frames = 1;
    std::uint64_t entriesPerFrame = 0;
    std::uint64_t pairsPerFrame = 0;
};

// An entry costs one, plus its name's bytes when they do not fit in the string itself.
std::uint64_t entryCost(const char* name) {
    const std::size_t length = std::strlen(name);
    // Names up to 15 bytes cost 1, and longer ones cost 2 + length / 64: length 16 costs 1 + 80/64
    // = 2, and length 100 costs 1 + 164/64 = 3.
    return 1 + (length > 15 ? (length + 64) / 64 : 0);
}

class AnimationValidator {
public:
    AnimationValidator(JSONValue root, std::string& error) : root_(root), check_(error) {}

    bool run() {
        if (!isJSONObject(root_)) return check_.fail("the root is not an object");
        // && stops at the first failing check. The order matters because later checks read state
        // that earlier ones set.
        return checkMesh() && checkSkeleton() && checkRegions() && checkClips() &&
               checkUVSwapItems() && checkAnchorPoints();
    }

private:
    // A missing optional section yields JSONNull and success. A section that is present must be an
    // object, whether it is required or not.
    bool section(const char* name, JSONValue& out, bool required) {
        const JSONMemberNode* m = findSection(root_, name);
        if (!m) {
            if (required) return check_.fail("missing " + quoted(name));
            out = JSONNull;
            return true;
        }
        out = m->value;
        if (!isJSONObject(out)) return check_.fail(quoted(name) + " is not an object");
        return true;
    }

    bool checkMesh() {
        if (!section("mesh", mesh_, true)) return false;
        JSONValue points, indices, uvs;
        if (!check_.numbers(mesh_, "points", "mesh", 0, 0, points) ||
            !check_.integers(mesh_, "indices", "mesh", indices) ||
            !check_.numbers(mesh_, "uvs", "mesh", 0, 0, uvs) ||
            !check_.object(mesh_, "regions", "mesh", regions_))
            return false;
        // Points and uvs hold x, y pairs, and the division drops an odd trailing number, so 7
        // numbers give 3 pairs.
        restPairs_ = static_cast<std::int64_t>(countJSONElements(points) / 2);
        pointCount_ = static_cast<std::int64_t>(countJSONElements(uvs) / 2);
        for (const JSONElementNode* e = getJSONElements(indices); e; e = e->next) {
            const int index = toInt(getJSONNumber(e->value));
            // Each index must name a uv pair: with 4 pairs, 0 to 3 are accepted and 4 fails.
            if (index < 0 || index >= pointCount_)
                return check_.fail("mesh: index " + std::to_string(index) +
                                   " is outside the points");
        }
        return true;
    }

    bool checkSkeleton() {
        JSONValue skeleton;
        if (!section("skeleton", skeleton, true)) return false;
        std::size_t count = 0;
        for (const JSONMemberNode* m = getJSONMembers(skeleton); m; m = m->next) {
            // The count fails on the 10001st member, before that member is examined.
            if (++count > MaxBones) return check_.fail("more than 10000 bones");
            const std::string where = "bone " + quoted(m->key);
            if (!isJSONObject(m->value)) return check_.fail(where + " is not an object");
            int id;
            JSONValue matrix, start, end, children;
            if (!check_.integer(m->value, "id", where, id) ||
                !check_.numbers(m->value, "restParentMat", where, 16, 16, matrix) ||
                !check_.numbers(m->value, "localRestStartPt", where, 2, 2, start) ||
                !check_.numbers(m->value, "localRestEndPt", where, 2, 2, end) ||
                !check_.integers(m->value, "children", where, children))
                return false;
            // Both vectors are read only after their first two elements were proved numbers. A
            // bone whose start equals its end fails.
            if (readVec2(m->value, "localRestStartPt") == readVec2(m->value, "localRestEndPt"))
                return check_.fail(where + ": its rest start and end points coincide");
            // boneNames_ is a set, so members that repeat a key add one name.
            boneNames_.insert(m->key);
        }
        SkeletonPlan plan;
        std::string error;
        // planSkeleton's own message goes through fail so that the first-error rule still holds.
        if (!planSkeleton(skeleton, plan, error)) return check_.fail(error);
        return true;
    }

    bool checkRegions() {
        for (const JSONMemberNode* m = getJSONMembers(regions_); m; m = m->next) {
            const std::string where = "region " + quoted(m->key);
            if (!isJSONObject(m->value)) return check_.fail(where + " is not an object");
            int id, first, last, firstIndex, lastIndex;
            JSONValue weights;
            if (!check_.integer(m->value, "id", where, id) ||
                !check_.integer(m->value, "start_pt_index", where, first) ||
                !check_.integer(m->value, "end_pt_index", where, last) ||
                !check_.integer(m->value, "start_index", where, firstIndex) ||
                !check_.integer(m->value, "end_index", where, lastIndex) ||
                !check_.object(m->value, "weights", where, weights))
                return false;
            // The range must lie inside both the rest points and the uvs: with 5 point pairs and 4
            // uv pairs, last may be at most 3.
            if (first < 0 || first > last || last >= std::min(restPairs_, pointCount_))
                return check_.fail(where + ": its point range is outside the points and uvs");
            // The range is inclusive: first 2 and last 5 give 4 points, so each bone's weights
            // need exactly 4 numbers.
            const std::size_t regionPoints = static_cast<std::size_t>(last - first + 1);
            std::unordered_set<std::string> weighted;
            for (const JSONMemberNode* w = getJSONMembers(weights); w; w = w->next) {
                // Weights under names that are not bones are skipped without checks.
                if (!boneNames_.count(w->key)) continue;
                const std::string place = where + " weights";
                // Every member of the name is checked: the last one is the one kept.
                if (!isJSONArray(w->value)) return check_.fail(place + ": not an array");
                std::size_t n = 0;
                for (const JSONElementNode* e = getJSONElements(w->value); e; e = e->next, ++n)
                    if (!isJSONNumber(e->value))
                        return check_.fail(place + ": " + quoted(w->key) + " holds a non-number");
                if (n != regionPoints)
                    return check_.fail(place + ": " + quoted(w->key) +
                                       " does not hold one weight per point");
                weighted.insert(w->key);
            }
            // weighted only ever holds bone names, so equal sizes mean every bone has at least one
            // weights member.
            if (weighted.size() != boneNames_.size())
                return check_.fail(where + ": a bone has no weights");
            regionNames_.insert(m->key);
        }
        return true;
    }

    bool checkClips() {
        JSONValue animation;
        if (!section("animation", animation, true)) return false;
        // Totals run across all clips in 64 bits and are compared after each clip. For example, a
        // clip of 10 frames with 30 entries per frame adds 300.
        std::uint64_t entries = 0;
        std::uint64_t pairs = 0;
        for (const JSONMemberNode* clip = getJSONMembers(animation); clip; clip = clip->next) {
            ClipSize size;
            if (!checkClip(clip, size)) return false;
            entries += size.frames * size.entriesPerFrame;
            pairs += size.frames * size.pairsPerFrame;
            if (entries > MaxCacheEntries)
                return check_.fail("the clips' frame caches would exceed 20000000 entries");
            if (pairs > MaxDisplacementPairs)
                return check_.fail("the clips' displacements would exceed 50000000 pairs");
        }
        return true;
    }

    bool checkClip(const JSONMemberNode* clip, ClipSize& size) {
        const std::string where = "clip " + quoted(clip->key);
        if (!isJSONObject(clip->value)) return check_.fail(where + " is not an object");
        JSONValue bones, meshes, uvSwaps, opacities = JSONNull;
        if (!check_.object(clip->value, "bones", where, bones) ||
            !check_.object(clip->value, "meshes", where, meshes) ||
            !check_.object(clip->value, "uv_swaps", where, uvSwaps))
            return false;
        // mesh_opacities is optional, but when present it must be an object.
        if (FindJSONMember(clip->value, "mesh_opacities") &&
            !check_.object(clip->value, "mesh_opacities", where, opacities))
            return false;

        // start and end track the lowest and highest bone frame keys; with no bone frames both
        // stay 0, which gives one frame.
        std::int64_t start = 0, end = 0;
        bool first = true;
        std::uint64_t widest = 0;
        for (const JSONMemberNode* frame = getJSONMembers(bones); frame; frame = frame->next) {
            int key;
            if (!check_.frameKey(frame, where + " bones", key)) return false;
            start = first ? key : std::min<std::int64_t>(start, key);
            end = first ? key : std::max<std::int64_t>(end, key);
            first = false;
            std::uint64_t cost = 0;
            for (const JSONMemberNode* e = getJSONMembers(frame->value); e; e = e->next) {
                // Entries under names outside the skeleton are skipped and cost nothing.
                if (!boneNames_.count(e->key)) continue;
                const std::string place =
                    where + " frame " + quoted(frame->key) + " bone " + quoted(e->key);
                if (!isJSONObject(e->value)) return check_.fail(place + " is not an object");
                JSONValue v;
                if (!check_.numbers(e->value, "start_pt", place, 2, 2, v) ||
                    !check_.numbers(e->value, "end_pt", place, 2, 2, v))
                    return false;
                cost += entryCost(e->key);
            }
            // The widest frame, not the sum over frames, sets the bones' entries per frame.
            widest = std::max(widest, cost);
        }
        // The 64-bit span stays exact even for keys INT_MIN and INT_MAX, which give 4294967296
        // frames and fail here.
        if (end - start + 1 > MaxClipFrames)
            return check_.fail(where + ": more than 100000 frames");
        size.frames = static_cast<std::uint64_t>(end - start + 1);
        size.entriesPerFrame = widest;

        // Each region section adds its widest frame to the entries per frame. Only meshes can add
        // displacement pairs; the other two sections pass noPairs, so their pair counts are
        // discarded.
        if (!checkRegionFrames(
                meshes, where + " meshes", size.entriesPerFrame, size.pairsPerFrame,
                [&](JSONValue entry, const std::string& place, std::uint64_t& pairs) {
                    return checkDisplacements(entry, place, pairs);
                }))
            return false;
        std::uint64_t noPairs = 0;
        if (!checkRegionFrames(uvSwaps, where + " uv_swaps", size.entriesPerFrame, noPairs,
                               [&](JSONValue entry, const std::string& place, std::uint64_t&) {
                                   return checkUVWarp(entry, place);
                               }))
            return false;
        if (opacities != JSONNull &&
            !checkRegionFrames(opacities, where + " mesh_opacities", size.entriesPerFrame, noPairs,
                               [&](JSONValue entry, const std::string& place, std::uint64_t&) {
                                   JSONValue v;
                                   if (!check_.member(entry, "opacity", place, v)) return false;
                                   if (!isJSONNumber(v))
                                       return check_.fail(place + ": \"opacity\" is not a number");
                                   return true;
                               }))
            return false;
        return true;
    }

    // Walks the frames of a region section; entries adds the widest frame's cost, pairs is the
    // most displacement pairs one frame holds.
    template <typename CheckEntry>
    bool checkRegionFrames(JSONValue section, const std::string& where, std::uint64_t& entries,
                           std::uint64_t& pairs, CheckEntry checkEntry) {
        std::uint64_t widest = 0;
        for (const JSONMemberNode* frame = getJSONMembers(section); frame; frame = frame->next) {
            int key;
            // Frame keys here are checked for range and shape only; they do not change the clip's
            // frame count.
            if (!check_.frameKey(frame, where, key)) return false;
            std::uint64_t cost = 0;
            std::uint64_t framePairs = 0;
            for (const JSONMemberNode* e = getJSONMembers(frame->value); e; e = e->next) {
                if (!regionNames_.count(e->key)) continue;
                const std::string place =
                    where + " frame " + quoted(frame->key) + " region " + quoted(e->key);
                if (!isJSONObject(e->value)) return check_.fail(place + " is not an object");
                // checkEntry adds this entry's pairs into framePairs, so pairs are summed within a
                // frame and the maximum is taken across frames.
                if (!checkEntry(e->value, place, framePairs)) return false;
                cost += entryCost(e->key);
            }
            widest = std::max(widest, cost);
            pairs = std::max(pairs, framePairs);
        }
        entries += widest;
        return true;
    }

    bool checkDisplacements(JSONValue entry, const std::string& place, std::uint64_t& pairs) {
        JSONValue v;
        // Both flags must be present, whatever their type; only a flag that is JSON true makes its
        // array required.
        if (!check_.member(entry, "use_local_displacements", place, v) ||
            !check_.member(entry, "use_post_displacements", place, v))
            return false;
        for (const char* key : {"local_displacements", "post_displacements"}) {
            // The two keys differ in their first letter, which picks the matching flag.
            const char* flag = key[0] == 'l' ? "use_local_displacements" : "use_post_displacements";
            if (!readFlag(entry, flag)) continue;
            if (!check_.numbers(entry, key, place, 0, 0, v)) return false;
            // Each pair is two numbers, so an odd last number is not counted.
            pairs += countJSONElements(v) / 2;
        }
        return true;
    }

    bool checkUVWarp(JSONValue entry, const std::string& place) {
        JSONValue v;
        if (!check_.member(entry, "enabled", place, v)) return false;
        // When enabled is false or any other value that is not JSON true, no offsets or scale are
        // needed.
        if (!isJSONTrue(v)) return true;
        return check_.numbers(entry, "local_offset", place, 2, 2, v) &&
               check_.numbers(entry, "global_offset", place, 2, 2, v) &&
               check_.numbers(entry, "scale", place, 2, 2, v);
    }

    // Elements of an array, or members of an object walked the same way.
    template <typename Fn>
    static bool forEachItem(JSONValue container, Fn fn) {
        // Callers have already required an array or an object. The first item that fails stops the
        // walk.
        if (isJSONArray(container)) {
            for (const JSONElementNode* e = getJSONElements(container); e; e = e->next)
                if (!fn(e->value)) return false;
        } else {
            for (const JSONMemberNode* m = getJSONMembers(container); m; m = m->next)
                if (!fn(m->value)) return false;
        }
        return true;
    }

    bool checkUVSwapItems() {
        JSONValue items;
        if (!section("uv_swap_items", items, false)) return false;
        for (const JSONMemberNode* m = getJSONMembers(items); m; m = m->next) {
            const std::string where = "uv_swap_items " + quoted(m->key);
            // An item may be an array or an object of packets, and forEachItem walks both.
            if (!isJSONArray(m->value) && !isJSONObject(m->value))
                return check_.fail(where + " is not an array");
            if (!forEachItem(m->value, [&](JSONValue packet) {
                    JSONValue v;
                    int tag;
                    if (!isJSONObject(packet)) return check_.fail(where + ": not an object");
                    return check_.numbers(packet, "local_offset", where, 2, 2, v) &&
                           check_.numbers(packet, "global_offset", where, 2, 2, v) &&
                           check_.numbers(packet, "scale", where, 2, 2, v) &&
                           check_.integer(packet, "tag", where, tag);
                }))
                return false;
        }
        return true;
    }

    bool checkAnchorPoints() {
        JSONValue items;
        if (!section("anchor_points_items", items, false)) return false;
        // section has already accepted the missing optional section; returning here avoids looking
        // inside the null.
        if (items == JSONNull) return true;
        const std::string where = "anchor_points_items";
        JSONValue anchors;
        if (!check_.member(items, "AnchorPoints", where, anchors)) return false;
        if (!isJSONArray(anchors) && !isJSONObject(anchors))
            return check_.fail(where + ": \"AnchorPoints\" is not an array");
        return forEachItem(anchors, [&](JSONValue anchor) {
            JSONValue v;
            if (!isJSONObject(anchor)) return check_.fail(where + ": not an object");
            // v is reused: after the point check it holds "anim_clip_name" for the string test.
            if (!check_.numbers(anchor, "point", where, 2, 2, v) ||
                !check_.member(anchor, "anim_clip_name", where, v))
                return false;
            if (!isJSONString(v))
                return check_.fail(where + ": \"anim_clip_name\" is not a string");
            return true;
        });
    }

    JSONValue root_;
    DocumentChecker check_;
    // Both are set by checkMesh, and checkRegions walks regions_.
    JSONValue mesh_ = JSONNull;
    JSONValue regions_ = JSONNull;
    // Rest point pairs and uv pairs, each the element count divided by two, rounded down.
    std::int64_t restPairs_ = 0;
    std::int64_t pointCount_ = 0;
    // These names are filled by checkSkeleton and checkRegions. Entries under other names in
    // weights and clip frames are skipped.
    std::unordered_set<std::string> boneNames_;
    std::unordered_set<std::string> regionNames_;
};

}  // namespace

bool validateTarviqueDocument(JSONValue root, std::string& error) {
    // Clearing error matters because fail only writes into an empty string.
    error.clear();
    AnimationValidator validator(root, error);
    return validator.run();
}

}  // namespace TarviqueModule
