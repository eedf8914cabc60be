/*
 * Owns render regions and keeps name lookups for them and for the bones under rootBone_, rebuilt
 * on request.
 */
#include "animation/mesh_render_bone_composition.h"

namespace TarviqueModule {

meshRenderBoneComposition::meshRenderBoneComposition() = default;
meshRenderBoneComposition::~meshRenderBoneComposition() = default;

void meshRenderBoneComposition::addRegion(std::unique_ptr<meshRenderRegion> region) {
    regions_.push_back(std::move(region));
}

void meshRenderBoneComposition::rebuildBoneTable() {
    std::unordered_map<std::string, meshBone*> table;
    if (rootBone_)
        rootBone_->visitSubtree([&](meshBone& bone) { table.emplace(bone.name, &bone); });
    boneTable_ = std::move(table);
}

void meshRenderBoneComposition::rebuildRegionTable() {
    regionTable_.clear();
    // A later region replaces an earlier one of the same name.
    for (const auto& region : regions_) regionTable_[region->name] = region.get();
}

}  // namespace TarviqueModule
