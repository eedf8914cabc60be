#pragma once

#include <memory>
#include <vector>

class physicsBody;

class gamePlayer {
public:
    virtual ~gamePlayer() = default;
    virtual void update() {}

    physicsBody* body = nullptr;
};

// Owns the players; the game drops those whose body is marked for removal.
class playerManager {
public:
    virtual ~playerManager() = default;
    std::vector<std::unique_ptr<gamePlayer>> playerList;
};
