/*
 * Gives entities their default behaviour: an entity is marked dead once its body is marked for
 * removal, hits nothing, and is bounded by its manager's viewport, or by an empty rectangle when
 * it has no manager.
 */
#include "render/render_entity.h"

#include "render/body_manager.h"
#include "render/render_manager.h"

renderBasicEntity::~renderBasicEntity() = default;

void renderBasicEntity::update() {
    if (ownerBody && ownerBody->removeMark) dead = true;
}

bool renderBasicEntity::hitTest(const renderPoint&) const {
    return false;
}

renderRect renderBasicEntity::getBounds() const {
    if (!manager) return renderRect{};
    return manager->viewport;
}
