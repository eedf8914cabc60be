#pragma once

#include <array>

// What a view hands the panel toolkit for one key-down event.
struct ToolkitKeyInput {
    enum Kind { Nothing, Key, Character };
    Kind kind = Nothing;
    int key = 0;
    int modifiers = 0;
    unsigned int codePoint = 0;
    bool operator==(const ToolkitKeyInput& other) const;
};

enum class KeyView { Start, Editor };

// Maps a key-down event (its key code and the modifiers the event reports) to the toolkit's
// key or character. Right, Left, Backspace and Return become toolkit keys; printable codes
// (32 to 126, numpad digits and the decimal point mapped first) become characters, never
// while Ctrl or Alt is held. The start view ignores every key while Shift is held.
ToolkitKeyInput mapKeyDown(KeyView view, int keyCode, bool shift, bool control, bool alt);

// Where a motion of the editor view goes.
enum class MotionRoute {
    Toolkit,    // the left press was the toolkit's: the motion only moves its pointer
    LightDrag,  // a left drag that began with Alt held and Alt is still down, or a middle drag
    Stroke,     // a left drag over the view: a stroke point
    Hover,      // no button held: the brush indicator follows the pointer
    Pan,        // right button held while panning
    Nothing,
};

// The editor view's left-drag state, decided at the press.
struct DragRouting {
    enum class Press { None, Toolkit, View };
    Press press = Press::None;
    bool altDragging = false;
    bool panning = false;
    // A middle drag that began over no panel: it moves the light.
    bool middleDragging = false;
};

// Routes one motion by the state remembered at the press and the buttons and Alt of the event.
// A light drag that loses Alt turns into strokes and stays out of the toolkit; a middle drag
// moves the light while the left button is up.
MotionRoute routeMotion(DragRouting& state, bool leftDown, bool rightDown, bool altDown);

// World position of a view pixel (y down) under the view rectangle (min x, min y, max x, max y).
std::array<float, 2> viewToWorld(float x, float y, float width, float height,
                                 const std::array<float, 4>& viewRect);

// The view mode that a view icon slot selects: slots 0, 1, 2, 3 are modes 0, 2, 1, 3.
int viewModeForIconSlot(int slot);

// The factor a wheel rotation zooms by.
float wheelZoomFactor(int rotation);
