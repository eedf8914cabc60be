#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixtures.h"
#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "recording/record_frames.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using enginefixtures::readText;

namespace {

const int kSide = 96;
// Room left on the full disk: every file below needs more, so each write gets partway.
const size_t kRoomLeft = 8192;
const int kUnavailable = 77;

std::string join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

cv::Mat noiseImage(int rows, int cols) {
    cv::Mat image(rows, cols, CV_8UC4);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(256));
    return image;
}

// An engine with noisy maps, so every image and document it writes is far above the room left.
nmapManager noisyEngine() {
    cv::setRNGSeed(11);
    nmapManager engine;
    engine.textureMap = noiseImage(kSide, kSide);
    engine.textureMap.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    engine.depthMap = enginefixtures::randomField(kSide, kSide, 2);
    engine.depthLayers = {enginefixtures::randomField(kSide, kSide, 3)};
    engine.specularMap.create(kSide, kSide, CV_8UC1);
    cv::randu(engine.specularMap, 0, 256);
    engine.refNormalMap.create(kSide, kSide, CV_32FC3);
    cv::randu(engine.refNormalMap, -1.0, 1.0);
    engine.useRefNormal = true;
    return engine;
}

// Collects what went wrong in the child; the parent turns each line into a failure.
struct Report {
    std::ostringstream lines;
    void check(bool ok, const std::string& what) {
        if (!ok) lines << what << "\n";
    }
};

// Takes every byte the disk has left, then gives back kRoomLeft of it.
bool fillDisk(const std::string& folder) {
    const std::string filler = join(folder, "filler");
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(1 << 16, 'f');
    size_t total = 0;
    for (;;) {
        const ssize_t n = write(fd, block.data(), block.size());
        if (n > 0) {
            total += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    const bool full = errno == ENOSPC;
    const bool shrunk = total > kRoomLeft && ftruncate(fd, total - kRoomLeft) == 0;
    close(fd);
    return full && shrunk;
}

using Instrument = std::function<bool(const std::string& folder)>;

// Mounts a small tmpfs over the folder, seen only in this process's own mount namespace.
bool mountSmallDisk(const std::string& folder) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("velluma_full", folder.c_str(), "tmpfs", 0, "size=4m,mode=0700") == 0;
}

// Every writer fails on the full disk and leaves the previous file byte for byte.
void runOnFullDisk(const std::string& folder, const std::function<bool()>& makeFull,
                   Report& report) {
    const std::string project = join(folder, "project");
    const std::string sprite = join(folder, "sprite.png");
    mkdir(project.c_str(), 0700);
    nmapManager engine = noisyEngine();
    const cv::Mat reference = engine.refNormalMap;
    bool ready = saveMatAsPng(sprite, engine.textureMap) && engine.createProject(project, sprite);
    // A new project starts without reference normals; this one has them.
    engine.refNormalMap = reference;
    ready = ready && engine.generateAmbientPng(project, 2, 5.0f, 0) &&
            engine.exportDepthImages(project) && engine.saveDepthData(project) &&
            engine.saveLayersData(project) && engine.saveRefNormalData(project) &&
            engine.saveSpecularData(project);
    const std::string copied = join(folder, "copied.png");
    ready = ready && fileCopy(sprite, copied);
    report.check(ready, "the project could not be set up");
    if (!ready) return;
    std::vector<unsigned char> frame(64 * 64 * 4);
    std::mt19937 random(5);
    for (unsigned char& b : frame) b = static_cast<unsigned char>(random());
    setenv("TMPDIR", folder.c_str(), 1);
    saveRecordBitmap(frame.data(), 64, 64);
    report.check(recordFrameFiles.size() == 1, "a frame was not saved before the disk filled");

    std::map<std::string, std::string> before;
    for (const std::string& name : folderEntries(project))
        before[join(project, name)] = readText(join(project, name));
    before[copied] = readText(copied);

    // Different maps, so a write that got through would change the files.
    nmapManager changed = noisyEngine();
    cv::randu(changed.depthMap, -4.0, 4.0);
    cv::randu(changed.specularMap, 0, 256);
    changed.depthLayers[0] = changed.depthMap.clone();
    changed.textureMap.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[0] ^= 0x55; });

    if (!makeFull()) {
        report.check(false, "the disk could not be filled");
        return;
    }
    report.check(!saveMatAsPng(normalPngPath(project), noiseImage(kSide, kSide)), "saveMatAsPng");
    report.check(!changed.saveNormalPng(project), "saveNormalPng");
    report.check(!changed.saveSpecularPng(project), "saveSpecularPng");
    report.check(!changed.generateAmbientPng(project, 2, 5.0f, 0), "generateAmbientPng");
    report.check(!changed.exportDepthImages(project), "exportDepthImages");
    report.check(!changed.saveDepthData(project), "saveDepthData");
    report.check(!changed.saveLayersData(project), "saveLayersData");
    report.check(!changed.saveRefNormalData(project), "saveRefNormalData");
    report.check(!changed.saveSpecularData(project), "saveSpecularData");
    report.check(!writeBytesReplacing(copied, std::string(3 * kRoomLeft, 'x')),
                 "writeBytesReplacing");
    report.check(!fileCopy(normalPngPath(project), copied), "fileCopy");

    // The documents load, so the project opens although its images cannot be rewritten.
    nmapManager opened;
    report.check(opened.loadProjectFiles(project), "loadProjectFiles of a full disk's project");
    report.check(enginefixtures::sameBytes(opened.depthMap, engine.depthMap),
                 "the opened project's height");
    nmapManager creator = noisyEngine();
    report.check(!creator.createProject(join(folder, "second"), sprite), "createProject");

    saveRecordBitmap(frame.data(), 64, 64);
    report.check(recordFrameFiles.size() == 2 && recordFrameFiles[1].empty(),
                 "a frame on the full disk did not keep an empty place");
    report.check(unkeptRecordFrames.size() == 1 && unkeptRecordFrames[0].index == 1 &&
                     unkeptRecordFrames[0].temporaryFolder == folder &&
                     !unkeptRecordFrames[0].reason.empty(),
                 "a frame on the full disk was not kept without its folder and reason");

    for (const auto& file : before)
        report.check(readText(file.first) == file.second, "changed: " + file.first);
    for (const std::string& name : folderEntries(project))
        report.check(before.count(join(project, name)) == 1, "left behind: " + name);
    for (const std::string& name : folderEntries(folder))
        report.check(name[0] != '.', "left behind: " + name);
    removeTempRecordFolder();
}

// Runs the scenario in a child process under the instrument; the child's report, or
// kUnavailable when the instrument cannot be set up here.
int runInChild(bool useTmpfs, const std::string& folder, std::string& failures) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(channel[0]);
        Report report;
        if (useTmpfs) {
            if (!mountSmallDisk(folder)) _exit(kUnavailable);
            runOnFullDisk(
                folder, [&folder] { return fillDisk(folder); }, report);
        } else {
            const auto limitFileSize = [] {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{kRoomLeft, kRoomLeft};
                return setrlimit(RLIMIT_FSIZE, &limit) == 0;
            };
            runOnFullDisk(folder, limitFileSize, report);
        }
        const std::string text = report.lines.str();
        if (write(channel[1], text.data(), text.size()) < 0) _exit(2);
        _exit(0);
    }
    close(channel[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) failures.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The engine's writers on a disk with no room: each reports false and loses nothing, on a
// small full tmpfs of its own mount namespace and under a file size limit.
TEST(FullDisk, EveryWriteFailsAndKeepsThePreviousFile) {
    int instruments = 0;
    for (const bool useTmpfs : {true, false}) {
        std::string failures;
        TempFolder folder;
        const int result = runInChild(useTmpfs, folder.path(), failures);
        if (result == kUnavailable) continue;
        ++instruments;
        const char* name = useTmpfs ? "full tmpfs" : "file size limit";
        EXPECT_EQ(result, 0) << name;
        EXPECT_EQ(failures, "") << name;
    }
    if (instruments == 0) GTEST_SKIP() << "neither a private tmpfs nor a file size limit here";
}
