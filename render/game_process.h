#pragma once

#include <functional>
#include <string>
#include <unordered_map>

class basicGame;

// A per-frame object of one of the game's named groups.
class basicGameProcessInterface {
public:
    virtual ~basicGameProcessInterface() = default;
    virtual void update() {}
    virtual void tap(float, float, int) {}
    virtual bool isFinished() const { return false; }

    bool removeRequested = false;
    // When set, the sweep unlinks the object without deleting it.
    bool notOwned = false;
    int processId = 0;
    basicGame* ownerGame = nullptr;
};

// Something that steps a process object each frame.
class gameDirector {
public:
    virtual ~gameDirector() = default;
    virtual void step() {}
};

// A named process object with directors; ids count up from 1 in construction order.
class directibleGameProcessInterface : public basicGameProcessInterface {
public:
    explicit directibleGameProcessInterface(const std::string& name);
    ~directibleGameProcessInterface() override;

    void update() override;
    virtual void setFlag(unsigned char value) { flag = value; }
    virtual void onDirectorAdded() {}
    virtual void onDirectorRemoved() {}
    virtual void onNameChanged() {}
    virtual void onReset() {}

    std::unordered_map<std::string, gameDirector*> directors;
    std::unordered_map<std::string, std::function<void(gameDirector*)>> directorCallbacks;
    std::string processName;
    unsigned char flag = 1;
};
