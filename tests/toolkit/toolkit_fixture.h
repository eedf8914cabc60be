#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vg/nanovg_recording.h"
#include "toolkit/screen.h"

namespace panelkit_test {

struct RecordingDeleter {
    void operator()(NVGcontext* ctx) const { nvgDeleteRecording(ctx); }
};
using RecordingContext = std::unique_ptr<NVGcontext, RecordingDeleter>;

// A widget of a fixed preferred size that records what reaches it.
class ProbeWidget : public panelkit::Widget {
public:
    ProbeWidget(panelkit::Widget* parent, int width, int height, bool takesEvents = false);

    panelkit::Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const panelkit::Vector2i& p, int button, bool down,
                          int modifiers) override;
    bool mouseMotionEvent(const panelkit::Vector2i& p, const panelkit::Vector2i& rel, int buttons,
                          int modifiers) override;
    bool scrollEvent(const panelkit::Vector2i& p, const panelkit::Vector2f& amount) override;
    bool mouseDragEvent(const panelkit::Vector2i& p, const panelkit::Vector2i& rel, int buttons,
                        int modifiers) override;
    bool mouseEnterEvent(const panelkit::Vector2i& p, bool entered) override;
    bool focusEvent(bool focused) override;
    bool keyboardEvent(int key, int scanCode, int action, int modifiers) override;
    bool keyboardCharacterEvent(unsigned int codePoint) override;

    panelkit::Vector2i preferred;
    // A taking probe handles every event itself (button events skip the base and its focusing).
    bool takesEvents;
    // One line per event, e.g. "button 0 down 10,20".
    std::vector<std::string>* log = nullptr;
    std::string name = "probe";
    int focusGained = 0;
    int focusLost = 0;

private:
    void note(const std::string& line);
};

// A screen on a recording context, 800 x 600, with the GL viewport replaced.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest();
    ~ScreenTest() override;

    NVGcontext* ctx() { return ctx_.get(); }
    const std::vector<NVGrecordedCall>& calls() { return nvgRecordedCalls(ctx()); }
    // Draws one frame of the screen's size and returns its calls.
    const std::vector<NVGrecordedCall>& frame();
    void click(int x, int y, int button = 0);
    void press(int x, int y, int button = 0);
    void release(int x, int y, int button = 0);
    void move(int x, int y);

    RecordingContext ctx_;
    panelkit::ScreenX* screen = nullptr;
    std::vector<std::string> viewports;
};

// The calls of one name, in order.
std::vector<NVGrecordedCall> callsNamed(const std::vector<NVGrecordedCall>& calls,
                                        const std::string& name);
// The log lines of one kind of event ("button", "motion", "scroll", ...).
std::vector<std::string> only(const std::vector<std::string>& log, const std::string& kind);
// The texts drawn with nvgText and nvgTextBox, in order.
std::vector<std::string> drawnTexts(const std::vector<NVGrecordedCall>& calls);

// One drawn row of text: its bytes and the rectangle (xmin, ymin, xmax, ymax) it covers, in the
// coordinates of the call that drew it.
struct DrawnRow {
    std::string text;
    float bounds[4];
};
// The rows a recorded nvgText or nvgTextBox call drew, broken and measured on ctx with the
// call's text state.
std::vector<DrawnRow> drawnRows(NVGcontext* ctx, const NVGrecordedCall& call);

}  // namespace panelkit_test
