/*
 * Builds the runtime model of an animation from a parsed document. The constructor copies the mesh
 * arrays and reads the skeleton into a bone tree. Only for a document that validates, it also
 * reads the regions into a meshRenderBoneComposition. It then fills the name tables and each
 * region's per-point bone lists. The free Read functions each turn one JSON section into objects.
 * Regions keep raw pointers into the Tarvique's index, rest point and uv vectors, so those vectors
 * are filled before any region is made.
 */
#include "animation/tarvique.h"

#include <glm/gtc/type_ptr.hpp>

#include "animation/animation_format.h"

namespace TarviqueModule {

namespace {

// Missing or short arrays give the identity; glm::make_mat4 takes the 16 values column by column.
glm::mat4 readMatrix(JSONValue object, const char* name) {
    const std::vector<float> values = ReadJSONFloatArray(memberValue(object, name));
    glm::mat4 m(1.0f);
    if (values.size() >= 16) m = glm::make_mat4(values.data());
    return m;
}

template <typename Fn>
void forEachItem(JSONValue container, Fn fn) {
    if (isJSONArray(container)) {
        for (const JSONElementNode* e = getJSONElements(container); e; e = e->next) fn(e->value);
    } else {
        for (const JSONMemberNode* m = getJSONMembers(container); m; m = m->next) fn(m->value);
    }
}

}  // namespace

std::unique_ptr<meshBone> ReadSkeleton(const JSONMemberNode* rootMembers, const char* name) {
    // Null when the section is absent or planSkeleton rejects it.
    const JSONMemberNode* skeleton = FindJSONNode(rootMembers, name);
    if (!skeleton) return nullptr;
    SkeletonPlan plan;
    std::string error;
    if (!planSkeleton(skeleton->value, plan, error)) return nullptr;

    // One bone per surviving id; a replaced member never becomes a bone.
    std::map<int, std::unique_ptr<meshBone>> bones;
    std::map<int, meshBone*> byId;
    for (const auto& entry : plan.bones) {
        const JSONValue value = entry.second->value;
        auto bone =
            std::make_unique<meshBone>(entry.second->key, readMatrix(value, "restParentMat"));
        const glm::vec2 start = readVec2(value, "localRestStartPt");
        const glm::vec2 end = readVec2(value, "localRestEndPt");
        bone->setLocalRestStartPoint(glm::vec4(start, 0.0f, 1.0f));
        bone->setLocalRestEndPoint(glm::vec4(end, 0.0f, 1.0f));
        bone->tag = entry.first;
        byId[entry.first] = bone.get();
        bones[entry.first] = std::move(bone);
    }
    // A child is moved into its parent, leaving a null in bones, so an id listed twice is attached
    // only once. Each child's restParentMatrix is taken from its parent's childMatrix.
    for (const auto& entry : plan.children) {
        meshBone* parent = byId[entry.first];
        for (int childId : entry.second) {
            std::unique_ptr<meshBone>& child = bones[childId];
            if (!child) continue;
            child->restParentMatrix = parent->childMatrix;
            parent->addChild(std::move(child));
        }
    }
    // Whatever remains at the root id, with its subtree attached.
    return std::move(bones[plan.rootId]);
}

std::vector<std::unique_ptr<meshRenderRegion>> ReadRegions(JSONValue mesh, const char* name,
                                                           const int* indices,
                                                           const float* restPoints, float* uvs) {
    std::vector<std::unique_ptr<meshRenderRegion>> regions;
    // One region per member of the section, named by the member key. Weights become one float list
    // per bone name, and a repeated bone name keeps the last list.
    for (const JSONMemberNode* m = getJSONMembers(memberValue(mesh, name)); m; m = m->next) {
        auto region = std::make_unique<meshRenderRegion>(
            indices, restPoints, uvs, readInt(m->value, "start_pt_index"),
            readInt(m->value, "end_pt_index"), readInt(m->value, "start_index"),
            readInt(m->value, "end_index"));
        region->name = m->key;
        region->tag = readInt(m->value, "id");
        for (const JSONMemberNode* w = getJSONMembers(memberValue(m->value, "weights")); w;
             w = w->next)
            region->boneWeights[w->key] = ReadJSONFloatArray(w->value);
        regions.push_back(std::move(region));
    }
    return regions;
}

std::map<std::string, std::vector<TarviqueUVSwapPacket>> ReadUVSwapItems(JSONValue items) {
    std::map<std::string, std::vector<TarviqueUVSwapPacket>> packets;
    // Keyed by region name; a repeated name replaces the earlier list.
    for (const JSONMemberNode* m = getJSONMembers(items); m; m = m->next) {
        std::vector<TarviqueUVSwapPacket> list;
        forEachItem(m->value, [&](JSONValue value) {
            TarviqueUVSwapPacket packet;
            packet.localOffset = readVec2(value, "local_offset");
            packet.globalOffset = readVec2(value, "global_offset");
            packet.scale = readVec2(value, "scale");
            packet.tag = readInt(value, "tag");
            list.push_back(packet);
        });
        packets[m->key] = std::move(list);
    }
    return packets;
}

std::map<std::string, glm::vec2> ReadAnchorPoints(JSONValue items) {
    std::map<std::string, glm::vec2> anchors;
    // Items without a string clip name are skipped; a later item for the same clip wins.
    forEachItem(memberValue(items, "AnchorPoints"), [&](JSONValue value) {
        const JSONValue clip = memberValue(value, "anim_clip_name");
        if (isJSONString(clip)) anchors[getJSONString(clip)] = readVec2(value, "point");
    });
    return anchors;
}

Tarvique::Tarvique(const TarviqueJSONDocument& document) {
    const JSONValue root = document.root;
    const JSONMemberNode* meshNode = findSection(root, "mesh");
    const JSONValue mesh = meshNode ? meshNode->value : JSONNull;

    // The file stores 2 floats a point. They are widened to x, y, 0 and any odd trailing float is
    // dropped; e.g. 5 floats give 2 points.
    const std::vector<float> points = ReadJSONFloatArray(memberValue(mesh, "points"));
    pointCount = static_cast<int>(points.size() / 2);
    restPoints.assign(3 * static_cast<std::size_t>(pointCount), 0.0f);
    for (int i = 0; i < pointCount; ++i) {
        restPoints[3 * i] = points[2 * i];
        restPoints[3 * i + 1] = points[2 * i + 1];
    }
    indices = ReadJSONIntArray(memberValue(mesh, "indices"));
    indexCount = static_cast<int>(indices.size());
    uvs = ReadJSONFloatArray(memberValue(mesh, "uvs"));
    // pointCount and the size of renderPoints then follow the uv array, 2 floats a point.
    pointCount = static_cast<int>(uvs.size() / 2);
    renderPoints.assign(3 * static_cast<std::size_t>(pointCount), 0.0f);

    composition = std::make_unique<meshRenderBoneComposition>();
    composition->setRootBone(ReadSkeleton(getJSONMembers(root), "skeleton"));
    // A checked document keeps every region inside both arrays; any other builds no region.
    std::string error;
    const bool checked = validateTarviqueDocument(root, error);
    auto regions = checked
                       ? ReadRegions(mesh, "regions", indices.data(), restPoints.data(), uvs.data())
                       : std::vector<std::unique_ptr<meshRenderRegion>>();
    // Rest matrices are built before the tables and weight lists, and restoreRestPoints runs after
    // them.
    if (meshBone* rootBone = composition->getRootBone()) rootBone->buildRestMatrices();
    for (auto& region : regions) composition->addRegion(std::move(region));
    composition->rebuildBoneTable();
    composition->rebuildRegionTable();
    // Each region's bone positions follow the finished bone table, so this comes after
    // rebuildBoneTable.
    for (const auto& region : composition->getRegions())
        region->buildBoneWeightLists(composition->getBonesMap());
    if (meshBone* rootBone = composition->getRootBone()) rootBone->restoreRestPoints();

    // Clip names in the order of the animation section's members.
    if (const JSONMemberNode* animation = findSection(root, "animation"))
        for (const JSONMemberNode* m = getJSONMembers(animation->value); m; m = m->next)
            clipNames.push_back(m->key);
    if (const JSONMemberNode* items = findSection(root, "uv_swap_items"))
        uvSwapPackets = ReadUVSwapItems(items->value);
    if (const JSONMemberNode* items = findSection(root, "anchor_points_items"))
        anchorPoints = ReadAnchorPoints(items->value);
}

Tarvique::~Tarvique() = default;

std::shared_ptr<Tarvique> makeSharedTarvique(const TarviqueJSONDocument& document) {
    return std::make_shared<Tarvique>(document);
}

}  // namespace TarviqueModule
