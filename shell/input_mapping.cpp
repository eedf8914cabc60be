/*
 * Pure mappings from wx input to the editor's terms: key-downs to toolkit keys or characters,
 * pointer motion to a route, view pixels to world coordinates, icon slots to view modes and wheel
 * rotation to a zoom factor. The only state is the DragRouting passed to routeMotion, which can
 * set its altDragging flag.
 */
#include "shell/input_mapping.h"

#include <wx/defs.h>

#include "toolkit/screen.h"

bool ToolkitKeyInput::operator==(const ToolkitKeyInput& other) const {
    // All four fields are compared, including those that the kind does not use.
    return kind == other.kind && key == other.key && modifiers == other.modifiers &&
           codePoint == other.codePoint;
}

namespace {

// The toolkit key for the four editing keys, 0 for any other code.
int toolkitKey(int keyCode) {
    switch (keyCode) {
        case WXK_RIGHT:
            return panelkit::KeyRight;
        case WXK_LEFT:
            return panelkit::KeyLeft;
        case WXK_BACK:
            return panelkit::KeyBackspace;
        case WXK_RETURN:
            return panelkit::KeyEnter;
        default:
            return 0;
    }
}

int numpadCharacter(int keyCode) {
    // For example, WXK_NUMPAD7 gives '7'; any other code passes through unchanged.
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9) return '0' + (keyCode - WXK_NUMPAD0);
    if (keyCode == WXK_NUMPAD_DECIMAL) return '.';
    return keyCode;
}

}  // namespace

ToolkitKeyInput mapKeyDown(KeyView view, int keyCode, bool shift, bool control, bool alt) {
    ToolkitKeyInput input;
    // The start view with Shift gives Nothing, even for the editing keys.
    if (view == KeyView::Start && shift) return input;
    // Editing keys win even with Ctrl or Alt held, but only Shift is passed on as a modifier.
    if (const int key = toolkitKey(keyCode)) {
        input.kind = ToolkitKeyInput::Key;
        input.key = key;
        input.modifiers = shift ? panelkit::ModifierShift : 0;
        return input;
    }
    // Any modifier stops characters, so Shift plus a letter gives Nothing here.
    if (shift || control || alt) return input;
    const int code = numpadCharacter(keyCode);
    // Keeps printable ASCII only; the numpad decimal point becomes '.', 46, and passes.
    if (code < 32 || code > 126) return input;
    input.kind = ToolkitKeyInput::Character;
    input.codePoint = static_cast<unsigned int>(code);
    return input;
}

MotionRoute routeMotion(DragRouting& state, bool leftDown, bool rightDown, bool altDown) {
    if (leftDown) {
        // The press decided the owner: a left drag that began over the toolkit stays there even
        // with Alt.
        if (state.press != DragRouting::Press::View) return MotionRoute::Toolkit;
        if (altDown) {
            // Sets the flag but never clears it; that is left to whoever reset the state at the
            // press.
            state.altDragging = true;
            return MotionRoute::LightDrag;
        }
        return MotionRoute::Stroke;
    }
    // A middle drag outranks the right button.
    if (state.middleDragging) return MotionRoute::LightDrag;
    if (!rightDown) return MotionRoute::Hover;
    // Right held without panning routes nowhere.
    return state.panning ? MotionRoute::Pan : MotionRoute::Nothing;
}

std::array<float, 2> viewToWorld(float x, float y, float width, float height,
                                 const std::array<float, 4>& viewRect) {
    // A zero or negative size returns the minimum corner instead of dividing by zero.
    if (width <= 0.0f || height <= 0.0f) return {viewRect[0], viewRect[1]};
    const float worldX = x / width * (viewRect[2] - viewRect[0]) + viewRect[0];
    // y is flipped: with height 100 and rect (0, 0, 10, 20), pixel (50, 0) maps to (5, 20), and
    // pixel (50, 100) maps to (5, 0).
    const float worldY = (height - y) / height * (viewRect[3] - viewRect[1]) + viewRect[1];
    return {worldX, worldY};
}

int viewModeForIconSlot(int slot) {
    static const int kModes[4] = {0, 2, 1, 3};
    // Any slot outside 0 to 3 gives -1.
    return slot >= 0 && slot < 4 ? kModes[slot] : -1;
}

float wheelZoomFactor(int rotation) {
    // A rotation of 120 gives 1.04 and -120 gives 0.96; positive values grow the factor.
    return 1.0f + static_cast<float>(rotation) / 3000.0f;
}
