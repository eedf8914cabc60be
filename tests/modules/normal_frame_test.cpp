/*
 * Drives the editor module's frame and input logic with NanoVG recording calls instead of
 * rendering pixels. EditorWithoutGl gives the module a recording context before initUI builds its
 * panels. Its frame() clears the recording, draws the view icons and the encoding progress, and
 * returns the calls recorded since. findCall and fillAfter search those calls by name, text and
 * order. Other tests leave out the context, or attach sprite entities or a video output helper, to
 * check window clamping, entity visibility, icon hit testing, brush parameters and input gating.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "modules/normal_module.h"
#include "platform/vg/nanovg_recording.h"
#include "recording/video_output_helper.h"
#include "render/render_texture_entity.h"
#include "toolkit/combo_box.h"
#include "toolkit/slider.h"
#include "toolkit/text_box.h"
#include "toolkit/window.h"

// The editor's frame logic without GL: a recording drawing context, panels built on it, and
// sprite entities the test owns in place of the renderer's.

namespace {

// Screen size passed to every frame; expected positions derive from it, e.g. the icon row top is
// 768 - 110 = 658 and the banner centre is (512, 384).
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The constructor must set nvgContext before initUI, because initUI without a context builds no
// panels (see the last test).
struct EditorWithoutGl {
    EditorWithoutGl() {
        module.nvgContext = nvgCreateRecording(NVG_ANTIALIAS);
        module.initUI();
    }
    // Only the recording is deleted here; the module comes from makeModule and this struct does
    // not free it.
    ~EditorWithoutGl() { nvgDeleteRecording(module.nvgContext); }

    // Clearing first means the result holds one frame only; callers read it before calling frame()
    // again, which clears the recording.
    const std::vector<NVGrecordedCall>& frame() {
        nvgClearRecording(module.nvgContext);
        module.drawViewIcons(kWidth, kHeight);
        module.drawEncodingProgress(kWidth, kHeight);
        return nvgRecordedCalls(module.nvgContext);
    }

    // The only member, so it is initialised before the constructor body runs and the module exists
    // when the constructor sets its context.
    SXNormalModule& module = *makeModule<SXNormalModule>();
};

// Returns the first call with that name; an empty text matches any text, so a call whose own text
// is empty cannot be singled out. Null when none matches.
const NVGrecordedCall* findCall(const std::vector<NVGrecordedCall>& calls, const std::string& name,
                                const std::string& text = "") {
    for (const NVGrecordedCall& call : calls)
        if (call.name == name && (text.empty() || call.text == text)) return &call;
    return nullptr;
}

// The colour of the first fill after the named call.
const NVGrecordedCall* fillAfter(const std::vector<NVGrecordedCall>& calls,
                                 const std::string& name) {
    // seen is set before the fill check, so a named call that is itself nvgFill is returned; fills
    // before the first named call are skipped.
    bool seen = false;
    for (const NVGrecordedCall& call : calls) {
        if (call.name == name) seen = true;
        if (seen && call.name == "nvgFill") return &call;
    }
    return nullptr;
}

}  // namespace

// Each case places a w x h window at (x, y) and clamps it into an 800 x 600 view. Trace: 700 + 200
// exceeds 800, so x becomes 800 - 200 = 600; a 900-wide window gets 800 - 900 = -100, so for
// oversized windows the right and bottom edges win, and (-10, 700) with height 800 ends at (0, 600
// - 800 = -200).
TEST(EditorFrame, ClampWindowToViewKeepsWindowsInside) {
    struct Case {
        int x, y, w, h;
        int expectedX, expectedY;
    };
    const Case cases[] = {
        {10, 20, 200, 100, 10, 20},     {-30, -5, 200, 100, 0, 0},  {700, 550, 200, 100, 600, 500},
        {600, 500, 200, 100, 600, 500}, {50, 0, 900, 100, -100, 0}, {50, 0, 1000, 100, -200, 0},
        {-10, 700, 200, 800, 0, -200},
    };
    SXNormalModule& module = *makeModule<SXNormalModule>();
    panelkit::Window window(nullptr, "w");
    for (const Case& c : cases) {
        window.setPosition(c.x, c.y);
        window.setSize(c.w, c.h);
        module.clampWindowToView(&window, 800, 600);
        EXPECT_EQ(window.position().x(), c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(window.position().y(), c.expectedY) << c.x << "," << c.y;
    }
    // A null window must be accepted; the test only requires that the call returns.
    module.clampWindowToView(nullptr, 800, 600);
}

TEST(EditorFrame, EntityVisibilityFollowsViewAndPaintMode) {
    // Which entities exist follows from the files: the lit sprite needs all four maps, the
    // overlay needs "specular.png", the ambient view needs "ambient.png".
    enum Files { All, NoAmbient, NoSpecular };
    // Bit flags so one int records which of the five entities ended visible, e.g. Plain | Overlay
    // = 24.
    enum Shown { Normal = 1, Lit = 2, Ambient = 4, Plain = 8, Overlay = 16 };
    struct Case {
        Files files;
        int view;
        int paintIndex;  // -1: leave the paint mode as the view set it
        int shown;
    };
    const Case cases[] = {
        {All, 0, -1, Lit},
        {All, 0, 1, Lit},
        {All, 0, 4, Plain | Overlay},
        {All, 1, -1, Normal},
        {All, 2, -1, Ambient},
        {All, 3, -1, 0},
        {NoAmbient, 0, -1, 0},
        {NoAmbient, 0, 4, Plain | Overlay},
        {NoAmbient, 1, -1, Normal},
        {NoAmbient, 2, -1, 0},
        {NoSpecular, 0, -1, 0},
        {NoSpecular, 0, 4, 0},
        {NoSpecular, 1, -1, Normal},
    };
    for (const Case& c : cases) {
        // A fresh module per case, so visibility set by one case cannot leak into the next.
        SXNormalModule& module = *makeModule<SXNormalModule>();
        std::vector<std::unique_ptr<renderBasicTextureEntity>> owned;
        // The vector owns the entities for the case; the module only gets raw pointers. Members
        // for absent files are not made, and visible() below counts a null member as hidden.
        auto make = [&owned](renderBasicTextureEntity*& member) {
            owned.emplace_back(new renderBasicTextureEntity(nullptr, nullptr, nullptr));
            member = owned.back().get();
        };
        make(module.normalEntity);
        make(module.plainSpriteEntity);
        if (c.files != NoAmbient) make(module.ambientEntity);
        if (c.files == All) make(module.litSpriteEntity);
        if (c.files != NoSpecular) make(module.specularOverlayEntity);
        // Everything starts visible, so each missing bit in an expectation shows that setViewMode
        // or setPaintMode hid that entity.
        for (const auto& entity : owned) entity->visible = true;

        module.setViewMode(c.view);
        // In view 0, paint index 4 swaps the lit sprite for the plain sprite plus specular
        // overlay; with no overlay entity that combination shows nothing.
        if (c.paintIndex >= 0) module.setPaintMode(c.paintIndex);
        auto visible = [](renderBasicTextureEntity* e) { return e && e->visible; };
        const int shown = (visible(module.normalEntity) ? Normal : 0) |
                          (visible(module.litSpriteEntity) ? Lit : 0) |
                          (visible(module.ambientEntity) ? Ambient : 0) |
                          (visible(module.plainSpriteEntity) ? Plain : 0) |
                          (visible(module.specularOverlayEntity) ? Overlay : 0);
        EXPECT_EQ(shown, c.shown) << "files " << c.files << " view " << c.view << " paint "
                                  << c.paintIndex;
    }
}

TEST(EditorFrame, ViewAndPaintModesSwitchTheWindows) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    // Holds only because EditorWithoutGl supplied a context before initUI.
    ASSERT_TRUE(m.panelsBuilt);
    m.setViewMode(0);
    m.generalWindow->setPosition(40, 50);
    // Index 4 selects specular: its window replaces the general window at the general window's
    // position (40, 50), and every paint-mode combo is set to index 4.
    m.setPaintMode(4);
    EXPECT_EQ(m.paintMode, PaintSpecular);
    EXPECT_TRUE(m.specularWindow->visible());
    EXPECT_FALSE(m.generalWindow->visible());
    EXPECT_EQ(m.specularWindow->position(), panelkit::Vector2i(40, 50));
    for (panelkit::ComboBox* combo : m.paintModeCombos) EXPECT_EQ(combo->selectedIndex(), 4);

    // An index out of range keeps the mode and its window.
    m.setPaintMode(7);
    EXPECT_EQ(m.paintMode, PaintSpecular);
    EXPECT_TRUE(m.specularWindow->visible());

    // View 1 shows no window at all.
    m.setViewMode(1);
    for (panelkit::Window* window : m.allWindows()) EXPECT_FALSE(window->visible());
    m.setViewMode(2);
    EXPECT_TRUE(m.ambientWindow->visible());

    m.setViewMode(3);
    EXPECT_TRUE(m.animationWindow->visible());
    m.animationWindow->setPosition(70, 80);
    // Animation mode hands position over the same way: the record window appears where the
    // animation window was, at (70, 80).
    m.setAnimationMode(1);
    EXPECT_FALSE(m.animationWindow->visible());
    EXPECT_TRUE(m.recordWindow->visible());
    EXPECT_EQ(m.recordWindow->position(), panelkit::Vector2i(70, 80));
    for (panelkit::ComboBox* combo : m.animationModeCombos) EXPECT_EQ(combo->selectedIndex(), 1);

    // Back in view 0 the paint mode starts at General again.
    m.setViewMode(0);
    EXPECT_EQ(m.paintMode, PaintGeneral);
    EXPECT_TRUE(m.generalWindow->visible());
    EXPECT_FALSE(m.recordWindow->visible());
}

TEST(EditorFrame, IconHitTestCoversEachDrawnSquare) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    m.setViewMode(0);
    editor.frame();
    // frame() must run first; it fills iconSlots, one entry per view icon.
    ASSERT_EQ(m.iconSlots.size(), 4u);
    // Icons hang from this top edge: the current view's icon is 100 pixels square and the others
    // 70, so a 70-pixel icon ends at top + 70 and a point at top + 85 below it misses. Edges count
    // as hits, as the corner cases show.
    const float top = kHeight - 110.0f;
    struct Case {
        int view;
        float x, y;
        int slot;
    };
    const Case cases[] = {
        {0, 10, top, 0},         // top-left corner of the current icon
        {0, 85, top, 0},         // 75 pixels right of the corner
        {0, 110, top + 100, 0},  // bottom-right corner of the current icon
        {0, 111, top + 50, -1},  // just right of it
        {0, 60, top - 1, -1},    // just above it
        {0, 215, top + 70, 1},   // bottom-right corner of a 70-pixel icon
        {0, 216, top + 30, -1},  // just right of it
        {0, 180, top + 85, -1},  // under a 70-pixel icon
        {0, 450, top + 35, 3},   // the animation icon
        {2, 240, top + 95, 1},   // the current icon is drawn at 100 pixels
        {2, 80, top + 80, -1},   // and the first one at 70 now
        {1, 350, top + 60, 2},  {3, 500, top + 100, 3}, {0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // Set directly rather than through setViewMode; the view 2 cases show the hit test sizing
        // icons by the current viewMode, not by the frame drawn at view 0.
        m.viewMode = c.view;
        EXPECT_EQ(m.iconSlotAtPixel(c.x, c.y), c.slot) << c.view << " " << c.x << "," << c.y;
    }
}

TEST(EditorFrame, BannerFadesOverHundredFramesThenTheHintShows) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    // Choosing a view restarts the banner countdown at 100.
    m.setViewMode(2);
    EXPECT_EQ(m.bannerCountdown, 100);
    // One frame more than the countdown, so the first frame without the banner is checked too.
    for (int frame = 1; frame <= 101; ++frame) {
        const std::vector<NVGrecordedCall>& calls = editor.frame();
        const NVGrecordedCall* begin = findCall(calls, "nvgBeginFrame");
        ASSERT_NE(begin, nullptr);
        EXPECT_EQ(begin->args, (std::vector<float>{kWidth, kHeight, 1.0f}));
        const NVGrecordedCall* banner = findCall(calls, "nvgRoundedRect");
        const NVGrecordedCall* name = findCall(calls, "nvgText", "View Ambient Map");
        const NVGrecordedCall* hint = findCall(calls, "nvgText", "ALT+Drag Moves Light");
        // Each frame lowers the countdown once and it stops at 0: after frame 37 it is 63, after
        // frames 100 and 101 it is 0.
        EXPECT_EQ(m.bannerCountdown, std::max(100 - frame, 0));
        // Past 100 only the light hint remains, at (1024 - 180, 20) = (844, 20) in 20-point text.
        if (frame > 100) {
            EXPECT_EQ(banner, nullptr);
            EXPECT_EQ(name, nullptr);
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->args, (std::vector<float>{kWidth - 180.0f, 20.0f}));
            EXPECT_EQ(hint->fontSize, 20.0f);
            continue;
        }
        ASSERT_NE(banner, nullptr) << frame;
        ASSERT_NE(name, nullptr) << frame;
        // Frame 100 is left out of the hint check; only frames before it must have no hint.
        if (frame < 100) {
            EXPECT_EQ(hint, nullptr) << frame;
        }
        // A 450 x 80 rectangle with corner radius 6 centred on the screen: (512 - 225, 384 - 40) =
        // (287, 344).
        EXPECT_EQ(banner->args, (std::vector<float>{kWidth / 2 - 225.0f, kHeight / 2 - 40.0f,
                                                    450.0f, 80.0f, 6.0f}));
        // Alpha is checked at the two ends only, full at frame 1 and 2/255 at frame 100; -1 marks
        // the frames between as unchecked.
        const float expectedAlpha = frame == 1 ? 1.0f : frame == 100 ? 2.0f / 255.0f : -1.0f;
        if (expectedAlpha < 0) continue;
        const NVGrecordedCall* fill = fillAfter(calls, "nvgRoundedRect");
        ASSERT_NE(fill, nullptr);
        EXPECT_FLOAT_EQ(fill->fillPaint.innerColor.a, expectedAlpha) << frame;
        // The banner's red channel stays 50/255 while only alpha fades.
        EXPECT_NEAR(fill->fillPaint.innerColor.r, 50.0f / 255.0f, 1e-6);
        EXPECT_FLOAT_EQ(name->fillPaint.innerColor.a, expectedAlpha) << frame;
        EXPECT_EQ(name->fontSize, 45.0f);
        EXPECT_EQ(name->fontFace, "sans-bold");
        EXPECT_EQ(name->args, (std::vector<float>{kWidth / 2.0f, kHeight / 2.0f}));
    }
}

TEST(EditorFrame, EncodingProgressOnlyWithAnOutputAtWork) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    m.setViewMode(0);
    // Draws a fresh frame and returns its first text starting with "Encoding Video: ", or empty
    // when none is drawn.
    auto encodingText = [&]() -> std::string {
        for (const NVGrecordedCall& call : editor.frame())
            if (call.name == "nvgText" && call.text.rfind("Encoding Video: ", 0) == 0)
                return call.text;
        return "";
    };
    EXPECT_EQ(encodingText(), "");
    WinVideoRecordHelper output;
    m.videoOutput = &output;
    // An attached helper alone draws nothing; text appears once doneFlag is false, and percent 42
    // gives "Encoding Video: 42%".
    EXPECT_EQ(encodingText(), "");
    output.doneFlag = false;
    output.percent = 42;
    EXPECT_EQ(encodingText(), "Encoding Video: 42%");
}

TEST(EditorFrame, BrushParametersFollowThePaintWindow) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    m.setViewMode(0);
    struct Case {
        int paintIndex;
        float inner, falloff, strength, value;
    };
    // The windows' defaults: Affect 0 (0.01 for Blur and Specular), Falloff 0.1, Strength 0.1.
    const Case cases[] = {
        {0, 0.0f, 0.0f, 0.0f, 0.0f},       {1, 0.001f, 0.4f, 0.1f, 5.0f},
        {2, 0.001f, 0.4f, 0.1f, 5.0f},     {3, 0.031f, 0.4f, 0.1f, 5.0f},
        {4, 0.031f, 0.301f, 0.0f, 255.0f},
    };
    for (const Case& c : cases) {
        m.setPaintMode(c.paintIndex);
        EXPECT_NEAR(m.brushInnerRadius(), c.inner, 1e-6) << c.paintIndex;
        EXPECT_NEAR(m.brushFalloffRadius(), c.falloff, 1e-6) << c.paintIndex;
        EXPECT_NEAR(m.brushStrength(), c.strength, 1e-6) << c.paintIndex;
        EXPECT_NEAR(m.brushValue(), c.value, 1e-4) << c.paintIndex;
    }
    // Paint Height at Affect 0 and Falloff 0: 0 and 2 pixels at 20 pixels a world unit.
    m.setPaintMode(1);
    m.heightFalloffSlider->setValue(0.0f);
    // The casts truncate: the falloff radius times 20 must fall in [2, 3).
    EXPECT_EQ(static_cast<int>(m.brushInnerRadius() * 20), 0);
    EXPECT_EQ(static_cast<int>(m.brushFalloffRadius() * 20), 2);
}

TEST(EditorFrame, SpecularValueIsClampedToAByte) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    m.setViewMode(0);
    m.setPaintMode(4);
    struct Case {
        const char* text;
        int painted;
    };
    // The cases fit a percentage scaled by 2.55 and clamped to 0..255: "50" gives 127.5, truncated
    // to 127; "150" clamps to 255 and "-5" to 0.
    const Case cases[] = {{"150", 255}, {"-5", 0}, {"50", 127}, {"100", 255}, {"0", 0}};
    for (const Case& c : cases) {
        m.specularValueBox->setValue(c.text);
        EXPECT_EQ(static_cast<int>(m.brushValue()), c.painted) << c.text;
    }
}

// While recording is set, setViewMode leaves viewMode at 0, addStrokePoint does not even record
// the pointer, and the icon hit test reports no icon.
TEST(EditorFrame, RecordingFreezesPointerInputAndViewChanges) {
    EditorWithoutGl editor;
    SXNormalModule& m = editor.module;
    m.setViewMode(0);
    m.recording = true;
    m.setViewMode(2);
    EXPECT_EQ(m.viewMode, 0);
    m.addStrokePoint({3.0f, 4.0f});
    EXPECT_EQ(m.lastPointer, (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_EQ(m.hitTestViewIcons({0.0f, 0.0f}, kWidth, kHeight), -1);
}

// Only Paint Height (1) and Paint Texture (2) in view 0 with a drag held gather a point; General,
// view 1, a light drag or an icon click gather none.
TEST(EditorFrame, StrokePointsGatherOnlyWhilePaintingWithTheButtonHeld) {
    struct Case {
        int view;
        int paintIndex;
        bool drag, light, iconClick;
        size_t points;
    };
    const Case cases[] = {
        {0, 1, true, false, false, 1}, {0, 1, false, false, false, 0},
        {0, 0, true, false, false, 0}, {1, -1, true, false, false, 0},
        {0, 3, true, true, false, 0},  {0, 4, true, false, true, 0},
        {0, 2, true, false, false, 1},
    };
    for (const Case& c : cases) {
        EditorWithoutGl editor;
        SXNormalModule& m = editor.module;
        m.setViewMode(c.view);
        if (c.paintIndex >= 0) m.setPaintMode(c.paintIndex);
        m.dragActive = c.drag;
        m.lightDragActive = c.light;
        m.iconClickActive = c.iconClick;
        m.addStrokePoint({1.5f, -2.0f});
        EXPECT_EQ(m.strokePoints.size(), c.points) << c.view << " " << c.paintIndex;
        // The pointer is recorded in every case, whether or not a stroke point was added.
        EXPECT_EQ(m.lastPointer, (std::array<float, 2>{1.5f, -2.0f}));
    }
}

// initUI creates the view icons; this reads the recording it left, with no frame() call.
TEST(EditorFrame, ViewIconsAreMadeAtTheirSizePremultiplied) {
    EditorWithoutGl editor;
    int made = 0;
    for (const NVGrecordedCall& call : nvgRecordedCalls(editor.module.nvgContext)) {
        if (call.name != "nvgCreateImageRGBA") continue;
        EXPECT_EQ(call.args[0], 512.0f);
        EXPECT_EQ(call.args[1], 512.0f);
        // args[3] holds the handle each creation returned, matched against viewIcons in creation
        // order.
        EXPECT_EQ(static_cast<int>(call.args[2]), NVG_IMAGE_PREMULTIPLIED);
        EXPECT_EQ(static_cast<int>(call.args[3]), editor.module.viewIcons[made]);
        ++made;
    }
    EXPECT_EQ(made, 4);
    std::vector<int> icons(editor.module.viewIcons.begin(), editor.module.viewIcons.end());
    std::sort(icons.begin(), icons.end());
    // Sorting then unique shows the handles are distinct; a positive smallest handle means none is
    // left at 0.
    EXPECT_EQ(std::unique(icons.begin(), icons.end()), icons.end());
    EXPECT_GT(icons.front(), 0);
}

// With no nvgContext, initUI builds nothing: no screen, no panels, all four icon handles stay 0.
TEST(EditorFrame, WithoutADrawingContextNoPanelsAndNoOverlays) {
    SXNormalModule& module = *makeModule<SXNormalModule>();
    module.initUI();
    EXPECT_EQ(module.screen, nullptr);
    EXPECT_FALSE(module.panelsBuilt);
    EXPECT_EQ(module.viewIcons, (std::array<int, 4>{0, 0, 0, 0}));
    module.setViewMode(0);
    module.drawViewIcons(kWidth, kHeight);
    // drawViewIcons without a context leaves the countdown at 100, so no fade frame is used up.
    EXPECT_EQ(module.bannerCountdown, 100);
    // Defaults stand in for the missing controls.
    module.paintMode = PaintSpecular;
    // With the specular box absent, brushValue uses its default, 255 here.
    EXPECT_FLOAT_EQ(module.brushValue(), 255.0f);
}
