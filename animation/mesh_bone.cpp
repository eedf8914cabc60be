/*
 * Builds each bone's rest frame and turns the current pose into a per-bone delta matrix and dual
 * quaternion. Rest points are set first; buildRestMatrices then runs from the root and passes each
 * bone's childMatrix down as its children's restParentMatrix. buildPoseDeltas compares worldStart
 * and worldEnd against that rest frame, and alignDualQuatSigns makes each quaternion agree in sign
 * with its parent's. Every pass uses visitSubtree, whose parent-before-child order the propagation
 * depends on.
 */
#include "animation/mesh_bone.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace TarviqueModule {

namespace {

glm::mat4 translation(float x, float y) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(x, y, 0.0f, 1.0f);
    return m;
}

// Frame whose x axis is d and y axis is n in the plane; z stays the identity axis.
glm::mat4 basis(const glm::vec4& d, const glm::vec4& n) {
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(d.x, d.y, 0.0f, 0.0f);
    m[1] = glm::vec4(n.x, n.y, 0.0f, 0.0f);
    return m;
}

// Quarter turn counterclockwise in the xy plane: (1,0) becomes (0,1).
glm::vec4 perp(const glm::vec4& d) {
    return glm::vec4(-d.y, d.x, d.z, d.w);
}

// v divided by its length over all four components; fallback when v has no usable length.
glm::vec4 normalizedOr(const glm::vec4& v, const glm::vec4& fallback) {
    const float length = glm::length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
    return v / length;
}

}  // namespace

meshBone::meshBone(const std::string& boneName, const glm::mat4& restParent)
    : name(boneName), restParentMatrix(restParent) {}

meshBone::~meshBone() {
    // Takes the subtree apart level by level so no destructor call nests.
    std::vector<std::unique_ptr<meshBone>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<meshBone> bone = std::move(pending.back());
        pending.pop_back();
        for (auto& child : bone->children_) pending.push_back(std::move(child));
        bone->children_.clear();
    }
}

void meshBone::setLocalRestStartPoint(const glm::vec4& point) {
    localRestStart = point;
    updateLocalRestAxes();
}

void meshBone::setLocalRestEndPoint(const glm::vec4& point) {
    localRestEnd = point;
    updateLocalRestAxes();
}

void meshBone::updateLocalRestAxes() {
    localRestDirection = normalizedOr(localRestEnd - localRestStart, glm::vec4(1, 0, 0, 0));
    localRestNormal = perp(localRestDirection);
}

void meshBone::addChild(std::unique_ptr<meshBone> child) {
    child->parent_ = this;
    // visit finds the next sibling through this index; children are only appended, so it stays
    // correct.
    child->indexInParent_ = children_.size();
    children_.push_back(std::move(child));
}

void meshBone::buildRestMatrices() {
    visitSubtree([](meshBone& bone) {
        const glm::mat4& p = bone.restParentMatrix;
        // The frame children hang from: the parent frame, moved to this bone's end and turned
        // along its direction. With an identity parent and a bone from (0,0) to (2,0) this is a
        // translation by (2,0).
        bone.childMatrix = p * translation(bone.localRestEnd.x, bone.localRestEnd.y) *
                           basis(bone.localRestDirection, bone.localRestNormal);
        const glm::vec4 s = p * bone.localRestStart;
        const glm::vec4 e = p * bone.localRestEnd;
        const glm::vec4 w = normalizedOr(e - s, bone.localRestDirection);
        bone.worldRestDirection = w;
        bone.restBasis = translation(s.x, s.y) * basis(w, perp(w));
        bone.restBasisInverse = glm::inverse(bone.restBasis);
        for (auto& child : bone.children_) child->restParentMatrix = bone.childMatrix;
    });
}

void meshBone::restoreRestPoints() {
    visitSubtree([](meshBone& bone) {
        bone.worldStart = bone.restParentMatrix * bone.localRestStart;
        bone.worldEnd = bone.restParentMatrix * bone.localRestEnd;
    });
}

void meshBone::buildPoseDeltas() {
    visitSubtree([](meshBone& bone) {
        const glm::vec4 d = normalizedOr(bone.worldEnd - bone.worldStart, bone.worldRestDirection);
        const glm::mat4 posed =
            translation(bone.worldStart.x, bone.worldStart.y) * basis(d, perp(d));
        // Maps a point of the rest pose to its place in the current pose; an unchanged bone gives
        // the identity.
        bone.worldDeltaMatrix = posed * bone.restBasisInverse;
        const glm::quat q = glm::quat_cast(glm::mat3(bone.worldDeltaMatrix));
        const glm::vec3 v(q.x, q.y, q.z);
        const glm::vec3 t(bone.worldDeltaMatrix[3]);
        bone.dualQuat.real = glm::vec4(q.x, q.y, q.z, q.w);
        // The dual part is half the product of the translation, as a pure quaternion, with the
        // rotation; a pure move by t gives real (0,0,0,1) and dual (t/2, 0).
        bone.dualQuat.dual = glm::vec4(0.5f * (q.w * t + glm::cross(t, v)), -0.5f * glm::dot(t, v));
    });
}

void meshBone::alignDualQuatSigns(const glm::vec4& reference) {
    const meshBone* top = this;
    visitSubtree([&](meshBone& bone) {
        const glm::vec4& ref = &bone == top ? reference : bone.parent_->dualQuat.real;
        // q and -q give the same motion; the parent was already handled in preorder, so each bone
        // is flipped to agree with its final sign.
        if (glm::dot(bone.dualQuat.real, ref) < 0.0f) {
            bone.dualQuat.real = -bone.dualQuat.real;
            bone.dualQuat.dual = -bone.dualQuat.dual;
        }
    });
}

meshBone* meshBone::findBone(const std::string& boneName) {
    meshBone* found = nullptr;
    visitSubtree([&](meshBone& bone) {
        // The walk covers the whole subtree; the check keeps the first match in
        // parent-before-child order.
        if (!found && bone.name == boneName) found = &bone;
    });
    return found;
}

std::vector<std::string> meshBone::listBoneNames() const {
    std::vector<std::string> names;
    visitSubtree([&](const meshBone& bone) { names.push_back(bone.name); });
    return names;
}

}  // namespace TarviqueModule
