#pragma once

#include <memory>
#include <vector>

// Extra drawables the render manager owns; nothing in the program fills the list.
class weaponRenderManager {
public:
    class drawable {
    public:
        virtual ~drawable() = default;
    };

    virtual ~weaponRenderManager() = default;
    std::vector<std::unique_ptr<drawable>> objects;
};
