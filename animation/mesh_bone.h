#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace TarviqueModule {

// A unit dual quaternion: rotation in the real part, translation in the dual part.
struct meshDualQuat {
    glm::vec4 real{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 dual{0.0f, 0.0f, 0.0f, 0.0f};
};

// Applies the rigid motion of (real, dual) to p. Inline: it runs once a skinned point.
inline glm::vec3 dualQuatTransformPoint(const meshDualQuat& q, const glm::vec3& p) {
    const glm::vec3 v(q.real);
    const glm::vec3 d(q.dual);
    const float w = q.real.w;
    const glm::vec3 rotated =
        p + 2.0f * w * glm::cross(v, p) + 2.0f * glm::cross(v, glm::cross(v, p));
    const glm::vec3 moved = 2.0f * (w * d - q.dual.w * v + glm::cross(v, d));
    return rotated + moved;
}

// One bone of the tree; its subtree is owned through children. Every walk of the subtree is
// iterative, so a deep chain of bones cannot overflow the stack.
class meshBone {
public:
    meshBone(const std::string& name, const glm::mat4& restParentMatrix);
    virtual ~meshBone();
    meshBone(const meshBone&) = delete;
    meshBone& operator=(const meshBone&) = delete;

    void setLocalRestStartPoint(const glm::vec4& point);
    void setLocalRestEndPoint(const glm::vec4& point);
    void addChild(std::unique_ptr<meshBone> child);

    void buildRestMatrices();
    void restoreRestPoints();
    void buildPoseDeltas();
    void alignDualQuatSigns(const glm::vec4& reference);
    meshBone* findBone(const std::string& boneName);
    std::vector<std::string> listBoneNames() const;

    const std::vector<std::unique_ptr<meshBone>>& getChildren() const { return children_; }
    meshBone* getParent() const { return parent_; }

    // Calls fn on this bone and every bone below it, parents before children, in child order.
    template <typename Fn>
    void visitSubtree(Fn&& fn);
    template <typename Fn>
    void visitSubtree(Fn&& fn) const;

    std::string name;
    int tag = 0;
    glm::mat4 restParentMatrix;
    glm::mat4 childMatrix{1.0f};
    glm::mat4 restBasis{1.0f};
    glm::mat4 restBasisInverse{1.0f};
    glm::vec4 localRestStart{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 localRestEnd{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 localRestDirection{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 localRestNormal{0.0f, 1.0f, 0.0f, 0.0f};
    // Direction of the bone at rest in world units; a posed bone without length keeps it.
    glm::vec4 worldRestDirection{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 worldStart{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 worldEnd{0.0f, 0.0f, 0.0f, 1.0f};
    glm::mat4 worldDeltaMatrix{1.0f};
    meshDualQuat dualQuat;

private:
    void updateLocalRestAxes();
    template <typename Node, typename Fn>
    static void visit(Node* top, Fn&& fn);

    std::vector<std::unique_ptr<meshBone>> children_;
    meshBone* parent_ = nullptr;
    std::size_t indexInParent_ = 0;
};

template <typename Node, typename Fn>
void meshBone::visit(Node* top, Fn&& fn) {
    Node* node = top;
    while (node) {
        fn(*node);
        if (!node->children_.empty()) {
            node = node->children_.front().get();
            continue;
        }
        Node* next = nullptr;
        while (node != top && !next) {
            Node* parent = node->parent_;
            const std::size_t sibling = node->indexInParent_ + 1;
            if (sibling < parent->children_.size())
                next = parent->children_[sibling].get();
            else
                node = parent;
        }
        node = next;
    }
}

template <typename Fn>
void meshBone::visitSubtree(Fn&& fn) {
    visit(this, fn);
}

template <typename Fn>
void meshBone::visitSubtree(Fn&& fn) const {
    visit(this, fn);
}

}  // namespace TarviqueModule
