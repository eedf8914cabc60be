/*
 * Builds the module's eight tool windows on the screen once and reads their controls back with
 * fallbacks. Helpers in the anonymous namespace create a window with a group layout and a
 * two-column grid. They then add label-and-control rows, storing each new control through a
 * pointer to the member that should hold it. Each of the five paint windows and the two animation
 * windows opens with a mode combo whose callback switches the mode, and only the general window
 * starts visible. buildPanels needs a screen and does nothing once panelsBuilt is set, while each
 * value reader returns its fallback for a null control.
 */
#include "modules/file_request.h"
#include "modules/normal_module.h"
#include "modules/number_parsing.h"
#include "normalmap/nmap_manager.h"
#include "recording/video_output_helper.h"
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

// An optional minus sign, digits, an optional point, then at least one digit.
const char* const kNumberFormat = "[-]?[0-9]*\\.?[0-9]+";

// Every panel window starts at the origin with the same group layout; visible picks the window the
// user sees first.
Window* makeWindow(Widget* parent, const std::string& title, bool visible) {
    auto* window = new Window(parent, title);
    window->setPosition(0, 0);
    window->setLayout(new GroupLayout(15, 6, 14, 20));
    window->setVisible(visible);
    return window;
}

// Two columns filled row by row: labels right-aligned, controls filling the second column.
Widget* makeGrid(Window* window) {
    auto* grid = new Widget(window);
    // Horizontal with two columns means widgets fill left to right, so each label must be followed
    // by exactly one control: one extra or missing widget shifts every later label into the
    // control column.
    auto* layout = new GridLayout(Orientation::Horizontal, 2, 15, 5, Alignment::Middle);
    layout->setColumnAlignment({Alignment::Maximum, Alignment::Fill});
    layout->setSpacing(0, 10);
    grid->setLayout(layout);
    return grid;
}

Label* addLabel(Widget* grid, const std::string& text) {
    auto* label = new Label(grid, text, "sans-bold");
    label->setFontSize(18);
    return label;
}

// The box starts with value and is given defaultValue separately, so the two can differ, as with
// Bevel Factor showing 50 with a default of 50.0.
TextBox* addNumberBox(Widget* grid, const std::string& value, const std::string& defaultValue) {
    auto* box = new TextBox(grid, "Untitled");
    box->setEditable();
    box->setFixedSize(100, 20);
    box->setValue(value);
    box->setDefaultValue(defaultValue);
    box->setFontSize(16);
    // kNumberFormat rejects exponents such as 1e5, a leading plus and a trailing point such as 5.,
    // since at least one digit must follow the optional point.
    box->setFormat(kNumberFormat);
    return box;
}

// Sliders are 200 pixels wide unless a row asks for another width.
Slider* addSlider(Widget* grid, float value, int width = 200) {
    auto* slider = new Slider(grid);
    slider->setValue(value);
    slider->setFixedWidth(width);
    return slider;
}

CheckBox* addCheckBox(Widget* grid, const std::string& caption, bool checked) {
    auto* box = new CheckBox(grid, caption);
    box->setFontSize(18);
    box->setChecked(checked);
    return box;
}

Button* addButton(Widget* parent, const std::string& caption, int fontSize) {
    auto* button = new Button(parent, caption);
    button->setButtonFontSize(fontSize);
    return button;
}

// Writes the new box through box so buildPanels fills a member pointer in one call; the label is
// added first so it lands in the left column.
void addNumberRow(Widget* grid, const std::string& label, TextBox** box, const std::string& value,
                  const std::string& defaultValue) {
    addLabel(grid, label);
    *box = addNumberBox(grid, value, defaultValue);
}

void addSliderRow(Widget* grid, const std::string& label, Slider** slider, float value,
                  int width = 200) {
    addLabel(grid, label);
    *slider = addSlider(grid, value, width);
}

}  // namespace

// Called once per paint window, so paintModeCombos gains one combo per window. The index passed to
// setPaintMode follows the item order: 0 General, 1 Paint Height, 2 Paint Texture, 3 Blur, 4
// Specular.
void SXNormalModule::buildPaintModeCombo(Window* window) {
    auto* label = new Label(window, "Main Mode", "sans-bold");
    label->setFontSize(20);
    auto* combo =
        new ComboBox(window, {"General", "Paint Height", "Paint Texture", "Blur", "Specular"});
    combo->setButtonFontSize(20);
    combo->setCallback([this](int index) { setPaintMode(index); });
    paintModeCombos.push_back(combo);
}

// Same pattern for the two animation windows: index 0 General or 1 Record goes to
// setAnimationMode, and each combo is collected in animationModeCombos.
void SXNormalModule::buildAnimationModeCombo(Window* window) {
    auto* label = new Label(window, "Main Mode", "sans-bold");
    label->setFontSize(20);
    auto* combo = new ComboBox(window, {"General", "Record"});
    combo->setButtonFontSize(20);
    combo->setCallback([this](int index) { setAnimationMode(index); });
    animationModeCombos.push_back(combo);
}

void SXNormalModule::buildPanels() {
    // paintMode is reset on every call, even when the early return below skips building, matching
    // the general window being the visible one.
    paintMode = PaintGeneral;
    // Without a screen there is nothing to attach windows to. panelsBuilt makes repeat calls do
    // nothing, instead of creating every window again and overwriting the member pointers.
    if (!screen || panelsBuilt) return;

    generalWindow = makeWindow(screen, "Generate Normal Map", true);
    buildPaintModeCombo(generalWindow);
    {
        Widget* grid = makeGrid(generalWindow);
        addNumberRow(grid, "Bevel Factor", &bevelFactorBox, "50", "50.0");
        addNumberRow(grid, "Bevel Smooth", &bevelSmoothBox, "35", "35");
        addNumberRow(grid, "Colour Factor", &colourFactorBox, "50", "50.0");
        addNumberRow(grid, "Colour Smooth", &colourSmoothBox, "15", "15");
        addNumberRow(grid, "Light X Degrees", &lightXBox, "30", "30");
        addNumberRow(grid, "Light Y Degrees", &lightYBox, "30", "30");
        addLabel(grid, "Smart Surface");
        smartSurfaceCheck = addCheckBox(grid, "Active", false);
        addLabel(grid, "Transparent Normals");
        transparentNormalsCheck = addCheckBox(grid, "Active", true);
        transparentNormalsCheck->setCallback(
            [this](bool checked) { toggleTransparentNormals(checked); });
        loadRefNormalButton = addButton(grid, "Load Ref Normal Map", 18);
        loadRefNormalButton->setCallback([this] { sendRequest(RequestLoadRefNormal); });
        // The check starts from the manager's current useRefNormal instead of a fixed value;
        // refreshReferenceSwitch re-reads the same flag later.
        refActiveCheck = addCheckBox(grid, "Active", NMapTools::nmapManagerInstance.useRefNormal);
        refActiveCheck->setCallback([this](bool state) { setReferenceActive(state); });
        addNumberRow(grid, "Ref Normal Map Factor", &refFactorBox, "15.0", "15.0");
        // This Light Z slider is 100 wide, half the default used by the other slider rows.
        addSliderRow(grid, "Light Z", &generalLightZSlider, 0.5f, 100);
    }
    generateButton = addButton(generalWindow, "Generate", 17);
    generateButton->setCallback([this] { generateNormalMap(); });

    paintHeightWindow = makeWindow(screen, "Generate Normal Map", false);
    buildPaintModeCombo(paintHeightWindow);
    {
        Widget* grid = makeGrid(paintHeightWindow);
        addNumberRow(grid, "Depth", &heightDepthBox, "5", "5.0");
        addSliderRow(grid, "Affect Radius", &heightAffectSlider, 0.0f);
        addSliderRow(grid, "Falloff Radius", &heightFalloffSlider, 0.1f);
        addSliderRow(grid, "Brush Strength", &heightStrengthSlider, 0.1f);
    }

    paintTextureWindow = makeWindow(screen, "Generate Normal Map", false);
    buildPaintModeCombo(paintTextureWindow);
    {
        Widget* grid = makeGrid(paintTextureWindow);
        addNumberRow(grid, "Depth", &textureDepthBox, "5", "5.0");
        addNumberRow(grid, "Texture Scale", &textureScaleBox, "1.0", "1.0");
        addSliderRow(grid, "Affect Radius", &textureAffectSlider, 0.0f);
        addSliderRow(grid, "Falloff Radius", &textureFalloffSlider, 0.1f);
        addSliderRow(grid, "Brush Strength", &textureStrengthSlider, 0.1f);
        addLabel(grid, "Texture");
        // Fills the control column of the Texture row, with its thumbnail size matching the fixed
        // 128 by 128 panel.
        patternPanel = new ImagePanel(grid);
        patternPanel->setFixedSize(128, 128);
        patternPanel->setThumbSize(128);
    }
    setTextureButton = addButton(paintTextureWindow, "Set Texture", 18);
    setTextureButton->setCallback([this] { sendRequest(RequestChoosePattern); });

    blurWindow = makeWindow(screen, "Generate Normal Map", false);
    buildPaintModeCombo(blurWindow);
    {
        Widget* grid = makeGrid(blurWindow);
        addNumberRow(grid, "Blur Level", &blurLevelBox, "5", "5");
        addSliderRow(grid, "Affect Radius", &blurAffectSlider, 0.01f);
        addSliderRow(grid, "Falloff Radius", &blurFalloffSlider, 0.1f);
        addSliderRow(grid, "Brush Strength", &blurStrengthSlider, 0.1f);
    }

    specularWindow = makeWindow(screen, "Generate Specular Map", false);
    buildPaintModeCombo(specularWindow);
    {
        Widget* grid = makeGrid(specularWindow);
        addNumberRow(grid, "Specular", &specularValueBox, "100", "100");
        addSliderRow(grid, "Affect Radius", &specularAffectSlider, 0.01f);
        addSliderRow(grid, "Falloff Radius", &specularFalloffSlider, 0.1f);
    }

    // Unlike the paint and animation windows, the ambient window gets no mode combo, so its grid
    // comes right after the title.
    ambientWindow = makeWindow(screen, "Generate Ambient Occlusion Map", false);
    {
        Widget* grid = makeGrid(ambientWindow);
        addNumberRow(grid, "Num Rays", &numRaysBox, "5", "5");
        addNumberRow(grid, "Max Occlusion", &maxOcclusionBox, "1.0", "1.0");
        addNumberRow(grid, "Smooth", &ambientSmoothBox, "5", "5");
    }
    ambientGenerateButton = addButton(ambientWindow, "Generate", 17);
    ambientGenerateButton->setCallback([this] { generateAmbientOcclusion(); });

    animationWindow = makeWindow(screen, "Animation Preview", false);
    buildAnimationModeCombo(animationWindow);
    {
        Widget* grid = makeGrid(animationWindow);
        addSliderRow(grid, "Playback Speed", &playbackSpeedSlider, 0.3f);
        addLabel(grid, "Animation Clips");
        // Fixed at 200 by 50 so a long clip list cannot widen or lengthen the grid.
        clipsList = new ListBox(grid, "Clips", "sans");
        clipsList->setFontSize(18);
        clipsList->setFixedWidth(200);
        clipsList->setFixedHeight(50);
        clipsList->setCallback([this] { selectClip(); });
        addSliderRow(grid, "Emissive", &emissiveSlider, 0.3f);
        addSliderRow(grid, "Specular Power", &specularPowerSlider, 0.5f);
        addLabel(grid, "Specular Colour");
        specularColourWheel = new ColorWheel(grid);
        specularColourWheel->setColor(Color(0.7f, 0.7f, 0.7f, 1.0f));
        ambientOcclusionCheck = addCheckBox(grid, "Ambient Occlusion", true);
        lightingCheck = addCheckBox(grid, "Lighting", true);
        addSliderRow(grid, "Light Z", &animationLightZSlider, 0.5f);
    }
    loadAnimationButton = addButton(animationWindow, "Load Tarvique Animation...", 17);
    loadAnimationButton->setCallback([this] { sendRequest(RequestOpenAnimation); });

    recordWindow = makeWindow(screen, "Animation Preview", false);
    buildAnimationModeCombo(recordWindow);
    {
        Widget* grid = makeGrid(recordWindow);
        addLabel(grid, "Type");
        recordTypeCombo = new ComboBox(grid, {"Images", "Movie"});
        recordTypeCombo->setButtonFontSize(20);
        addNumberRow(grid, "Start Frame", &startFrameBox, "0", "0");
        addNumberRow(grid, "End Frame", &endFrameBox, "0", "0");
    }
    recordButton = addButton(recordWindow, "Record", 18);
    recordButton->setCallback([this] {
        // Index 0 sends RequestExportImages and 1 sends RequestExportMovie; any other index sends
        // no request.
        int type = recordTypeCombo->selectedIndex();
        if (type == 0)
            sendRequest(RequestExportImages);
        else if (type == 1)
            sendRequest(RequestExportMovie);
    });
    // The frame keeps this in step with the output object's done flag.
    recordButton->setEnabled(videoOutput != nullptr && videoOutput->doneFlag.load());

    // Set only after every member pointer has been assigned, so a later call cannot see a
    // half-built set.
    panelsBuilt = true;
}

void SXNormalModule::refreshReferenceSwitch() {
    // A null check box is skipped, so calling this before the panels exist does nothing.
    if (refActiveCheck) refActiveCheck->setChecked(NMapTools::nmapManagerInstance.useRefNormal);
}

// A null box parses fallback instead, e.g. numberValue(nullptr, "50.0") gives 50.0f. Text past the
// float range saturates to plus or minus the largest float.
float SXNormalModule::numberValue(TextBox* box, const char* fallback) const {
    return parseSaturatedFloat(box ? box->value() : std::string(fallback));
}

// The integer parser stops at a point, so "12.7" gives 12, and "99999999999" saturates to INT_MAX.
int SXNormalModule::integerValue(TextBox* box, const char* fallback) const {
    return parseSaturatedInt(box ? box->value() : std::string(fallback));
}

float SXNormalModule::sliderValue(Slider* slider, float fallback) const {
    return slider ? slider->value() : fallback;
}

bool SXNormalModule::checkValue(CheckBox* box, bool fallback) const {
    return box ? box->checked() : fallback;
}

// Same order as the paint mode combo's items, General through Specular.
std::array<Window*, 5> SXNormalModule::paintWindows() const {
    return {generalWindow, paintHeightWindow, paintTextureWindow, blurWindow, specularWindow};
}

// All eight windows, including the ambient, animation and record windows that are outside the
// paint modes.
std::array<Window*, 8> SXNormalModule::allWindows() const {
    return {generalWindow,  paintHeightWindow, paintTextureWindow, blurWindow,
            specularWindow, ambientWindow,     animationWindow,    recordWindow};
}
