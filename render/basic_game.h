#pragma once

#include <array>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/body_manager.h"
#include "render/game_animators.h"
#include "render/game_process.h"
#include "render/state_machine.h"

class collisionPackageManager;
class directibleGameProcessInterface;
class playerManager;
class renderManager;
class shaderProgram;
class textureObject;
class basicGame;

// Hands a body's contacts to its game.
class basicGameCollideCallback : public bodyCollideCallback {
public:
    explicit basicGameCollideCallback(basicGame* game) : game(game) {}
    void collide(physicsBody* a, physicsBody* b, int kind) override;

    basicGame* game = nullptr;
};

// A scene stepped once per frame: process groups, animators, players and the state machine.
class basicGame : public stateMachineManager {
public:
    basicGame(renderManager* renderer, bodyManager* bodies, std::vector<textureObject*>* textures,
              collisionPackageManager* packages);
    ~basicGame() override;

    void update() override;
    virtual void onFrameStart() {}
    virtual void tap(float x, float y, int kind);
    virtual void tilt(float a, float b, float c);
    virtual void receiveContact(physicsBody* a, physicsBody* b);
    virtual void onFrameEnd() {}

    // Ends the program when an object with the same id is already in the game.
    void addGameProcessObject(const std::string& group, basicGameProcessInterface* object);
    directibleGameProcessInterface* findDirectibleObject(const std::string& group,
                                                         const std::string& name);
    // Cached by id; new ones are appended to the texture list, which owns them.
    textureObject* getNumberedTexture(int resourceId);
    void updateGroup(const std::string& group);
    void sweepProcessObjects();

    renderManager* renderer = nullptr;
    bodyManager* bodies = nullptr;
    collisionPackageManager* collisionPackages = nullptr;
    std::vector<textureObject*>* textureList = nullptr;
    std::array<shaderProgram*, 14> programSlots = {};
    std::function<void(float, float, int)> tapHandler;
    renderPoint lastTap;
    std::vector<std::unique_ptr<gameSeeker>> seekers;
    std::vector<std::unique_ptr<gameCounter>> counters;
    std::vector<std::unique_ptr<gameFader>> faders;
    std::unique_ptr<playerManager> players;
    std::unique_ptr<basicGameCollideCallback> collideCallback;
    std::unique_ptr<forceManager> forces;
    std::map<std::string, textureObject*> numberedTextures;
    std::map<std::string, std::list<basicGameProcessInterface*>> processGroups;
    std::map<std::string, bool> groupTapEnabled;
    std::unordered_map<int, basicGameProcessInterface*> processTable;

private:
    void counterStep(gameCounter& counter);
    basicGameState* currentGameState() const;
};

// The modules' game: runs the "ui" group before the rest of the frame.
class localGame : public basicGame {
public:
    using basicGame::basicGame;
    ~localGame() override;
    void update() override;
};
