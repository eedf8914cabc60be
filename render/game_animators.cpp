/*
 * Holds the per-step arithmetic that basicGame::update drives once per update: a bouncing value,
 * seeker steering, counter text and fading.
 */
#include "render/game_animators.h"

#include <algorithm>
#include <cmath>

void pingPongValue::step() {
    value = rising ? value + stepSize : value - stepSize;
    // When high <= low the limits swap roles, and the value is kept between high and low.
    // holdAtEnd clamps the value without turning it. Example: low 0, high 1, step 0.3, rising from
    // 0.9 gives 1.2, which is clamped to 1 and turns to falling.
    if (high > low) {
        if (value > high) {
            value = high;
            if (!holdAtEnd) rising = false;
        }
        if (value < low) {
            value = low;
            if (!holdAtEnd) rising = true;
        }
    } else {
        if (value < high) {
            value = high;
            if (!holdAtEnd) rising = false;
        }
        if (value > low) {
            value = low;
            if (!holdAtEnd) rising = true;
        }
    }
}

void gameSeeker::step(float dt) {
    const float dx = targetX - posX;
    const float dy = targetY - posY;
    const float length = std::sqrt(dx * dx + dy * dy);
    float dirX = dx;
    float dirY = dy;
    // Below float epsilon, the raw difference is used as the direction rather than dividing by a
    // near-zero length.
    if (length >= 1.1920929e-7f) {
        dirX = dx / length;
        dirY = dy / length;
    }
    accX = dirX * strength;
    accY = dirY * strength;
    velX = velX * damping + accX * dt;
    velY = velY * damping + accY * dt;
    const float speed = std::sqrt(velX * velX + velY * velY);
    // The clamp scales the velocity down to maxSpeed and keeps its direction. With the default
    // maxSpeed of 0, the seeker never moves.
    if (speed > maxSpeed && speed > 0.0f) {
        velX *= maxSpeed / speed;
        velY *= maxSpeed / speed;
    }
    posX += velX * dt;
    posY += velY * dt;
    if (object) {
        object->x = posX;
        object->y = posY;
    }
}

std::string gameCounter::formattedText() const {
    // Format 1 gives minutes:seconds, so 125 becomes "2:05"; any other format gives the plain
    // integer.
    if (format != 1) return std::to_string(value);
    const int minutes = value / 60;
    const int seconds = value % 60;
    return std::to_string(minutes) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

void gameFader::step() {
    if (!object) return;
    object->alpha = std::clamp(object->alpha + alphaStep, 0.0f, 1.0f);
    wave.step();
    object->x = directionX * wave.value + baseX;
    object->y = directionY * wave.value + baseY;
}
