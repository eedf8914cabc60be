/*
 * Checks the shell's input helpers with table-driven cases. mapKeyDown turns a key event's code
 * and modifier flags into a toolkit key, a typed character or nothing, depending on the view.
 * routeMotion decides where each pointer motion goes from what the earlier press decided. The view
 * geometry helpers convert view pixels to world coordinates, icon slots to view modes and wheel
 * deltas to zoom factors. None of them needs a window, so each case calls the helper directly and
 * compares its result.
 */
#include "shell/input_mapping.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

namespace {

// Expected result for a key the toolkit handles itself, carrying its code and modifier bits.
ToolkitKeyInput key(int code, int modifiers) {
    ToolkitKeyInput input;
    input.kind = ToolkitKeyInput::Key;
    input.key = code;
    input.modifiers = modifiers;
    return input;
}

// Expected result for a typed character; its key and modifiers stay as a default-constructed input
// has them.
ToolkitKeyInput character(unsigned int codePoint) {
    ToolkitKeyInput input;
    input.kind = ToolkitKeyInput::Character;
    input.codePoint = codePoint;
    return input;
}

// A default-constructed input, the result expected whenever an event maps to nothing.
const ToolkitKeyInput kNothing;

}  // namespace

TEST(KeyMapping, EventCodesAndModifiersDecide) {
    const struct {
        KeyView view;
        int code;
        bool shift, control, alt;
        ToolkitKeyInput expected;
    } kCases[] = {
        // The four editing keys, by the event's code.
        {KeyView::Editor, WXK_RETURN, false, false, false, key(257, 0)},
        {KeyView::Editor, WXK_BACK, false, false, false, key(259, 0)},
        {KeyView::Editor, WXK_RIGHT, false, false, false, key(262, 0)},
        {KeyView::Editor, WXK_LEFT, false, false, false, key(263, 0)},
        {KeyView::Editor, WXK_RETURN, true, false, false, key(257, 1)},
        {KeyView::Editor, WXK_LEFT, true, false, false, key(263, 1)},
        {KeyView::Start, WXK_RETURN, false, false, false, key(257, 0)},
        {KeyView::Start, WXK_RIGHT, false, false, false, key(262, 0)},
        // Shift blocks everything in the start view, only characters in the editor.
        {KeyView::Start, WXK_RIGHT, true, false, false, kNothing},
        {KeyView::Start, 'A', true, false, false, kNothing},
        {KeyView::Editor, 'A', true, false, false, kNothing},
        // Printable codes; letters arrive in upper case.
        {KeyView::Editor, 'A', false, false, false, character('A')},
        {KeyView::Editor, '7', false, false, false, character('7')},
        {KeyView::Editor, ' ', false, false, false, character(' ')},
        {KeyView::Editor, '~', false, false, false, character('~')},
        {KeyView::Start, 'Q', false, false, false, character('Q')},
        // The numpad, mapped before the range check.
        {KeyView::Editor, WXK_NUMPAD0, false, false, false, character('0')},
        {KeyView::Editor, WXK_NUMPAD7, false, false, false, character('7')},
        {KeyView::Editor, WXK_NUMPAD9, false, false, false, character('9')},
        {KeyView::Editor, WXK_NUMPAD_DECIMAL, false, false, false, character('.')},
        {KeyView::Start, WXK_NUMPAD7, false, false, false, character('7')},
        // Outside 32 to 126.
        {KeyView::Editor, WXK_TAB, false, false, false, kNothing},
        {KeyView::Editor, WXK_ESCAPE, false, false, false, kNothing},
        {KeyView::Editor, WXK_DELETE, false, false, false, kNothing},
        {KeyView::Editor, WXK_F1, false, false, false, kNothing},
        {KeyView::Editor, WXK_SHIFT, true, false, false, kNothing},
        {KeyView::Editor, WXK_NUMPAD_ENTER, false, false, false, kNothing},
        // Accelerators and the Alt light drag never type.
        {KeyView::Editor, 'S', false, true, false, kNothing},
        {KeyView::Editor, 'Z', false, true, false, kNothing},
        {KeyView::Editor, '5', false, false, true, kNothing},
        {KeyView::Start, 'O', false, true, false, kNothing},
        {KeyView::Editor, WXK_ALT, false, false, true, kNothing},
    };
    // With shift held, the editor's editing keys keep their code and carry modifier 1, while the
    // start view gives nothing.
    for (const auto& c : kCases) {
        const ToolkitKeyInput got = mapKeyDown(c.view, c.code, c.shift, c.control, c.alt);
        EXPECT_EQ(got.kind, c.expected.kind) << "code " << c.code;
        // The kind is compared on its own first, so a failure shows which kind came back before
        // the full comparison.
        EXPECT_TRUE(got == c.expected) << "code " << c.code << " shift " << c.shift << " ctrl "
                                       << c.control << " alt " << c.alt;
    }
}

// Each case seeds the state with a press and a pan flag and then feeds its motions in order;
// altDragging may change from one motion to the next, but the press never does.
TEST(DragRouting, MotionsFollowWhatThePressDecided) {
    using P = DragRouting::Press;
    using R = MotionRoute;
    struct Motion {
        bool left, right, alt;
        R route;
        bool altDraggingAfter;
    };
    const struct {
        const char* name;
        P press;
        bool panning;
        std::vector<Motion> motions;
    } kCases[] = {
        {"a press the toolkit took stays the toolkit's, Alt or not",
         P::Toolkit,
         false,
         {{true, false, false, R::Toolkit, false},
          {true, false, true, R::Toolkit, false},
          {true, false, false, R::Toolkit, false}}},
        {"a press over the view paints",
         P::View,
         false,
         {{true, false, false, R::Stroke, false}, {true, false, false, R::Stroke, false}}},
        {"Alt held moves the light; let go, the rest are strokes",
         P::View,
         false,
         {{true, false, true, R::LightDrag, true},
          {true, false, true, R::LightDrag, true},
          {true, false, false, R::Stroke, true},
          {true, false, false, R::Stroke, true}}},
        {"a left drag that entered from outside goes nowhere",
         P::None,
         false,
         {{true, false, false, R::Toolkit, false}}},
        {"no button: the brush follows",
         P::None,
         false,
         {{false, false, false, R::Hover, false}, {false, false, true, R::Hover, false}}},
        {"right held while panning pans",
         P::None,
         true,
         {{false, true, false, R::Pan, false}, {false, false, false, R::Hover, false}}},
        {"right held without a pan does nothing",
         P::None,
         false,
         {{false, true, false, R::Nothing, false}}},
        {"left wins over right", P::View, true, {{true, true, false, R::Stroke, false}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        DragRouting state;
        state.press = c.press;
        state.panning = c.panning;
        int index = 0;
        for (const Motion& m : c.motions) {
            // routeMotion updates the state as it goes: in the Alt case the first Alt motion sets
            // altDragging, and it stays set after Alt is released even though those later motions
            // are strokes.
            EXPECT_EQ(routeMotion(state, m.left, m.right, m.alt), m.route) << "motion " << index;
            EXPECT_EQ(state.altDragging, m.altDraggingAfter) << "motion " << index;
            EXPECT_EQ(state.press, c.press);
            ++index;
        }
    }
}

TEST(ViewGeometry, WorldPositionsIconSlotsAndZoom) {
    // The rect holds left, bottom, right and top of the world area: in a 400 x 200 view, x 100
    // gives -2 + 100/400 * 4 = -1, and y 150 gives 1 - 150/200 * 2 = -0.5, so view y grows
    // downward.
    const std::array<float, 4> rect = {-2.0f, -1.0f, 2.0f, 1.0f};
    const struct {
        float x, y;
        float worldX, worldY;
    } kPoints[] = {{0, 0, -2.0f, 1.0f},
                   {400, 200, 2.0f, -1.0f},
                   {200, 100, 0.0f, 0.0f},
                   {100, 150, -1.0f, -0.5f}};
    for (const auto& p : kPoints) {
        const auto world = viewToWorld(p.x, p.y, 400.0f, 200.0f, rect);
        EXPECT_FLOAT_EQ(world[0], p.worldX) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(world[1], p.worldY) << p.x << "," << p.y;
    }
    // Slot 0 stays mode 0, slots 1 and 2 swap, slot 3 stays 3, and any slot outside 0 to 3 gives
    // -1.
    const int kModes[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {-1, -1}, {4, -1}};
    for (const auto& m : kModes) EXPECT_EQ(viewModeForIconSlot(m[0]), m[1]) << m[0];
    // One wheel notch of 120 scales by 4 percent either way; -3000, twenty-five notches down,
    // brings the factor to zero or below, so it is not clamped.
    EXPECT_FLOAT_EQ(wheelZoomFactor(120), 1.04f);
    EXPECT_FLOAT_EQ(wheelZoomFactor(-120), 0.96f);
    EXPECT_FLOAT_EQ(wheelZoomFactor(0), 1.0f);
    EXPECT_LE(wheelZoomFactor(-3000), 0.0f);
}
