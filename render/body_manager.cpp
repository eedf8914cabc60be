/*
 * Holds the scene's bodies and steps them. update runs a fixed 0.025 s frame split into subSteps
 * slices; each slice calls the body hooks and step forces, hands the recorded contacts to both
 * bodies' callbacks, then runs the post and final steps. A decaying screen shake then advances
 * once per update. bodyList owns the bodies and bodyTable mirrors it for lookup; cleanupBodies
 * destroys the marked ones.
 */
#include "render/body_manager.h"

#include <cmath>
#include <cstdio>
#include <functional>

void bodyContactListener::recordContact(const bodyContact& contact) {
    physicsBody* a = contact.first;
    physicsBody* b = contact.second;
    // std::less gives a total order even for unrelated pointers, so (a, b) and (b, a) become one
    // set entry.
    if (std::less<physicsBody*>()(b, a)) std::swap(a, b);
    contactPairs.emplace(a, b);
}

bool bodyContactFilter::shouldCollide(const physicsBody* a, const physicsBody* b) const {
    // A missing body or callback on either side lets the pair collide. Otherwise both callbacks
    // must accept the other body.
    if (!a || !b || !a->collideCallback || !b->collideCallback) return true;
    return a->collideCallback->accepts(const_cast<physicsBody*>(b)) &&
           b->collideCallback->accepts(const_cast<physicsBody*>(a));
}

bodyManager::bodyManager(float minX, float minY, float maxX, float maxY, float gravityX,
                         float gravityY, float margin)
    : bodyBox{minX, minY, maxX, maxY}, gravity{gravityX, gravityY}, worldMargin(margin) {
    // The gravity arguments go only to gravity, while constantForces starts with a fixed (0, -980)
    // vector.
    constantForces.forces.push_back(std::make_unique<constantForce>(renderPoint{0.0f, -980.0f}));
}

bodyManager::~bodyManager() = default;

void bodyManager::addBody(physicsBody* body) {
    if (!body) return;
    body->manager = this;
    bodyList.emplace_back(body);
    bodyTable.insert(body);
}

void bodyManager::update() {
    // While paused, neither the bodies nor the shake move.
    if (paused) return;
    // A subSteps of zero or less counts as 1. Example: 4 slices give dt = 0.00625.
    const int steps = subSteps > 0 ? subSteps : 1;
    const float dt = 0.025f / static_cast<float>(steps);
    for (int step = 0; step < steps; ++step) {
        for (auto& body : bodyList) body->preStep();
        for (auto& force : stepForces.forces) force->update(dt);
        // Each side is called with itself first and kind 0. The set is then cleared, so each
        // recorded pair fires once.
        for (const auto& pair : contactListener.contactPairs) {
            if (pair.first->collideCallback)
                pair.first->collideCallback->collide(pair.first, pair.second, 0);
            if (pair.second->collideCallback)
                pair.second->collideCallback->collide(pair.second, pair.first, 0);
        }
        contactListener.contactPairs.clear();
        for (auto& body : bodyList) body->postStep();
        // Bodies answering hasPriority take their final step after all the others in the slice.
        for (auto& body : bodyList)
            if (!body->hasPriority()) body->finalStep();
        for (auto& body : bodyList)
            if (body->hasPriority()) body->finalStep();
    }
    // The shake advances once per update, not per slice. A decay of 0.9 takes an amplitude of 10
    // to 9 and then 8.1, and the offset is a point on a circle of that radius.
    shakeStep += 1.0f;
    shakeAmplitude *= shakeDecay;
    const float phase = shakeStep * shakeFrequency;
    shakeOffset = {std::sin(phase) * shakeAmplitude, std::cos(phase) * shakeAmplitude};
    shakeInset = std::sin(phase) * insetAmplitude;
    insetAmplitude *= shakeDecay;
}

void bodyManager::cleanupBodies() {
    for (auto it = bodyList.begin(); it != bodyList.end();) {
        physicsBody* body = it->get();
        if (!body->removeMark) {
            ++it;
            continue;
        }
        if (body->verbose)
            std::printf("bodyManager::cleanupBodies() - Deleting body: %p\n",
                        static_cast<void*>(body));
        // The body leaves bodyTable before erasing it from bodyList destroys it.
        bodyTable.erase(body);
        it = bodyList.erase(it);
    }
}

renderPoint getBodyPosition(const physicsBody& body) {
    renderPoint mean;
    // A body with no points sits at (0, 0). Example: points (0, 0) and (2, 4) give (1, 2), which a
    // scaled body with positionScale 3 turns into (3, 6).
    if (body.points.empty()) return mean;
    for (const renderPoint& p : body.points) {
        mean.x += p.x;
        mean.y += p.y;
    }
    mean.x /= static_cast<float>(body.points.size());
    mean.y /= static_cast<float>(body.points.size());
    if (body.scaled && body.manager) {
        mean.x *= body.manager->positionScale;
        mean.y *= body.manager->positionScale;
    }
    return mean;
}

collisionPackageManager::collisionPackageManager(bodyManager* bodies) : bodies(bodies) {
    pointerPool.reserve(5000);
    recordPool.reserve(500);
    // With a load factor of 1, the reserve sets up buckets for at least 500 records.
    recordTable.max_load_factor(1.0f);
    recordTable.reserve(500);
    ready = true;
}
