/*
 * Runs the project editor's GL panel. It creates the normal-map module on the first frame with a
 * project open, feeds it pointer, wheel and key input, and serves the module's file and export
 * requests. Each input handler takes panelMutex; those that change editing state also take the
 * module's editMutex. A left press goes first to the toolkit screen and only reaches the view if
 * the screen declines it; dragRouting remembers which side took it, so moves and the release
 * follow the same route. Requests arrive through ShadevoxFileRequest, which queues them on this
 * panel, and both exports go through startRecordingTo, which refuses while recordingBusy.
 */
#include "shell/editor_view.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include "modules/normal_module.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/normal_map.h"
#include "recording/video_output_helper.h"
#include "render/render_manager.h"
#include "shell/exit_cleanup.h"
#include "shell/file_requests.h"
#include "shell/project_messages.h"
#include "shell/shell_port.h"
#include "toolkit/screen.h"

namespace {

// The paint modes are the range PaintHeight to PaintSpecular. Strokes are started and applied only
// in these.
bool isPaintMode(int mode) {
    return mode >= PaintHeight && mode <= PaintSpecular;
}

// Example: "clip.mp4" ends with ".mp4" but "clip.MP4" does not, because the comparison is
// case-sensitive.
bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

WinShadevoxMeshPanel::WinShadevoxMeshPanel(wxWindow* parent, const wxGLAttributes& canvasAttributes,
                                           const wxGLContextAttrs& contextAttributes)
    : WinBaseGLPanel(parent, canvasAttributes, contextAttributes) {}

WinShadevoxMeshPanel::~WinShadevoxMeshPanel() {
    // Clears the exit path's pointer before stopping the encoder, so runExitCleanup does not reach
    // the helper after this panel lets go of it.
    if (videoOutput) {
        setExitExport(nullptr);
        videoOutput->abandonEncoding();
    }
}

// Starts the module in the normal-map edit view with a 4:3 aspect, which renderFrame replaces with
// the canvas's own. The file request and the video helper are wired both ways, and the helper is
// registered with the exit cleanup.
void WinShadevoxMeshPanel::createModule() {
    module = makeModule<SXNormalModule>();
    module->init();
    module->aspectRatio = 4.0f / 3.0f;
    module->texturesDirty = true;
    module->setViewMode(ViewEditNormalMap);
    // The panel owns the request object and the helper; the module holds only raw pointers to
    // them.
    fileRequest = std::make_unique<ShadevoxFileRequest>(this);
    fileRequest->module = module;
    module->fileRequest = fileRequest.get();
    videoOutput = std::make_shared<WinVideoRecordHelper>();
    module->videoOutput = videoOutput.get();
    setExitExport(videoOutput.get());
}

void WinShadevoxMeshPanel::renderFrame() {
    // Nothing is drawn while the page is inactive or no project is open. A canvas of zero or
    // negative size is also skipped.
    if (!isActive || NMapTools::currentProjectPath.empty()) return;
    const wxSize size = pixelSize();
    if (size.x <= 0 || size.y <= 0) return;
    if (!module) createModule();
    // The aspect follows the canvas on every frame; for example, 1280×720 gives about 1.78.
    module->aspectRatio = static_cast<float>(size.x) / static_cast<float>(size.y);
    module->update(size.x, size.y);
}

bool WinShadevoxMeshPanel::moduleNeedsFrame() const {
    if (!isActive || NMapTools::currentProjectPath.empty()) return false;
    // The first frame with a project open makes the module.
    if (!module) return true;
    // A press taken by the view keeps frames coming for the whole drag; otherwise the module
    // decides.
    return dragRouting.press == DragRouting::Press::View || module->needsFrame();
}

bool WinShadevoxMeshPanel::framesUnpaced() const {
    return module && (module->recording || module->recordRequestPending);
}

std::array<float, 2> WinShadevoxMeshPanel::worldPosition(double x, double y) const {
    const wxSize size = pixelSize();
    // Without a renderer the rectangle stays all zeros, and viewToWorld receives it that way.
    std::array<float, 4> rect = {0.0f, 0.0f, 0.0f, 0.0f};
    if (module && module->renderer) {
        const renderRect& view = module->renderer->viewRect;
        rect = {view.minX, view.minY, view.maxX, view.maxY};
    }
    return viewToWorld(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size.x),
                       static_cast<float>(size.y), rect);
}

void WinShadevoxMeshPanel::panTo(const std::array<float, 2>& point) {
    renderManager* renderer = module->renderer;
    if (!renderer) return;
    // The centre moves against the pointer by half the world distance travelled since the last
    // event. A move of (+4, 0) shifts the centre by -2 in x.
    module->viewCentre[0] -= (point[0] - lastPointerWorld[0]) * 0.5f;
    module->viewCentre[1] -= (point[1] - lastPointerWorld[1]) * 0.5f;
    float w = module->viewWidth, h = module->viewHeight;
    // If either side is below the renderer's minimum, both sides are replaced by the minimum
    // sizes.
    if (w < renderer->minViewWidth || h < renderer->minViewHeight) {
        w = renderer->minViewWidth;
        h = renderer->minViewHeight;
    }
    const float cx = module->viewCentre[0], cy = module->viewCentre[1];
    // Rebuilds the view rectangle around the new centre, then lets the renderer keep it inside the
    // world.
    renderer->viewRect = {cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy + h / 2.0f};
    renderer->clampViewToWorld();
}

void WinShadevoxMeshPanel::onMouseMove(wxMouseEvent& event) {
    // Every input handler here takes this lock, so no two of them interleave.
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || module->recording) return;
    const auto position = pixelPosition(event);
    panelkit::ScreenX* screen = module->screen;
    // The toolkit screen sees the pointer position first, whatever route the move then takes.
    if (screen) screen->cursorPosCallbackEvent(position[0], position[1]);
    // routeMotion chooses from dragRouting, the held buttons and Alt whether this move strokes,
    // drags the light, hovers, pans or belongs to the toolkit.
    const MotionRoute route =
        routeMotion(dragRouting, event.LeftIsDown(), event.RightIsDown(), event.AltDown());
    altDragging = dragRouting.altDragging;
    const std::array<float, 2> world = worldPosition(position[0], position[1]);
    if (screen) {
        // Reset on every move, so dragActive is true only during a stroke or a light drag.
        module->dragActive = false;
        switch (route) {
            case MotionRoute::LightDrag:
            case MotionRoute::Stroke:
                module->lightDragActive = route == MotionRoute::LightDrag;
                module->dragActive = true;
                module->addStrokePoint(world);
                break;
            case MotionRoute::Hover:
                // Hover adds a point without setting dragActive.
                module->addStrokePoint(world);
                break;
            case MotionRoute::Pan:
                panTo(world);
                break;
            case MotionRoute::Toolkit:
            case MotionRoute::Nothing:
                break;
        }
    }
    // Stored after panTo has read the previous value; the next move's pan measures from it.
    lastPointerWorld = worldPosition(position[0], position[1]);
}

void WinShadevoxMeshPanel::onMouseLeftDown(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || module->recording) return;
    // Each left press starts from a clean routing state, whatever the last drag left behind.
    altDragging = false;
    dragRouting.altDragging = false;
    dragRouting.press = DragRouting::Press::None;
    module->lightDragActive = false;
    panelkit::ScreenX* screen = module->screen;
    if (!screen) return;
    const auto position = pixelPosition(event);
    screen->cursorPosCallbackEvent(position[0], position[1]);
    // A press that the toolkit's widgets consume is marked Toolkit, so the later moves and the
    // release bypass the view.
    if (screen->mouseButtonCallbackEvent(0, panelkit::ActionPress, 0)) {
        dragRouting.press = DragRouting::Press::Toolkit;
        return;
    }
    dragRouting.press = DragRouting::Press::View;
    const std::array<float, 2> world = worldPosition(position[0], position[1]);
    // Icon state and stroke points change only while the module's edit lock is held.
    std::lock_guard<std::mutex> edit(module->editMutex);
    module->iconClickActive = false;
    // A negative slot means no view icon was hit.
    const int slot = module->hitTestViewIcons(world, module->lastViewWidth, module->lastViewHeight);
    if (slot < 0) {
        // Away from the icons, a press in a paint mode places the brush and starts a new stroke at
        // this point.
        if (module->viewMode == ViewEditNormalMap && isPaintMode(module->paintMode)) {
            module->strokePoints.clear();
            module->updateBrushNode(world);
            module->strokePoints.push_back(world);
        }
        return;
    }
    module->iconClickActive = true;
    // An icon switches the view mode, and slot 3 also sets animationPending.
    module->setViewMode(viewModeForIconSlot(slot));
    if (slot == 3) module->animationPending = true;
}

void WinShadevoxMeshPanel::onMouseLeftUp(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module) return;
    altDragging = false;
    const DragRouting::Press press = dragRouting.press;
    // The routing resets on every release, including releases ignored below during a recording.
    dragRouting = DragRouting();
    lastPointerWorld = {-1.0f, -1.0f};
    panning = false;
    panelkit::ScreenX* screen = module->screen;
    if (module->recording || !screen) return;
    screen->mouseButtonCallbackEvent(0, panelkit::ActionRelease, 0);
    // A press the toolkit took ends there; a drag over the view ends as a stroke even when the
    // release happens over a panel.
    if (press != DragRouting::Press::View) return;
    const auto position = pixelPosition(event);
    const std::array<float, 2> world = worldPosition(position[0], position[1]);
    std::lock_guard<std::mutex> edit(module->editMutex);
    // An icon click ends here, and a light drag applies nothing on release. Otherwise a release in
    // a paint mode applies the stroke at the release point.
    if (module->iconClickActive)
        module->iconClickActive = false;
    else if (module->lightDragActive)
        return;
    else if (module->viewMode == ViewEditNormalMap && isPaintMode(module->paintMode))
        module->applyStroke(world);
}

void WinShadevoxMeshPanel::onMouseRightDown(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || module->recording) return;
    const auto position = pixelPosition(event);
    // Seeds the pan's reference point, so the first move measures from the press.
    lastPointerWorld = worldPosition(position[0], position[1]);
    panning = true;
    // Also set in dragRouting, which routeMotion reads to send moves to Pan.
    dragRouting.panning = true;
}

// The middle button moves the light as Alt+left does, for desktops whose window manager takes
// Alt+drag; the toolkit never sees it.
void WinShadevoxMeshPanel::onMouseMiddleDown(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || module->recording || !module->screen) return;
    const auto position = pixelPosition(event);
    const panelkit::Vector2i point(static_cast<int>(position[0]), static_cast<int>(position[1]));
    panelkit::Widget* under = module->screen->findWidget(point);
    // A press over any widget other than the screen itself belongs to the toolkit and starts
    // nothing.
    if (under && under != module->screen) return;
    dragRouting.middleDragging = true;
}

void WinShadevoxMeshPanel::onMouseMiddleUp(wxMouseEvent&) {
    std::lock_guard<std::mutex> lock(panelMutex);
    // Only a middle press that started a drag ends one; the light drag is then stopped under the
    // edit lock.
    if (!module || !dragRouting.middleDragging) return;
    dragRouting.middleDragging = false;
    std::lock_guard<std::mutex> edit(module->editMutex);
    module->lightDragActive = false;
}

void WinShadevoxMeshPanel::onMouseLeave(wxMouseEvent&) {
    std::lock_guard<std::mutex> lock(panelMutex);
    // Leaving the panel matters only during a right-button pan: the pan ends and the toolkit is
    // sent a release.
    if (!module || !panning) return;
    if (module->screen && !module->recording)
        module->screen->mouseButtonCallbackEvent(0, panelkit::ActionRelease, 0);
    lastPointerWorld = {-1.0f, -1.0f};
    panning = false;
    dragRouting.panning = false;
}

void WinShadevoxMeshPanel::onMouseWheel(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || module->recording || !module->screen) return;
    const int rotation = event.GetWheelRotation();
    // The wheel turn, scaled by five, first scrolls a toolkit widget. Only a turn the toolkit does
    // not consume zooms the view, and a factor of zero or less leaves the zoom as it is.
    if (module->screen->scrollCallbackEvent(0.0, rotation * 5.0)) return;
    const float factor = wheelZoomFactor(rotation);
    if (factor > 0.0f) module->zoom(factor);
}

void WinShadevoxMeshPanel::onKeyDown(wxKeyEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    // Without a module, the screen passed on is null.
    forwardKeyDown(event, KeyView::Editor, module ? module->screen : nullptr);
}

void WinShadevoxMeshPanel::onKeyUp(wxKeyEvent&) {
    std::lock_guard<std::mutex> lock(panelMutex);
}

void WinShadevoxMeshPanel::onChoosePatternRequest() {
    if (!module) return;
    const wxString path = shellPort().chooseFile(
        this, _("Open PNG file"), "PNG files (*.png)|*.png", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty()) return;
    // The path is handed over under the edit lock, and patternPending flags it for the module.
    std::lock_guard<std::mutex> edit(module->editMutex);
    module->patternPath = path.utf8_string();
    module->patternPending = true;
}

void WinShadevoxMeshPanel::onOpenAnimationRequest() {
    if (!module) return;
    const wxString path =
        shellPort().chooseFile(this, _("Open Animation JSON file"), "JSON files (*.json)|*.json",
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty()) return;
    module->openAnimation(path.utf8_string());
}

void WinShadevoxMeshPanel::onLoadRefNormalRequest() {
    if (!module) return;
    const wxString path = shellPort().chooseFile(
        this, _("Open PNG file"), "PNG files (*.png)|*.png", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty()) return;
    int width = 0, height = 0;
    // The size is judged from the header, before a huge file is decoded.
    const cv::Mat& sprite = NMapTools::nmapManagerInstance.textureMap;
    // A file whose header cannot be read skips the size check and goes on to loadStraightRgba.
    if (readPngSize(path.utf8_string(), width, height) &&
        (width != sprite.rows || height != sprite.cols)) {
        const ProjectMessageText& entry = projectMessageText(ProjectMessage::ReferenceNormalSize);
        showMessageBox(wxString::FromUTF8(entry.caption),
                       wxString::Format(wxString::FromUTF8(entry.text), sprite.rows, sprite.cols),
                       entry.style);
        return;
    }
    unsigned char* rgba = loadStraightRgba(path.utf8_string(), width, height);
    if (!rgba) {
        showProjectMessage(ProjectMessage::InvalidImage);
        return;
    }
    // Converted to a matrix and then to normal vectors. The reference normal map is replaced while
    // renderMutex is held.
    cv::Mat image;
    NMapTools::rgbaToMat(rgba, width, height, image, true);
    std::lock_guard<std::mutex> render(module->renderMutex);
    NMapTools::normalImageToVectors(image, NMapTools::nmapManagerInstance.refNormalMap);
}

bool WinShadevoxMeshPanel::recordingBusy() const {
    // No module counts as busy, which keeps the export requests from starting.
    if (!module) return true;
    return module->recording || module->recordRequestPending ||
           (videoOutput && !videoOutput->doneFlag.load());
}

void WinShadevoxMeshPanel::startRecordingTo(int format, const std::string& path) {
    if (recordingBusy()) return;
    // The format and path go to the helper before the module starts recording at the canvas's
    // pixel size.
    videoOutput->formatCode = format;
    videoOutput->outputPath = path;
    const wxSize size = pixelSize();
    module->startRecording(path, size.x, size.y);
}

void WinShadevoxMeshPanel::onExportImagesRequest() {
    if (recordingBusy()) return;
    const wxString path = shellPort().chooseFolder(this, "Choose Folder to export to...",
                                                   wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (path.empty()) return;
    // A PNG sequence is written into the chosen folder, which must already exist.
    startRecordingTo(WinVideoRecordHelper::kFormatPngSequence, path.utf8_string());
}

void WinShadevoxMeshPanel::onExportMovieRequest() {
    if (recordingBusy()) return;
    const wxString path = shellPort().chooseFile(
        this, _("Save Movie file"), "Movie files (*.mp4)|*.mp4", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty()) return;
    std::string movie = path.utf8_string();
    // The file dialog only questioned the name without its ending.
    if (!endsWith(movie, ".mp4")) {
        movie += ".mp4";
        // Only a name the program extended is checked here. "clip" becomes "clip.mp4", and an
        // existing clip.mp4 needs the artist's consent.
        if (wxFileExists(wxString::FromUTF8(movie)) &&
            !confirmReplaceMovie(this, wxString::FromUTF8(movie)))
            return;
    }
    startRecordingTo(WinVideoRecordHelper::kFormatMovie, movie);
}
