/*
 * Builds the editor module's real panels on a shared offscreen GL context and checks every window
 * and control against a literal description. describe() reduces a widget to one line of its kind
 * and set properties, and panelTable lists the expected lines for each window in build order,
 * using small helpers that spell out each control's line. NormalPanelsTest makes a fixture project
 * per test, builds the module through build(), and drives the screen with synthetic cursor and
 * button events through showOnly and click. Further tests cover button request codes, mode combos,
 * number-box defaults, value readers with and without panels, the saturating number parsers and
 * PNG screenshots of each window.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "modules/file_request.h"
#include "modules/normal_module.h"
#include "modules/number_parsing.h"
#include "normalmap/nmap_manager.h"
#include "recording/video_output_helper.h"
#include "support/fixture_project.h"
#include "support/frame_capture.h"
#include "support/gl_test_context.h"
#include "support/recording_request.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/color_wheel.h"
#include "toolkit/combo_box.h"
#include "toolkit/image_panel.h"
#include "toolkit/label.h"
#include "toolkit/layout.h"
#include "toolkit/list_box.h"
#include "toolkit/screen.h"
#include "toolkit/slider.h"
#include "toolkit/text_box.h"
#include "toolkit/window.h"

using namespace panelkit;

namespace {

// Size of the offscreen context; build()'s update and the screenshot pixel coordinates use it.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// Regular expression every number box must carry; describe appends " format?" to a box whose
// format differs instead of printing it.
const char* const kFormat = "[-]?[0-9]*\\.?[0-9]+";

// A function-local static: created on first use and shared by every fixture test, so its size is
// fixed for the whole run.
GlTestContext& glContext() {
    static GlTestContext context(kWidth, kHeight);
    return context;
}

// Default stream formatting, so 0.5 prints "0.5", 0.1 prints "0.1" and 0 prints "0", matching the
// slider strings in the table.
std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One line per widget: its kind and every property the panels set on it.
std::string describe(const Widget* w) {
    std::ostringstream out;
    // Kinds are tried in this order and the first match wins; a widget of no listed kind is
    // described by its GridLayout, which is how each window's grid container appears, and anything
    // else becomes "?".
    if (auto* label = dynamic_cast<const Label*>(w)) {
        out << "label " << label->caption() << " " << label->font() << " " << label->fontSize();
    } else if (auto* box = dynamic_cast<const TextBox*>(w)) {
        // A box reads "number value default WxH size" plus " editable", e.g. box("50", "50.0")
        // gives "number 50 50.0 100x20 16 editable".
        out << "number " << box->value() << " " << box->defaultValue() << " " << box->fixedWidth()
            << "x" << box->fixedHeight() << " " << box->fontSize()
            << (box->editable() ? " editable" : "") << (box->format() == kFormat ? "" : " format?");
    } else if (auto* slider = dynamic_cast<const Slider*>(w)) {
        out << "slider " << number(slider->value()) << " " << slider->fixedWidth();
    } else if (auto* check = dynamic_cast<const CheckBox*>(w)) {
        out << "check " << check->caption() << " " << check->checked() << " " << check->fontSize();
    } else if (auto* combo = dynamic_cast<const ComboBox*>(w)) {
        out << "combo";
        for (const std::string& item : combo->items()) out << " " << item;
        out << " @" << combo->selectedIndex() << " " << combo->buttonFontSize();
    } else if (auto* button = dynamic_cast<const Button*>(w)) {
        out << "button " << button->caption() << " " << button->buttonFontSize() << " icon "
            << button->icon();
    } else if (auto* panel = dynamic_cast<const ImagePanel*>(w)) {
        out << "images " << panel->images().size() << " " << panel->fixedWidth() << "x"
            << panel->fixedHeight() << " " << panel->thumbSize();
    } else if (auto* list = dynamic_cast<const ListBox*>(w)) {
        out << "list " << list->font() << " " << list->fontSize() << " " << list->fixedWidth()
            << "x" << list->fixedHeight() << " " << list->items.size();
    } else if (auto* wheel = dynamic_cast<const ColorWheel*>(w)) {
        Color c = wheel->color();
        out << "wheel " << number(c.r) << "," << number(c.g) << "," << number(c.b);
    } else if (auto* grid = dynamic_cast<const GridLayout*>(w->layout())) {
        // Orientation, resolution, x margin and both spacings, then three alignments as digits
        // with no separator, giving kGrid's "231".
        out << "grid " << int(grid->orientation()) << " " << grid->resolution() << " "
            << grid->margin().x() << " " << grid->spacing().x() << "," << grid->spacing().y() << " "
            << int(grid->alignment(0, 0)) << int(grid->alignment(0, 1))
            << int(grid->alignment(1, 0));
    } else {
        out << "?";
    }
    return out.str();
}

// Direct children only; a window's grid is described by a separate call on the grid widget.
std::vector<std::string> describeChildren(const Widget* w) {
    std::vector<std::string> lines;
    for (const Widget* child : w->children()) lines.push_back(describe(child));
    return lines;
}

// The mode combo as each paint window shows it: five items, index 0 selected, button font 20.
const std::string kPaintCombo = "combo General Paint Height Paint Texture Blur Specular @0 20";
const std::string kAnimationCombo = "combo General Record @0 20";
const std::string kModeLabel = "label Main Mode sans-bold 20";
// Horizontal, 2 columns, margin 15, spacing 10 then 5, Maximum then Fill, rows Middle.
const std::string kGrid = "grid 0 2 15 10,5 231";

std::string label(const std::string& text) {
    return "label " + text + " sans-bold 18";
}
// These helpers fix the sizes the panels use: 100x20 boxes with font 16, 200-wide sliders unless a
// width is given, 18-point checks, buttons without an icon.
std::string box(const std::string& value, const std::string& defaultValue) {
    return "number " + value + " " + defaultValue + " 100x20 16 editable";
}
std::string slider(const std::string& value, int width = 200) {
    return "slider " + value + " " + std::to_string(width);
}
std::string check(const std::string& caption, bool checked) {
    return "check " + caption + " " + (checked ? "1" : "0") + " 18";
}
std::string button(const std::string& caption, int size) {
    return "button " + caption + " " + std::to_string(size) + " icon 0";
}

struct WindowCase {
    // A pointer to member, so the table is written before any module exists and applied to each
    // built module.
    Window* SXNormalModule::*window;
    std::string title;
    bool visible;
    // children lists the window's own children; grid lists the grid's children in row order, label
    // then control.
    std::vector<std::string> children;
    std::vector<std::string> grid;
};

// Every window in build order, with the reference box built while useRefNormal is set.
std::vector<WindowCase> panelTable() {
    return {
        {&SXNormalModule::generalWindow,
         "Generate Normal Map",
         true,
         {kModeLabel, kPaintCombo, kGrid, button("Generate", 17)},
         {label("Bevel Factor"),
          box("50", "50.0"),
          label("Bevel Smooth"),
          box("35", "35"),
          label("Colour Factor"),
          box("50", "50.0"),
          label("Colour Smooth"),
          box("15", "15"),
          label("Light X Degrees"),
          box("30", "30"),
          label("Light Y Degrees"),
          box("30", "30"),
          label("Smart Surface"),
          check("Active", false),
          label("Transparent Normals"),
          check("Active", true),
          button("Load Ref Normal Map", 18),
          check("Active", true),
          label("Ref Normal Map Factor"),
          box("15.0", "15.0"),
          label("Light Z"),
          slider("0.5", 100)}},
        {&SXNormalModule::paintHeightWindow,
         "Generate Normal Map",
         false,
         {kModeLabel, kPaintCombo, kGrid},
         {label("Depth"), box("5", "5.0"), label("Affect Radius"), slider("0"),
          label("Falloff Radius"), slider("0.1"), label("Brush Strength"), slider("0.1")}},
        {&SXNormalModule::paintTextureWindow,
         "Generate Normal Map",
         false,
         {kModeLabel, kPaintCombo, kGrid, button("Set Texture", 18)},
         {label("Depth"), box("5", "5.0"), label("Texture Scale"), box("1.0", "1.0"),
          label("Affect Radius"), slider("0"), label("Falloff Radius"), slider("0.1"),
          label("Brush Strength"), slider("0.1"), label("Texture"), "images 0 128x128 128"}},
        {&SXNormalModule::blurWindow,
         "Generate Normal Map",
         false,
         {kModeLabel, kPaintCombo, kGrid},
         {label("Blur Level"), box("5", "5"), label("Affect Radius"), slider("0.01"),
          label("Falloff Radius"), slider("0.1"), label("Brush Strength"), slider("0.1")}},
        {&SXNormalModule::specularWindow,
         "Generate Specular Map",
         false,
         {kModeLabel, kPaintCombo, kGrid},
         {label("Specular"), box("100", "100"), label("Affect Radius"), slider("0.01"),
          label("Falloff Radius"), slider("0.1")}},
        {&SXNormalModule::ambientWindow,
         "Generate Ambient Occlusion Map",
         false,
         {kGrid, button("Generate", 17)},
         {label("Num Rays"), box("5", "5"), label("Max Occlusion"), box("1.0", "1.0"),
          label("Smooth"), box("5", "5")}},
        {&SXNormalModule::animationWindow,
         "Animation Preview",
         false,
         {kModeLabel, kAnimationCombo, kGrid, button("Load Tarvique Animation...", 17)},
         {label("Playback Speed"), slider("0.3"), label("Animation Clips"), "list sans 18 200x50 0",
          label("Emissive"), slider("0.3"), label("Specular Power"), slider("0.5"),
          label("Specular Colour"), "wheel 0.7,0.7,0.7", check("Ambient Occlusion", true),
          check("Lighting", true), label("Light Z"), slider("0.5")}},
        {&SXNormalModule::recordWindow,
         "Animation Preview",
         false,
         {kModeLabel, kAnimationCombo, kGrid, button("Record", 18)},
         {label("Type"), "combo Images Movie @0 20", label("Start Frame"), box("0", "0"),
          label("End Frame"), box("0", "0")}},
    };
}

class NormalPanelsTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp ends it, and gtest then skips the test body.
        ASSERT_TRUE(glContext().ok()) << glContext().error();
        glContext().makeCurrent();
        // Each test gets its own project, released in TearDown before resetForProjectSwitch runs.
        project = std::make_unique<FixtureProject>(FixtureOptions{128, true});
        ASSERT_TRUE(project->ok());
    }
    void TearDown() override {
        project.reset();
        resetForProjectSwitch();
    }

    void build(SXNormalModule& module) {
        // init prints to stdout; capturing and discarding the output keeps the test log quiet.
        testing::internal::CaptureStdout();
        module.init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(module.panelsBuilt);
        // One full-size frame, which gives widgets the positions click relies on.
        module.update(kWidth, kHeight);
    }

    // Hides every other window so a click can only land on the intended one, whatever their
    // positions.
    static void showOnly(SXNormalModule& module, Window* shown) {
        for (Window* w : module.allWindows()) w->setVisible(w == shown);
    }

    static void click(SXNormalModule& module, const Widget* w) {
        // Press and release of mouse button 0 at the widget's centre in screen coordinates.
        const Vector2i p = w->absolutePosition() + w->size() / 2;
        module.screen->cursorPosCallbackEvent(p.x(), p.y());
        module.screen->mouseButtonCallbackEvent(0, 1, 0);
        module.screen->mouseButtonCallbackEvent(0, 0, 0);
    }

    std::unique_ptr<FixtureProject> project;
};

TEST_F(NormalPanelsTest, EveryWindowAndControlStartsAsLaidDown) {
    // Set during build so the reference check starts ticked as the table expects, and reset at
    // once because the manager instance is shared by all tests.
    NMapTools::nmapManagerInstance.useRefNormal = true;
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    NMapTools::nmapManagerInstance.useRefNormal = false;
    EXPECT_EQ(module.paintMode, PaintGeneral);
    // Five paint-mode combos, one per paint window, and two animation-mode combos, one each in the
    // animation and record windows.
    EXPECT_EQ(module.paintModeCombos.size(), 5u);
    EXPECT_EQ(module.animationModeCombos.size(), 2u);

    const std::vector<WindowCase> table = panelTable();
    ASSERT_EQ(table.size(), module.allWindows().size());
    for (size_t i = 0; i < table.size(); ++i) {
        const WindowCase& c = table[i];
        Window* window = module.*c.window;
        SCOPED_TRACE(c.title + " #" + std::to_string(i));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window, module.allWindows()[i]);
        EXPECT_EQ(window->parent(), module.screen);
        EXPECT_EQ(window->title(), c.title);
        EXPECT_EQ(window->visible(), c.visible);
        EXPECT_TRUE(window->movable());
        auto* group = dynamic_cast<const GroupLayout*>(window->layout());
        ASSERT_NE(group, nullptr);
        // Every window uses the same group layout: margin 15, spacing 6, group spacing 14, indent
        // 20.
        EXPECT_EQ((std::vector<int>{group->margin(), group->spacing(), group->groupSpacing(),
                                    group->groupIndent()}),
                  (std::vector<int>{15, 6, 14, 20}));
        EXPECT_EQ(describeChildren(window), c.children);
        // The grid is the first child when a window has no mode label and combo (ambient);
        // otherwise it is third, after them.
        const Widget* grid = window->childAt(c.children[0] == kGrid ? 0 : 2);
        EXPECT_EQ(describeChildren(grid), c.grid);
    }
    EXPECT_EQ(module.paintWindows(),
              (std::array<Window*, 5>{module.generalWindow, module.paintHeightWindow,
                                      module.paintTextureWindow, module.blurWindow,
                                      module.specularWindow}));

    // The named members are the controls of the table.
    const std::vector<std::pair<const Widget*, std::string>> members = {
        {module.bevelFactorBox, box("50", "50.0")},
        {module.refActiveCheck, check("Active", true)},
        {module.transparentNormalsCheck, check("Active", true)},
        {module.smartSurfaceCheck, check("Active", false)},
        {module.generalLightZSlider, slider("0.5", 100)},
        {module.heightDepthBox, box("5", "5.0")},
        {module.textureScaleBox, box("1.0", "1.0")},
        {module.blurAffectSlider, slider("0.01")},
        {module.specularValueBox, box("100", "100")},
        {module.maxOcclusionBox, box("1.0", "1.0")},
        {module.specularPowerSlider, slider("0.5")},
        {module.lightingCheck, check("Lighting", true)},
        {module.endFrameBox, box("0", "0")},
        {module.recordButton, button("Record", 18)},
    };
    for (const auto& [widget, expected] : members) EXPECT_EQ(describe(widget), expected);
}

TEST_F(NormalPanelsTest, ReferenceBoxFollowsTheEngineWhenRefreshed) {
    NMapTools::nmapManagerInstance.useRefNormal = false;
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    EXPECT_FALSE(module.refActiveCheck->checked());
    NMapTools::nmapManagerInstance.useRefNormal = true;
    // refreshReferenceSwitch copies the engine switch into the check box in both directions.
    module.refreshReferenceSwitch();
    EXPECT_TRUE(module.refActiveCheck->checked());
    NMapTools::nmapManagerInstance.useRefNormal = false;
    module.refreshReferenceSwitch();
    EXPECT_FALSE(module.refActiveCheck->checked());
}

TEST_F(NormalPanelsTest, ReferenceBoxSetsTheEngineSwitch) {
    NMapTools::nmapManagerInstance.useRefNormal = false;
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    // The point lies height/2 from the check's top-left in both axes, on the tick box at its left
    // rather than at the centre of the widget and its caption.
    const Vector2i box = module.refActiveCheck->absolutePosition() +
                         Vector2i(1, 1) * (module.refActiveCheck->height() / 2);
    // Three clicks toggle the box and the engine switch together: on, off, on.
    for (bool expected : {true, false, true}) {
        module.screen->cursorPosCallbackEvent(box.x(), box.y());
        module.screen->mouseButtonCallbackEvent(0, 1, 0);
        module.screen->mouseButtonCallbackEvent(0, 0, 0);
        EXPECT_EQ(module.refActiveCheck->checked(), expected);
        EXPECT_EQ(NMapTools::nmapManagerInstance.useRefNormal, expected);
    }
    // Reset because later tests read this shared switch.
    NMapTools::nmapManagerInstance.useRefNormal = false;
}

TEST_F(NormalPanelsTest, ButtonsSendTheirRequests) {
    SXNormalModule& module = *makeModule<SXNormalModule>();
    RecordingFileRequest request;
    module.fileRequest = &request;
    WinVideoRecordHelper output;
    module.videoOutput = &output;
    build(module);
    // Enabled because a video output was attached before build.
    ASSERT_TRUE(module.recordButton->enabled());

    struct Case {
        Window* window;
        Button* button;
        int recordType;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {module.generalWindow, module.loadRefNormalButton, -1, {RequestLoadRefNormal}},
        {module.paintTextureWindow, module.setTextureButton, -1, {RequestChoosePattern}},
        {module.animationWindow, module.loadAnimationButton, -1, {RequestOpenAnimation}},
        {module.recordWindow, module.recordButton, 0, {RequestExportImages}},
        {module.recordWindow, module.recordButton, 1, {RequestExportMovie}},
        // A third type is no format of the editor's.
        {module.recordWindow, module.recordButton, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->caption() + " " + std::to_string(c.recordType));
        request.codes.clear();
        // Adding a third item lets index 2 be selected; clicking record then must send no request
        // at all.
        if (c.recordType == 2) {
            const std::vector<std::string> items = {"Images", "Movie", "Other"};
            module.recordTypeCombo->setItems(items, items);
        }
        if (c.recordType >= 0) module.recordTypeCombo->setSelectedIndex(c.recordType);
        // Confirms the combo accepted the index before the click.
        if (c.recordType >= 0) {
            ASSERT_EQ(module.recordTypeCombo->selectedIndex(), c.recordType);
        }
        showOnly(module, c.window);
        click(module, c.button);
        // codes holds every request the click sent; the clear at the top of the loop limits it to
        // this case.
        EXPECT_EQ(request.codes, c.codes);
    }
}

TEST_F(NormalPanelsTest, RecordStaysDisabledWithoutAnOutputAndButtonsNeedNoRequestObject) {
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    // No video output at build, so record stays disabled.
    EXPECT_FALSE(module.recordButton->enabled());
    for (auto [window, button] : {std::pair{module.generalWindow, module.loadRefNormalButton},
                                  std::pair{module.paintTextureWindow, module.setTextureButton},
                                  std::pair{module.animationWindow, module.loadAnimationButton},
                                  std::pair{module.recordWindow, module.recordButton}}) {
        // With no fileRequest set these clicks must not crash; nothing records them.
        showOnly(module, window);
        click(module, button);
    }
    // A request object attached later hears only what comes after it.
    RecordingFileRequest request;
    module.fileRequest = &request;
    showOnly(module, module.recordWindow);
    // Record is still disabled, so even with a request object this click sends nothing.
    click(module, module.recordButton);
    EXPECT_TRUE(request.codes.empty());
    showOnly(module, module.generalWindow);
    click(module, module.loadRefNormalButton);
    EXPECT_EQ(request.codes, std::vector<int>{RequestLoadRefNormal});
}

TEST_F(NormalPanelsTest, ModeCombosSwitchTheShownWindow) {
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    struct Case {
        ComboBox* combo;
        int item;
        Window* shown;
        int paintMode;
        int animationMode;
    };
    const Case cases[] = {
        {module.paintModeCombos[0], 3, module.blurWindow, PaintBlur, 0},
        {module.paintModeCombos[3], 1, module.paintHeightWindow, PaintHeight, 0},
        {module.paintModeCombos[1], 4, module.specularWindow, PaintSpecular, 0},
        {module.paintModeCombos[4], 0, module.generalWindow, PaintGeneral, 0},
        {module.animationModeCombos[0], 1, module.recordWindow, PaintGeneral, 1},
        {module.animationModeCombos[1], 0, module.animationWindow, PaintGeneral, 0},
    };
    showOnly(module, module.generalWindow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown->title() + " " + std::to_string(c.item));
        // The first animation case must start from the animation window, since its combo must be
        // visible to be clicked.
        if (c.combo == module.animationModeCombos[0]) showOnly(module, module.animationWindow);
        ASSERT_TRUE(c.combo->window()->visible());
        // Open the popup, let a frame place it, then choose the item.
        click(module, c.combo);
        // update lays out the popup before its item buttons are clicked.
        module.update(kWidth, kHeight);
        ASSERT_LT(c.item, int(c.combo->itemButtons().size()));
        click(module, c.combo->itemButtons()[c.item]);
        EXPECT_TRUE(c.shown->visible());
        EXPECT_EQ(module.paintMode, c.paintMode);
        EXPECT_EQ(module.animationMode, c.animationMode);
        EXPECT_EQ(c.combo->selectedIndex(), c.item);
        int shownCount = 0;
        for (Window* w : module.allWindows()) shownCount += w->visible();
        // Choosing an item leaves exactly one window showing.
        EXPECT_EQ(shownCount, 1);
        module.update(kWidth, kHeight);
    }
}

TEST_F(NormalPanelsTest, EmptiedNumberBoxShowsItsDefaultOnLeavingIt) {
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    struct Case {
        Window* window;
        TextBox* box;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {module.generalWindow, module.bevelFactorBox, "50", "50.0"},
        {module.paintHeightWindow, module.heightDepthBox, "5", "5.0"},
        {module.generalWindow, module.bevelSmoothBox, "35", "35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        showOnly(module, c.window);
        ASSERT_EQ(c.box->value(), c.before);
        click(module, c.box);
        ASSERT_TRUE(c.box->focused());
        // End moves to the end of the text; each later key press removes one character, once per
        // character of the old value, leaving the edit text empty.
        module.screen->keyCallbackEvent(269, 0);  // End
        for (size_t i = 0; i < c.before.size(); ++i) module.screen->keyCallbackEvent(259, 0);
        EXPECT_EQ(c.box->editText(), "");
        // Leaving it: a press on the empty screen beside the window.
        module.screen->cursorPosCallbackEvent(kWidth - 20, kHeight / 2);
        module.screen->mouseButtonCallbackEvent(0, 1, 0);
        module.screen->mouseButtonCallbackEvent(0, 0, 0);
        EXPECT_FALSE(c.box->focused());
        // On losing focus an empty box shows its default string, "50.0" for bevel factor although
        // it started as "50".
        EXPECT_EQ(c.box->value(), c.after);
    }
}

TEST_F(NormalPanelsTest, ReadersParseTheBoxesAndFallBackWithoutPanels) {
    SXNormalModule& bare = *makeModule<SXNormalModule>();
    // bare is never built, so every control pointer is unset and each reader returns its fallback:
    // parsed "50" and "5", slider 0.1, checks as given.
    EXPECT_FLOAT_EQ(bare.numberValue(bare.bevelFactorBox, "50"), 50.0f);
    EXPECT_EQ(bare.integerValue(bare.blurLevelBox, "5"), 5);
    EXPECT_FLOAT_EQ(bare.sliderValue(bare.heightFalloffSlider, 0.1f), 0.1f);
    EXPECT_TRUE(bare.checkValue(bare.transparentNormalsCheck, true));
    EXPECT_FALSE(bare.checkValue(bare.smartSurfaceCheck, false));

    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    module.bevelFactorBox->setValue("  12.5x");
    module.blurLevelBox->setValue("7.9");
    module.heightFalloffSlider->setValue(0.75f);
    module.smartSurfaceCheck->setChecked(true);
    // Readers parse leniently: leading spaces and trailing junk are ignored ("  12.5x" gives
    // 12.5), and integers truncate ("7.9" gives 7).
    EXPECT_FLOAT_EQ(module.numberValue(module.bevelFactorBox, "50"), 12.5f);
    EXPECT_EQ(module.integerValue(module.blurLevelBox, "5"), 7);
    EXPECT_FLOAT_EQ(module.sliderValue(module.heightFalloffSlider, 0.1f), 0.75f);
    EXPECT_TRUE(module.checkValue(module.smartSurfaceCheck, false));
}

// Needs no GL context or project, so it is a plain TEST.
TEST(NumberParsing, SaturatesWhereAtofAndAtoiWouldNotFit) {
    const float big = std::numeric_limits<float>::max();
    struct Case {
        const char* text;
        float asFloat;
        int asInt;
    };
    // Floats beyond float range, including infinity, become plus or minus float max, and NaN
    // becomes 0. Integers stop at the first non-digit ("1e3" gives 1, "-2.5" gives -2) and clamp,
    // so "2147483648" gives INT_MAX; "inf" gives integer 0 as it has no digits.
    const Case cases[] = {
        {"50", 50.0f, 50},
        {"50.0", 50.0f, 50},
        {"-2.5", -2.5f, -2},
        {"  12x", 12.0f, 12},
        {"\t+7", 7.0f, 7},
        {".5", 0.5f, 0},
        {"", 0.0f, 0},
        {"abc", 0.0f, 0},
        {"-", 0.0f, 0},
        {"1e3", 1000.0f, 1},
        {"1e39", big, 1},
        {"-1e39", -big, -1},
        {"1e999", big, 1},
        {"-1e999", -big, -1},
        {"99999999999999999999", 1e20f, INT_MAX},
        {"-99999999999999999999", -1e20f, INT_MIN},
        {"2147483648", 2147483648.0f, INT_MAX},
        {"-2147483649", -2147483649.0f, INT_MIN},
        {"nan", 0.0f, 0},
        {"-NaN(12)", 0.0f, 0},
        {"inf", big, 0},
        {"-infinity", -big, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSaturatedFloat(c.text), c.asFloat);
        EXPECT_EQ(parseSaturatedInt(c.text), c.asInt);
    }
}

TEST_F(NormalPanelsTest, ScreenshotsOfEveryWindow) {
    SXNormalModule& module = *makeModule<SXNormalModule>();
    build(module);
    const std::vector<std::pair<Window*, std::string>> shots = {
        {module.generalWindow, "general"},
        {module.paintHeightWindow, "paint_height"},
        {module.paintTextureWindow, "paint_texture"},
        {module.blurWindow, "blur"},
        {module.specularWindow, "specular"},
        {module.ambientWindow, "ambient"},
        {module.animationWindow, "animation"},
        {module.recordWindow, "record"},
    };
    for (const auto& [window, name] : shots) {
        SCOPED_TRACE(name);
        showOnly(module, window);
        // One frame per window with only that window shown, read back and saved as
        // normal_panels_<name>.png.
        module.update(kWidth, kHeight);
        const std::vector<unsigned char> rgba = readFramePixels(kWidth, kHeight);
        EXPECT_FALSE(
            saveArtefactPng("normal_panels_" + name + ".png", rgba, kWidth, kHeight).empty());
        // The window's body is drawn opaque over the dark scene; beside it the clear colour.
        const Vector2i inside = window->position() + Vector2i(window->width() / 2, 40);
        const Vector2i beside = window->position() + Vector2i(window->width() + 25, 60);
        EXPECT_GT(window->width(), 200);
        const std::array<int, 4> body = framePixel(rgba, kWidth, inside.x(), inside.y());
        const std::array<int, 4> clear = framePixel(rgba, kWidth, beside.x(), beside.y());
        EXPECT_NE(body, clear);
        // The sample beside the window must have a red channel of 26 within 2, the clear colour.
        EXPECT_NEAR(clear[0], 26, 2);
    }
}

}  // namespace
