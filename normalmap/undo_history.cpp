#include "normalmap/undo_history.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <string>

#include "normalmap/atomic_write.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"

namespace NMapTools {

namespace {

// A deep copy into target, row blocks in parallel, reusing target's buffer when no one else
// shares it.
void parallelCopyInto(const cv::Mat& source, cv::Mat& target) {
    const bool ownBuffer = target.u && target.u->refcount == 1;
    if (!ownBuffer || target.size() != source.size() || target.type() != source.type())
        target.release();
    if (source.dims > 2 || source.empty()) {
        source.copyTo(target);
        return;
    }
    target.create(source.rows, source.cols, source.type());
    const size_t rowBytes = static_cast<size_t>(source.cols) * source.elemSize();
    cv::parallel_for_(cv::Range(0, source.rows), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            std::memcpy(target.ptr(i), source.ptr(i), rowBytes);
    });
}

void copyLayersInto(const std::vector<cv::Mat>& source, std::vector<cv::Mat>& target) {
    target.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) parallelCopyInto(source[i], target[i]);
}

// The bytes of the file; false when it cannot be opened (an empty file gives true).
bool readAmbientBytes(const std::string& path, std::vector<char>& bytes) {
    bytes.clear();
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 0) return false;
    bytes.resize(static_cast<size_t>(length));
    file.seekg(0, std::ios::beg);
    file.read(bytes.data(), length);
    bytes.resize(static_cast<size_t>(file.gcount()));
    return true;
}

// The engine's current state with the folder's ambient bytes, in target's buffers.
void snapshotInto(const nmapManager& engine, const std::string& folder, nmapSnapshot& target) {
    parallelCopyInto(engine.depthMap, target.height);
    parallelCopyInto(engine.textureMap, target.sprite);
    parallelCopyInto(engine.specularMap, target.specular);
    copyLayersInto(engine.depthLayers, target.layers);
    target.ambientPngPresent = readAmbientBytes(ambientPngPath(folder), target.ambientPngBytes);
}

// Moves the newest snapshot of from into the maps and the current state to the front of to.
// The maps trade buffers with the snapshots instead of being copied.
void stepHistory(nmapManager& engine, const std::string& folder, std::list<nmapSnapshot>& from,
                 std::list<nmapSnapshot>& to) {
    if (from.empty()) return;
    nmapSnapshot& restored = from.front();
    nmapSnapshot current;
    std::swap(current.height, engine.depthMap);
    std::swap(current.sprite, engine.textureMap);
    std::swap(current.specular, engine.specularMap);
    current.layers.swap(engine.depthLayers);
    current.ambientPngPresent = readAmbientBytes(ambientPngPath(folder), current.ambientPngBytes);
    std::swap(engine.depthMap, restored.height);
    std::swap(engine.textureMap, restored.sprite);
    std::swap(engine.specularMap, restored.specular);
    engine.depthLayers.swap(restored.layers);
    const std::vector<char> bytes = std::move(restored.ambientPngBytes);
    // An ambient file that already holds the restored bytes is left as it is.
    const bool present = restored.ambientPngPresent &&
                         !(current.ambientPngPresent && current.ambientPngBytes == bytes);
    from.pop_front();
    to.push_front(std::move(current));
    engine.refreshAfterRestore(folder, bytes, present);
}

}  // namespace

nmapSnapshot makeSnapshot(const cv::Mat& height, const cv::Mat& sprite, const cv::Mat& specular,
                          const std::vector<char>& ambientBytes,
                          const std::vector<cv::Mat>& layers) {
    nmapSnapshot snapshot;
    snapshot.height = height.clone();
    snapshot.sprite = sprite.clone();
    snapshot.specular = specular.clone();
    snapshot.ambientPngBytes = ambientBytes;
    snapshot.layers.reserve(layers.size());
    for (const cv::Mat& layer : layers) snapshot.layers.push_back(layer.clone());
    return snapshot;
}

void restoreSnapshot(const nmapSnapshot& snapshot, cv::Mat& height, cv::Mat& sprite,
                     cv::Mat& specular, std::vector<char>& ambientBytes,
                     std::vector<cv::Mat>& layers) {
    height = snapshot.height.clone();
    sprite = snapshot.sprite.clone();
    specular = snapshot.specular.clone();
    ambientBytes = snapshot.ambientPngBytes;
    layers.clear();
    for (const cv::Mat& layer : snapshot.layers) layers.push_back(layer.clone());
}

void nmapManager::pushUndo(const std::string& folder) {
    const size_t limit = maxUndo > 0 ? static_cast<size_t>(maxUndo) : 0;
    // A full history hands its oldest snapshot's buffers to the new one.
    nmapSnapshot snapshot;
    if (limit > 0 && undoList.size() >= limit) {
        snapshot = std::move(undoList.back());
        undoList.pop_back();
    }
    snapshotInto(*this, folder, snapshot);
    undoList.push_front(std::move(snapshot));
    while (undoList.size() > limit) undoList.pop_back();
}

void nmapManager::undo(const std::string& folder) {
    stepHistory(*this, folder, undoList, redoList);
}

void nmapManager::redo(const std::string& folder) {
    stepHistory(*this, folder, redoList, undoList);
}

bool nmapManager::refreshAfterRestore(const std::string& folder,
                                      const std::vector<char>& ambientBytes, bool ambientPresent) {
    bool written = saveNormalPng(folder);
    written = saveSpecularPng(folder) && written;
    // The ambient file is put back from its bytes, with no image to keep.
    kept_.drop(keptAmbient);
    if (ambientPresent)
        written = writeBytesReplacing(ambientPngPath(folder),
                                      std::string(ambientBytes.begin(), ambientBytes.end())) &&
                  written;
    return written;
}

void nmapManager::resetForProjectSwitch() {
    undoList.clear();
    redoList.clear();
    refNormalMap.release();
    useRefNormal = false;
}

}  // namespace NMapTools
