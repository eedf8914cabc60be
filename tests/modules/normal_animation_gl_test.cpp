/*
 * Runs the normal-map editor on a fixture project in Animation Preview and checks animation
 * loading and its failures, playback timing, how the preview entity follows textures and lighting,
 * and frame recording. Time is driven by the test: frameClock returns clockSeconds, and frame()
 * advances it by frameSeconds before update(). That makes preview steps, missing-file retries and
 * recording deterministic. Loading goes through openAnimation() and then a frame, which is when
 * the file is read. Recording captures frames into recordFrameFiles, and videoOutput encodes them
 * on its own thread, which waitForDone() polls.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/tarvique.h"
#include "animation/tarvique_animation.h"
#include "animation/tarvique_manager.h"
#include "modules/normal_module.h"
#include "modules/support/fixture_project.h"
#include "modules/support/frame_capture.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "recording/record_frames.h"
#include "recording/video_output_helper.h"
#include "render/render_triangles_entity.h"
#include "support/gl_test_context.h"
#include "support/temp_folder.h"
#include "toolkit/check_box.h"
#include "toolkit/list_box.h"
#include "toolkit/message_dialog.h"
#include "toolkit/screen.h"
#include "toolkit/slider.h"
#include "toolkit/text_box.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

GlTestContext& glContext() {
    static GlTestContext context(kWidth, kHeight);
    return context;
}

// With VELLUMA_TEST_DATA unset the result is "/" plus the name, so the data files are not found.
std::string dataFile(const std::string& name) {
    const char* folder = std::getenv("VELLUMA_TEST_DATA");
    return std::string(folder ? folder : "") + "/" + name;
}

// On a failed load the vector is returned empty, and width and height are as loadWinImage left
// them.
std::vector<unsigned char> readImage(const std::string& path, int& width, int& height) {
    unsigned char* rgba = loadWinImage(path, width, height);
    std::vector<unsigned char> pixels;
    if (rgba) pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    std::free(rgba);
    return pixels;
}

// Polls doneFlag every millisecond for at most 20000 iterations, about 20 seconds, and returns
// whether encoding finished.
bool waitForDone(const WinVideoRecordHelper& helper) {
    for (int i = 0; i < 20000 && !helper.doneFlag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return helper.doneFlag;
}

// The editor on a fixture project, in Animation Preview with the fixture animation loaded.
class AnimationTest : public testing::Test {
protected:
    // A fresh project and module for each test; init output is swallowed, and texturesDirty makes
    // the first frame load the project's textures.
    void SetUp() override {
        ASSERT_TRUE(glContext().ok()) << glContext().error();
        glContext().makeCurrent();
        project = std::make_unique<FixtureProject>();
        ASSERT_TRUE(project->ok());
        module = makeModule<SXNormalModule>();
        testing::internal::CaptureStdout();
        module->init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(module->usable());
        ASSERT_TRUE(module->panelsBuilt);
        module->videoOutput = &output;
        // The module reads time only through this clock, so frameSeconds fully decides the gap
        // between frames.
        module->frameClock = [this] { return clockSeconds; };
        module->texturesDirty = true;
        module->setViewMode(ViewAnimationPreview);
        frame();
    }
    // Encoding is stopped and the record folder removed before the module and project go, so no
    // encode thread outlives them. The module is cleared before the project is reset.
    void TearDown() override {
        output.stopEncoding();
        removeTempRecordFolder();
        module = nullptr;
        project.reset();
    }
    // A frame drawn frameSeconds after the one before.
    void frame() {
        // The clock moves before update(), so each frame sees exactly frameSeconds since the
        // previous one.
        clockSeconds += frameSeconds;
        module->update(kWidth, kHeight);
    }
    // As the editor view does with the path chosen in its dialog.
    void load(const std::string& path) {
        // openAnimation() only records the request; the file is read during the frame, so that
        // frame's stderr is kept.
        module->openAnimation(path);
        testing::internal::CaptureStderr();
        frame();
        stderrText = testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> clipItems() {
        // The items are copied under the list's lock, the same lock its callbacks hold.
        std::lock_guard<std::mutex> lock(module->clipsList->lock());
        return module->clipsList->items;
    }
    // Records from the text values given and returns the clip frame shown by each capture.
    std::vector<int> record(const std::string& start, const std::string& end) {
        // The range is given as text, as typed into the boxes; startRecording() takes it from
        // there.
        module->startFrameBox->setValue(start);
        module->endFrameBox->setValue(end);
        module->startRecording(outputFolder.path(), kWidth, kHeight);
        std::vector<int> shown;
        testing::internal::CaptureStdout();
        // Frames are drawn until recording stops, with 200 as a cap so a recording that never ends
        // cannot hang the test.
        for (int guard = 0; guard < 200; ++guard) {
            // The first frame starts the recording, which empties the list.
            const size_t before = guard == 0 ? 0 : recordFrameFiles.size();
            frame();
            // The capture shows the pose set before the index moved on.
            if (recordFrameFiles.size() > before) shown.push_back(module->recordFrameIndex - 1);
            if (!module->recording) break;
        }
        testing::internal::GetCapturedStdout();
        return shown;
    }

    std::unique_ptr<FixtureProject> project;
    SXNormalModule* module = nullptr;
    WinVideoRecordHelper output;
    TempFolder outputFolder;
    std::string stderrText;
    double clockSeconds = 100.0;
    double frameSeconds = 1.0 / 60.0;
};

}  // namespace

// clip_range.json holds two clips: "walk" with frames 10 to 40 and "idle" with frames 0 to 20.
// Loading selects the first clip, starts playback and copies the clip's range into the boxes.
TEST_F(AnimationTest, LoadListsClipsActivatesTheFirstAndSetsItsRange) {
    load(dataFile("clip_range.json"));
    ASSERT_TRUE(module->animationManager);
    EXPECT_FALSE(module->animationPending);
    EXPECT_EQ(clipItems(), (std::vector<std::string>{"walk", "idle"}));
    EXPECT_EQ(module->animationManager->activeClipName, "walk");
    EXPECT_TRUE(module->animationManager->playing);
    EXPECT_TRUE(module->animationManager->target->useAnchorPoints);
    EXPECT_EQ(module->startFrameBox->value(), "10");
    EXPECT_EQ(module->endFrameBox->value(), "40");
    ASSERT_NE(module->animationEntity, nullptr);
    EXPECT_TRUE(module->animationEntity->visible);
    EXPECT_EQ(module->animationEntity->texture, module->spriteTexture);
    EXPECT_EQ(module->animationEntity->triangleCount, 4);

    // Selecting the second clip (inside the list's callback, which holds its lock).
    {
        std::lock_guard<std::mutex> lock(module->clipsList->lock());
        // The selection is set by hand, then selectClip() runs as the list's callback would, still
        // holding the lock.
        module->clipsList->selection = {1};
        module->selectClip();
    }
    EXPECT_EQ(module->animationManager->activeClipName, "idle");
    EXPECT_EQ(module->startFrameBox->value(), "0");
    EXPECT_EQ(module->endFrameBox->value(), "20");

    // Loading again (an icon click) resets the list to the first clip.
    load(dataFile("clip_range.json"));
    EXPECT_EQ(module->animationManager->activeClipName, "walk");
    EXPECT_EQ(module->startFrameBox->value(), "10");
}

// Either a parse error or invalid data leaves the loaded animation, entity and clip list as they
// were. It also raises one "Invalid Animation" message naming the path, and stderr starts with the
// parser's line.
TEST_F(AnimationTest, ParseFailureKeepsThePreviousAnimationAndSaysWhy) {
    load(dataFile("clip_range.json"));
    const auto manager = module->animationManager;
    renderGeneralTrianglesEntity* entity = module->animationEntity;

    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"{ not json", "LoadTarviqueJSONData() - Error parsing JSON!"},
        {"{\"mesh\": {}}", "LoadTarviqueJSONData() - ERROR! Invalid animation data: "},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = folder.file("bad.json");
        std::ofstream(path, std::ios::binary) << c.text;
        // Cleared each time so a stale title from the previous case cannot satisfy the check.
        module->messageTitle.clear();
        load(path);
        EXPECT_FALSE(module->animationPending);
        EXPECT_EQ(module->animationManager, manager);
        EXPECT_EQ(module->animationEntity, entity);
        EXPECT_EQ(clipItems(), (std::vector<std::string>{"walk", "idle"}));
        EXPECT_EQ(module->messageTitle, "Invalid Animation");
        EXPECT_EQ(module->messageText, "The animation file could not be read: " + path + ".");
        // 1 means the message opens on the next frame.
        EXPECT_EQ(module->messageCountdown, 1);
        EXPECT_EQ(stderrText.rfind(c.line, 0), 0u) << stderrText;
    }

    // A missing file keeps the request pending and changes nothing.
    module->messageTitle.clear();
    // A missing file is not an error: the request stays pending to be retried and no message is
    // set.
    load(folder.file("missing.json"));
    EXPECT_TRUE(module->animationPending);
    EXPECT_EQ(module->animationManager, manager);
    EXPECT_EQ(module->messageTitle, "");
}

// A truncated copy of the fixture is reported once, however many frames, view changes or undos
// follow. Choosing it again reports it again, and the mended file loads as a new manager.
TEST_F(AnimationTest, ABrokenFileIsReportedOnceNamingIt) {
    load(dataFile("clip_range.json"));
    const auto manager = module->animationManager;
    std::ifstream source(dataFile("clip_range.json"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(source)),
                           std::istreambuf_iterator<char>());
    TempFolder folder;
    const std::string path = folder.file("truncated.json");
    // Half the text cannot parse, so this file is broken but does exist.
    std::ofstream(path, std::ios::binary) << text.substr(0, text.size() / 2);
    const auto messages = [&] {
        int count = 0;
        for (panelkit::Widget* child : module->screen->children())
            if (dynamic_cast<panelkit::MessageDialog*>(child)) ++count;
        return count;
    };

    load(path);
    frame();
    // Back to Animation Preview through another view, as the view icons do it.
    module->setViewMode(ViewEditNormalMap);
    frame();
    module->setViewMode(ViewAnimationPreview);
    // Set as the view icons do, which asks for the animation again.
    module->animationPending = true;
    frame();
    // An undo, as the window does it.
    module->texturesDirty = true;
    // The undo path marks textures dirty and, with an animation loaded, requests it again; neither
    // repeats the report.
    if (module->animationManager) module->animationPending = true;
    frame();
    frame();

    EXPECT_EQ(messages(), 1);
    EXPECT_EQ(module->messageTitle, "Invalid Animation");
    EXPECT_EQ(module->messageText, "The animation file could not be read: " + path + ".");
    EXPECT_FALSE(module->animationPending);
    EXPECT_EQ(module->animationManager, manager);

    // Chosen again in the dialog, it is tried and reported again; mended, it loads.
    load(path);
    frame();
    EXPECT_EQ(messages(), 2);
    // The full text is written back over the broken file before the same path is chosen again.
    std::ofstream(path, std::ios::binary) << text;
    load(path);
    ASSERT_TRUE(module->animationManager);
    EXPECT_NE(module->animationManager, manager);
    EXPECT_EQ(messages(), 2);
}

// Each case starts from runTime 12 and checks one frame's advance at a given speed. The three
// pairs fit 0.5 + 2.5 × speed frames per paint: 0.5, 1.25 and 3.0. The entity's positions then
// match the rig's render points.
TEST_F(AnimationTest, PreviewAdvancesBySpeedStepAndPosesTheEntity) {
    load(dataFile("clip_range.json"));
    struct Case {
        float speed;
        float framesPerPaint;
    };
    const Case cases[] = {{0.0f, 0.5f}, {0.3f, 1.25f}, {1.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        module->playbackSpeedSlider->setValue(c.speed);
        module->animationManager->runTime = 12.0f;
        frame();
        EXPECT_NEAR(module->animationManager->runTime, 12.0f + c.framesPerPaint, 1e-4);
        const TarviqueModule::Tarvique& tarvique = *module->animationManager->target;
        ASSERT_EQ(module->animationEntity->positions.size(), tarvique.renderPoints.size());
        // Steps through the points three values at a time and compares the first two of each
        // group.
        for (size_t i = 0; i < tarvique.renderPoints.size(); i += 3) {
            EXPECT_FLOAT_EQ(module->animationEntity->positions[i], tarvique.renderPoints[i]);
            EXPECT_FLOAT_EQ(module->animationEntity->positions[i + 1],
                            tarvique.renderPoints[i + 1]);
        }
    }
    // The entity takes the panel's lighting.
    module->lightingCheck->setChecked(false);
    // These panel controls feed the entity on the next frame.
    module->emissiveSlider->setValue(0.8f);
    frame();
    EXPECT_FALSE(module->animationEntity->lit);
    EXPECT_FLOAT_EQ(module->animationEntity->ambientFactor, 0.8f);
    EXPECT_FLOAT_EQ(module->animationEntity->specularPower, 50.5f);
    EXPECT_EQ(module->animationEntity->lightPos, module->lightPosition);

    // Outside Animation Preview the entity is hidden and the clock stands still.
    module->setViewMode(ViewEditNormalMap);
    // Time is read after leaving the preview so the check shows one more frame does not move it.
    const float time = module->animationManager->runTime;
    frame();
    EXPECT_FALSE(module->animationEntity->visible);
    EXPECT_EQ(module->animationManager->runTime, time);
}

// At speed 0 each step is half a clip frame, so runTime rises by 0.5 per step. Continuing the
// trace in the comment below: after -0.3 is left, 0.6 more gives 0.3, which rounds to no step.
TEST_F(AnimationTest, PreviewStepsFollowTheTimeSinceTheLastPreviewFrame) {
    load(dataFile("clip_range.json"));
    // Speed 0: one step is half a clip frame.
    module->playbackSpeedSlider->setValue(0.0f);
    frame();
    struct Case {
        double sixtieths;  // time since the frame before, in 1/60 s
        float steps;
    };
    // Rounded to whole steps, whatever is left over counting towards the next frame (2.4 leaves
    // 0.4, so 0.3 more makes one step, which leaves -0.3); a frame later than four steps moves
    // four and drops the rest.
    const Case cases[] = {{1.0, 1}, {3.0, 3}, {2.4, 2}, {0.3, 1}, {0.6, 0}, {10.0, 4}, {1.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sixtieths);
        // Reset every case so only the steps from this frame are measured; the carried remainder
        // is kept between cases.
        module->animationManager->runTime = 12.0f;
        frameSeconds = c.sixtieths / 60.0;
        frame();
        EXPECT_NEAR(module->animationManager->runTime, 12.0f + 0.5f * c.steps, 1e-4);
    }

    // Back in the preview after a while away, the first frame moves one step.
    module->setViewMode(ViewEditNormalMap);
    // Two seconds away would be far more than four steps if it counted.
    frameSeconds = 2.0;
    frame();
    module->setViewMode(ViewAnimationPreview);
    module->animationManager->runTime = 12.0f;
    frame();
    EXPECT_NEAR(module->animationManager->runTime, 12.5f, 1e-4);
}

// A missing file is retried about every half second rather than on every frame, and it neither
// asks for a frame nor is read on frames drawn for other reasons.
TEST_F(AnimationTest, AMissingFileIsLookedForTwiceASecond) {
    load(dataFile("clip_range.json"));
    module->setViewMode(ViewEditNormalMap);
    // With the banner done and Edit Normal Map in view, nothing else asks for a frame, so
    // needsFrame() reflects the retry alone.
    module->bannerCountdown = 0;
    frame();
    EXPECT_FALSE(module->needsFrame());
    const std::string missing = outputFolder.file("later.json");
    load(missing);
    ASSERT_TRUE(module->animationPending);
    EXPECT_FALSE(module->needsFrame()) << "a missing file asked for the next frame at once";
    // Frames drawn for other reasons do not look for it either.
    std::filesystem::copy_file(dataFile("clip_range.json"), missing);
    frameSeconds = 0.1;
    frame();
    EXPECT_TRUE(module->animationPending);
    // Now 0.55 s after the request, past the half-second retry, so a frame is wanted and that
    // frame loads the file.
    clockSeconds += 0.45;
    EXPECT_TRUE(module->needsFrame());
    frame();
    EXPECT_FALSE(module->animationPending);
}

// The entity always points at the module's current textures after a reload. When the ambient map
// is gone the entity is hidden rather than drawn without it.
TEST_F(AnimationTest, EntityFollowsTextureReloadsAndHidesWithoutAMap) {
    load(dataFile("clip_range.json"));
    renderGeneralTrianglesEntity* entity = module->animationEntity;
    // Every engine write renames a new file into place, so each reload makes new textures.
    ASSERT_TRUE(NMapTools::nmapManagerInstance.saveNormalPng(project->path()));
    // Marked dirty as the window does after a write, so the next frame reloads.
    module->texturesDirty = true;
    frame();
    EXPECT_EQ(entity->normalTexture, module->normalTexture);
    EXPECT_EQ(entity->texture, module->spriteTexture);
    EXPECT_EQ(entity->ambientTexture, module->ambientTexture);
    EXPECT_EQ(entity->specularTexture, module->specularTexture);
    EXPECT_TRUE(entity->visible);

    // Removing ambient.png makes the next reload leave ambientTexture null.
    std::filesystem::remove(project->file("ambient.png"));
    module->texturesDirty = true;
    frame();
    EXPECT_EQ(module->ambientTexture, nullptr);
    EXPECT_EQ(entity->ambientTexture, nullptr);
    EXPECT_FALSE(entity->visible);
}

// Saves a screenshot of the paused preview and checks that the body reads as lit sprite colour
// against the clear.
TEST_F(AnimationTest, LitPreviewScreenshot) {
    load(dataFile("clip_range.json"));
    module->playbackSpeedSlider->setValue(0.0f);
    for (int i = 0; i < 120; ++i) frame();  // past the banner
    // Paused at frame 30: the arm is half bent.
    // A frame draws the pose its previous frame set.
    module->animationManager->runTime = 30.0f;
    // Two frames: the first sets the pose for runTime 30, the second draws it.
    frame();
    frame();
    const std::vector<unsigned char> pixels = readFramePixels(kWidth, kHeight);
    EXPECT_FALSE(saveArtefactPng("normal_animation_preview.png", pixels, kWidth, kHeight).empty());
    // The body square (world -8 to 0 across) shows the lit sprite colour; the background the
    // clear colour.
    const std::array<int, 4> body = framePixel(pixels, kWidth, kWidth / 2 - 60, kHeight / 2 + 60);
    const std::array<int, 4> clear = framePixel(pixels, kWidth, kWidth - 60, kHeight / 2);
    EXPECT_GT(body[0], clear[0] + 20);
    EXPECT_GT(body[0], body[2]);
    EXPECT_NEAR(clear[0], 26, 2);
}

// A range of 0 to 100 is clamped to the walk clip's 10 to 40, giving 31 captures, one per clip
// frame. Files are in range order, so index 2 is frame 12 and index 30 is frame 40.
TEST_F(AnimationTest, RecordingCapturesTheClampedRangeOneFrameEach) {
    load(dataFile("clip_range.json"));
    output.formatCode = WinVideoRecordHelper::kFormatPngSequence;
    output.outputPath = outputFolder.path();

    std::vector<int> expected;
    for (int f = 10; f <= 40; ++f) expected.push_back(f);
    EXPECT_EQ(record("0", "100"), expected);
    EXPECT_EQ(recordFrameFiles.size(), 31u);
    EXPECT_EQ(module->recordStartFrame, 10);
    EXPECT_EQ(module->recordEndFrame, 40);
    EXPECT_EQ(recordFrameWidth, kWidth);
    EXPECT_EQ(recordFrameHeight, kHeight);
    ASSERT_TRUE(waitForDone(output));
    // A frame after encoding finishes is when the module would raise an export failure.
    frame();
    EXPECT_TRUE(output.lastExportOk);
    EXPECT_NE(module->messageTitle, "Export Failed");
    int width = 0, height = 0;
    const std::vector<unsigned char> frame12 = readImage(recordFrameFiles[2], width, height);
    const std::vector<unsigned char> frame40 = readImage(recordFrameFiles[30], width, height);
    ASSERT_EQ(width, kWidth);
    EXPECT_NE(frame12, frame40);
    // The sequence is written as export_ files numbered from 0, so 00030 is the 31st frame.
    EXPECT_TRUE(std::filesystem::exists(outputFolder.file("export_00030.png")));

    // Start equal to End: one frame, the same picture as frame 12 of the long recording.
    EXPECT_EQ(record("12", "12"), std::vector<int>{12});
    ASSERT_EQ(recordFrameFiles.size(), 1u);
    // The same clip frame must give the same image whether recorded alone or within a range.
    EXPECT_EQ(readImage(recordFrameFiles[0], width, height), frame12);
    ASSERT_TRUE(waitForDone(output));

    // Start above End records the start frame alone.
    EXPECT_EQ(record("30", "20"), std::vector<int>{30});
    ASSERT_TRUE(waitForDone(output));
}

// Recording 14 to 17 again with frames a quarter second apart must capture the same four images:
// recording steps by clip frame, not by elapsed time.
TEST_F(AnimationTest, RecordedFramesDoNotDependOnHowLateTheyAreDrawn) {
    load(dataFile("clip_range.json"));
    output.formatCode = WinVideoRecordHelper::kFormatPngSequence;
    output.outputPath = outputFolder.path();
    const auto captures = [] {
        std::vector<std::vector<unsigned char>> images;
        for (const std::string& file : recordFrameFiles) {
            int width = 0, height = 0;
            images.push_back(readImage(file, width, height));
        }
        return images;
    };
    EXPECT_EQ(record("14", "17"), (std::vector<int>{14, 15, 16, 17}));
    const auto onTime = captures();
    ASSERT_TRUE(waitForDone(output));
    frameSeconds = 0.25;
    EXPECT_EQ(record("14", "17"), (std::vector<int>{14, 15, 16, 17}));
    EXPECT_TRUE(captures() == onTime) << "a late frame changed the movie";
    ASSERT_TRUE(waitForDone(output));
}

// Each refusal stops recording before any frame is captured. It sets "Nothing Recorded" with the
// reason, prints the reason, and leaves doneFlag set and no frame files. A width of 70000 is used
// to make the off-screen target fail.
TEST_F(AnimationTest, RecordingIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        bool loaded;
        int width;
        int height;
        const char* reason;
    };
    const Case cases[] = {
        {"no animation", false, kWidth, kHeight, "No animation with an active clip is loaded."},
        {"zero width", true, 0, kHeight, "The view has no size to record (0 x 768)."},
        {"negative height", true, kWidth, -3, "The view has no size to record (1024 x -3)."},
        {"target incomplete", true, 70000, 16,
         "The off-screen target for the frames could not be made."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The animation is loaded only once, for the first case that needs it, and stays for the
        // rest.
        if (c.loaded && !module->animationManager) load(dataFile("clip_range.json"));
        module->messageTitle.clear();
        module->startRecording(outputFolder.path(), c.width, c.height);
        EXPECT_FALSE(module->recording);
        testing::internal::CaptureStdout();
        frame();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(module->recording);
        EXPECT_FALSE(module->recordRequestPending);
        EXPECT_EQ(module->messageTitle, "Nothing Recorded");
        EXPECT_EQ(module->messageText, c.reason);
        EXPECT_NE(printed.find(c.reason), std::string::npos) << printed;
        EXPECT_TRUE(output.doneFlag);
        EXPECT_TRUE(recordFrameFiles.empty());
    }

    // While an export runs its frames stay where they are.
    saveRecordBitmap(std::vector<unsigned char>(16, 0).data(), 2, 2);
    // doneFlag false makes the previous export look still in progress.
    output.doneFlag = false;
    module->startRecording(outputFolder.path(), kWidth, kHeight);
    testing::internal::CaptureStdout();
    frame();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(module->recording);
    EXPECT_EQ(module->messageText, "The previous recording is still being encoded.");
    // The earlier frame file is still listed, so the refused start did not clear it.
    EXPECT_EQ(recordFrameFiles.size(), 1u);
    // Set back so the output is not left looking busy after the test.
    output.doneFlag = true;
}

// Encoding into a folder that does not exist fails after both frames are captured. The next frame
// raises "Export Failed" naming the folder, and only once.
TEST_F(AnimationTest, FailedExportRaisesItsMessage) {
    load(dataFile("clip_range.json"));
    output.formatCode = WinVideoRecordHelper::kFormatPngSequence;
    output.outputPath = outputFolder.file("gone");
    EXPECT_EQ(record("10", "11"), (std::vector<int>{10, 11}));
    ASSERT_TRUE(waitForDone(output));
    frame();
    EXPECT_EQ(module->messageTitle, "Export Failed");
    EXPECT_EQ(module->messageText, "The folder " + outputFolder.file("gone") + " does not exist.");
    // Raised once.
    module->messageTitle.clear();
    // Another frame after clearing the title raises nothing, so the failure is not reported twice.
    frame();
    EXPECT_EQ(module->messageTitle, "");
}
