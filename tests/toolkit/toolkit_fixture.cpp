/*
 * Provides shared test scaffolding. ProbeWidget writes a line for each event it receives into an
 * optional shared log, prefixed with its name, and counts focus changes. ScreenTest builds an 800
 * x 600 screen on a recording context, captures viewport calls as text, and drives it with cursor
 * and button callbacks. The free helpers filter recorded calls or log lines. drawnRows re-breaks
 * and re-measures a recorded text call on a live context.
 */
#include "toolkit_fixture.h"

namespace panelkit_test {

using panelkit::Vector2f;
using panelkit::Vector2i;

ProbeWidget::ProbeWidget(panelkit::Widget* parent, int width, int height, bool takes)
    : Widget(parent), preferred(width, height), takesEvents(takes) {}

Vector2i ProbeWidget::preferredSize(NVGcontext*) const {
    return preferred;
}

void ProbeWidget::note(const std::string& line) {
    // With no log attached, nothing is recorded; the name prefix turns "button 0 down 10,20" into
    // "probe button 0 down 10,20".
    if (log) log->push_back(name + " " + line);
}

static std::string point(const Vector2i& p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

bool ProbeWidget::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    note("button " + std::to_string(button) + (down ? " down " : " up ") + point(p));
    // The || short-circuits, so the base handler runs only when the probe does not take events.
    return takesEvents || Widget::mouseButtonEvent(p, button, down, modifiers);
}

bool ProbeWidget::mouseMotionEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                                   int modifiers) {
    note("motion " + point(p));
    // Unlike the button case, the base runs first, so it sees motion even when the probe takes
    // events.
    bool handled = Widget::mouseMotionEvent(p, rel, buttons, modifiers);
    return takesEvents || handled;
}

bool ProbeWidget::scrollEvent(const Vector2i& p, const Vector2f& amount) {
    note("scroll " + point(p));
    bool handled = Widget::scrollEvent(p, amount);
    return takesEvents || handled;
}

// Drags never reach the base handler; the result depends only on takesEvents.
bool ProbeWidget::mouseDragEvent(const Vector2i& p, const Vector2i& rel, int, int) {
    note("drag " + point(p) + " rel " + point(rel));
    return takesEvents;
}

bool ProbeWidget::mouseEnterEvent(const Vector2i& p, bool entered) {
    note(entered ? "enter" : "leave");
    return Widget::mouseEnterEvent(p, entered);
}

bool ProbeWidget::focusEvent(bool focused) {
    (focused ? focusGained : focusLost)++;
    return Widget::focusEvent(focused);
}

// The scan code is neither logged nor used.
bool ProbeWidget::keyboardEvent(int key, int, int action, int modifiers) {
    note("key " + std::to_string(key) + " " + std::to_string(action) + " " +
         std::to_string(modifiers));
    return takesEvents;
}

bool ProbeWidget::keyboardCharacterEvent(unsigned int codePoint) {
    note("char " + std::to_string(codePoint));
    return takesEvents;
}

// ctx_ is initialised before the constructor body, so the screen can be given the recording
// context. initialize runs before setSize, and the hook stores each viewport as "x,y,w,h".
ScreenTest::ScreenTest() : ctx_(nvgCreateRecording(NVG_ANTIALIAS)) {
    screen = new panelkit::ScreenX();
    screen->setViewportHook([this](int x, int y, int w, int h) {
        viewports.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
                            "," + std::to_string(h));
    });
    screen->initialize(ctx());
    screen->setSize(800, 600);
}

ScreenTest::~ScreenTest() {
    // The screen is deleted in the body, which runs before ctx_ is destroyed, so the context
    // outlives the screen.
    delete screen;
}

const std::vector<NVGrecordedCall>& ScreenTest::frame() {
    // Clearing first means the returned calls belong to this frame only.
    nvgClearRecording(ctx());
    screen->drawWidgets(screen->width(), screen->height());
    return calls();
}

void ScreenTest::move(int x, int y) {
    screen->cursorPosCallbackEvent(x, y);
}

void ScreenTest::press(int x, int y, int button) {
    // The button callback takes no coordinates, so the cursor is moved first; action 1 is press
    // and 0 is release, with no modifiers.
    move(x, y);
    screen->mouseButtonCallbackEvent(button, 1, 0);
}

void ScreenTest::release(int x, int y, int button) {
    move(x, y);
    screen->mouseButtonCallbackEvent(button, 0, 0);
}

void ScreenTest::click(int x, int y, int button) {
    press(x, y, button);
    release(x, y, button);
}

std::vector<NVGrecordedCall> callsNamed(const std::vector<NVGrecordedCall>& calls,
                                        const std::string& name) {
    std::vector<NVGrecordedCall> out;
    for (const NVGrecordedCall& call : calls)
        if (call.name == name) out.push_back(call);
    return out;
}

std::vector<std::string> only(const std::vector<std::string>& log, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.find(" " + kind + " ") != std::string::npos) out.push_back(line);
    return out;
}

std::vector<std::string> drawnTexts(const std::vector<NVGrecordedCall>& calls) {
    std::vector<std::string> out;
    for (const NVGrecordedCall& call : calls)
        if (call.name == "nvgText" || call.name == "nvgTextBox") out.push_back(call.text);
    return out;
}

std::vector<DrawnRow> drawnRows(NVGcontext* ctx, const NVGrecordedCall& call) {
    const NVGrecordedCall drawn = call;  // the calls below grow the recording that holds `call`
    // Save and restore keep the font state set below from lasting on ctx.
    nvgSave(ctx);
    nvgFontFace(ctx, drawn.fontFace.c_str());
    nvgFontSize(ctx, drawn.fontSize);
    nvgTextAlign(ctx, drawn.textAlign);
    nvgTextLineHeight(ctx, drawn.lineHeight);
    const char* text = drawn.text.c_str();
    const float x = drawn.args[0];
    float y = drawn.args[1];
    std::vector<DrawnRow> out;
    if (drawn.name == "nvgText") {
        out.push_back({drawn.text, {}});
        // A plain nvgText call is one row, measured at the call's own x and y.
        nvgTextBounds(ctx, x, y, text, nullptr, out.back().bounds);
    } else {
        const float breakWidth = drawn.args[2];
        float lineHeight = 0.0f;
        // Rows step down by the font's line height times the call's line-height factor; for
        // example, 20 * 1.2 puts rows 24 units apart.
        nvgTextMetrics(ctx, nullptr, nullptr, &lineHeight);
        // Allocates room for one row per byte plus one, then trims to the count nvgTextBreakLines
        // reports.
        std::vector<NVGtextRow> rows(drawn.text.size() + 1);
        rows.resize(nvgTextBreakLines(ctx, text, nullptr, breakWidth, rows.data(),
                                      static_cast<int>(rows.size())));
        for (const NVGtextRow& row : rows) {
            // row.start and row.end point into drawn.text, so each row's bytes are copied out.
            out.push_back({std::string(row.start, row.end), {}});
            // Each row is measured alone at the current y with the call's break width.
            nvgTextBoxBounds(ctx, x, y, breakWidth, row.start, row.end, out.back().bounds);
            y += lineHeight * drawn.lineHeight;
        }
    }
    nvgRestore(ctx);
    return out;
}

}  // namespace panelkit_test
