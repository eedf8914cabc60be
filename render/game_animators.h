#pragma once

#include <string>
#include <vector>

// What an animator moves, fades or writes into.
struct gameSceneObject {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float alpha = 1.0f;
    std::string text;
    std::vector<float> advances;
};

// A value that runs between two limits, turning (or holding) at each end.
struct pingPongValue {
    float low = 0.0f;
    float high = 1.0f;
    float stepSize = 0.0f;
    float value = 0.0f;
    bool rising = true;
    bool holdAtEnd = false;

    void step();
};

// Steers its object towards a target with damping and a speed limit.
struct gameSeeker {
    float posX = 0.0f, posY = 0.0f;
    float velX = 0.0f, velY = 0.0f;
    float accX = 0.0f, accY = 0.0f;
    float damping = 1.0f;
    float maxSpeed = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    float strength = 0.0f;
    int amount = 0;
    gameSceneObject* object = nullptr;

    void step(float dt);
};

// A number shown at an anchor, collecting the seekers that reach it.
struct gameCounter {
    int value = 0;
    int format = 0;
    bool accumulate = false;
    gameSceneObject* anchor = nullptr;
    gameSceneObject* textObject = nullptr;
    gameSceneObject* fadeObject = nullptr;
    float offsetX = 0.0f, offsetY = 0.0f;
    float fade = 0.0f;
    std::vector<gameSeeker*> collectables;

    std::string formattedText() const;
};

// Fades its object and moves it along a direction by a ping-pong value.
struct gameFader {
    gameSceneObject* object = nullptr;
    pingPongValue wave;
    float baseX = 0.0f, baseY = 0.0f;
    float directionX = 0.0f, directionY = 0.0f;
    float alphaStep = 0.0f;

    void step();
};
