/*
 * Defines the rectangle and point types that rendering and physics share, and the base class for
 * drawable entities. Rendering and body forwarding are pure virtual; glow, hit testing and bounds
 * have defaults. Each entity carries a column-major MVP matrix, flags that choose its matrix and
 * viewport, and the children it owns.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class physicsBody;
class renderManager;

// Pixel or world rectangle: (min x, min y, max x, max y).
struct renderRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

struct renderPoint {
    // Points start at (0, 0), which getBodyPosition relies on as the starting value of its sums.
    float x = 0.0f;
    float y = 0.0f;
};

// One thing the render manager draws; the manager owns it once it is added.
class renderBasicEntity {
public:
    renderBasicEntity() = default;
    virtual ~renderBasicEntity();
    renderBasicEntity(const renderBasicEntity&) = delete;
    renderBasicEntity& operator=(const renderBasicEntity&) = delete;

    virtual void update();
    virtual void render() = 0;
    virtual int getLayer() const { return layer; }
    virtual int forwardToBody(int a, int b, int c) = 0;
    virtual void renderGlow() {}
    virtual bool hasGlowComposite() const { return false; }
    virtual void renderGlowFlagged() {}
    virtual void renderGlowAll() {}
    virtual bool hitTest(const renderPoint& point) const;
    virtual renderRect getBounds() const;

    // update sets dead once this body's removeMark is set.
    physicsBody* ownerBody = nullptr;
    bool dead = false;
    bool visible = true;
    // Children are destroyed with their parent.
    std::vector<std::unique_ptr<renderBasicEntity>> children;
    renderManager* manager = nullptr;
    // This is the identity matrix in the column-major layout of matrix_utils.
    float mvpMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool glowFlag = false;
    bool secondGlowFlag = false;
    bool useWorldMatrix = true;
    bool keepOwnMatrix = false;
    bool ownViewport = false;
    std::string entityName = "BareBasicRender";
    int layer = 0;
    bool usePerspective = false;
    int scissorIndex = -1;
    float hitMargin = 0.2f;
    renderRect viewportRect;
};
