#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/mesh_bone.h"
#include "animation/mesh_render_region.h"

namespace TarviqueModule {

// Owns the bone tree and the regions, with tables of both by name.
class meshRenderBoneComposition {
public:
    meshRenderBoneComposition();
    virtual ~meshRenderBoneComposition();
    meshRenderBoneComposition(const meshRenderBoneComposition&) = delete;
    meshRenderBoneComposition& operator=(const meshRenderBoneComposition&) = delete;

    void setRootBone(std::unique_ptr<meshBone> bone) { rootBone_ = std::move(bone); }
    meshBone* getRootBone() const { return rootBone_.get(); }
    void addRegion(std::unique_ptr<meshRenderRegion> region);

    // Every bone of the root's subtree by name; the first in pre-order wins a repeated name.
    void rebuildBoneTable();
    void rebuildRegionTable();

    std::unordered_map<std::string, meshBone*>& getBonesMap() { return boneTable_; }
    std::unordered_map<std::string, meshRenderRegion*>& getRegionsMap() { return regionTable_; }
    const std::vector<std::unique_ptr<meshRenderRegion>>& getRegions() const { return regions_; }

private:
    std::unique_ptr<meshBone> rootBone_;
    std::unordered_map<std::string, meshBone*> boneTable_;
    std::vector<std::unique_ptr<meshRenderRegion>> regions_;
    std::unordered_map<std::string, meshRenderRegion*> regionTable_;
};

}  // namespace TarviqueModule
