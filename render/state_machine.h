#pragma once

#include <memory>
#include <string>
#include <unordered_map>

class basicGame;
class physicsBody;

// One state of a state machine; runs for duration frames (-301: endless).
class stateObject {
public:
    virtual ~stateObject() = default;
    virtual void begin();
    virtual void update();
    virtual int getNextStateId() const { return nextStateId; }
    virtual int getTypeId() const { return -9999; }

    int duration = -301;
    int frameCount = 0;
    int nextStateId = -1;
    bool finished = false;
    basicGame* game = nullptr;
};

// A state that also takes input.
class basicGameState : public stateObject {
public:
    virtual void tap(float, float, int) {}
    virtual void tilt(float, float, float) {}
    virtual void receiveContact(physicsBody*, physicsBody*) {}
    virtual void receiveString(const std::string&) {}

    bool tapEnabled = false;
};

// The modules' one endless state.
class localGameDefaultState : public basicGameState {
public:
    localGameDefaultState();
    int getTypeId() const override { return 0; }
};

// Runs the current state once per frame and follows its switches.
class stateMachineManager {
public:
    stateMachineManager();
    virtual ~stateMachineManager();
    stateMachineManager(const stateMachineManager&) = delete;
    stateMachineManager& operator=(const stateMachineManager&) = delete;

    virtual void update();
    virtual void onStateChanged() {}

    // Takes ownership; an id already in the table keeps its state and the new one is deleted.
    void addState(stateObject* state);
    stateObject* currentState() const;

    int stateId = -23242;
    std::unordered_map<int, std::unique_ptr<stateObject>> stateTable;
};
