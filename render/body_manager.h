#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "render/render_entity.h"

class bodyCollideCallback;
class bodyManager;

// A scene body; the system creates none, so the step operations are hooks for later bodies.
class physicsBody {
public:
    virtual ~physicsBody() = default;
    virtual void preStep() {}
    virtual void postStep() {}
    virtual void finalStep() {}
    // Bodies answering true take their final step after the others.
    virtual bool hasPriority() const { return false; }
    // The query that renderBasicEntity::forwardToBody hands on.
    virtual int forwardedQuery(int, int, int) { return 7; }

    bool removeMark = false;
    bool verbose = false;
    std::vector<renderBasicEntity*> entities;
    bodyCollideCallback* collideCallback = nullptr;
    std::vector<renderPoint> points;
    bool scaled = false;
    bodyManager* manager = nullptr;
};

// Told when its body touches another; the filter asks it whether to collide at all.
class bodyCollideCallback {
public:
    virtual ~bodyCollideCallback() = default;
    virtual void collide(physicsBody*, physicsBody*, int) {}
    virtual bool accepts(physicsBody*) const { return true; }
};

class basicForce {
public:
    virtual ~basicForce() = default;
    virtual void update(float) {}
    virtual renderPoint getVector() const { return {}; }
    virtual void setTarget(physicsBody* target) { forceTarget = target; }

    physicsBody* forceTarget = nullptr;
};

class constantForce : public basicForce {
public:
    explicit constantForce(renderPoint vector) : forceVector(vector) {}
    renderPoint getVector() const override { return forceVector; }

    renderPoint forceVector;
};

class forceManager {
public:
    virtual ~forceManager() = default;
    std::vector<std::unique_ptr<basicForce>> forces;
};

struct bodyContact {
    physicsBody* first = nullptr;
    physicsBody* second = nullptr;
};

class bodyContactListener {
public:
    virtual ~bodyContactListener() = default;
    virtual void contactAdded(const bodyContact&) {}
    virtual void contactPersists(const bodyContact&) {}
    virtual void contactRemoved(const bodyContact&) {}
    // Records the pair once per step, the lower identity first.
    virtual void recordContact(const bodyContact& contact);

    std::set<std::pair<physicsBody*, physicsBody*>> contactPairs;
};

class bodyContactFilter {
public:
    virtual ~bodyContactFilter() = default;
    virtual bool shouldCollide(const physicsBody* a, const physicsBody* b) const;
};

// The scene's registry of bodies, forces, contacts and the screen shake.
class bodyManager {
public:
    bodyManager(float minX, float minY, float maxX, float maxY, float gravityX, float gravityY,
                float margin);
    virtual ~bodyManager();
    bodyManager(const bodyManager&) = delete;
    bodyManager& operator=(const bodyManager&) = delete;

    void update();
    void cleanupBodies();
    // Takes ownership of the body.
    void addBody(physicsBody* body);

    renderRect bodyBox;
    renderPoint gravity;
    float worldMargin = 0.0f;
    std::vector<std::unique_ptr<physicsBody>> bodyList;
    std::unordered_set<physicsBody*> bodyTable;
    bodyContactListener contactListener;
    bodyContactFilter contactFilter;
    forceManager stepForces;
    forceManager constantForces;
    int subSteps = 1;
    bool paused = false;
    float positionScale = 3.0f;
    float shakeFrequency = 200.0f;
    float shakeDecay = 0.9f;
    float shakeAmplitude = 0.0f;
    float insetAmplitude = 0.0f;
    float shakeStep = 0.0f;
    renderPoint shakeOffset;
    float shakeInset = 0.0f;
};

// The mean of the body's points, times the manager's positionScale for a scaled body.
renderPoint getBodyPosition(const physicsBody& body);

// Reserved pools that the game holds and nothing fills.
class collisionPackageManager {
public:
    explicit collisionPackageManager(bodyManager* bodies);
    virtual ~collisionPackageManager() = default;

    bodyManager* bodies = nullptr;
    std::vector<void*> pointerPool;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> recordPool;
    std::unordered_set<std::uint64_t> recordTable;
    bool ready = false;
};
