#pragma once

#include <array>
#include <list>
#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "normalmap/nmap_snapshot.h"

namespace NMapTools {

// A work matrix that a member-wise copy of the engine does not share.
struct scratchMatrix {
    cv::Mat mat;
    scratchMatrix() = default;
    scratchMatrix(const scratchMatrix&) {}
    scratchMatrix& operator=(const scratchMatrix&) { return *this; }
};

// The project images the engine has just written (or read) in full, by kind.
enum freshImageKind { freshNormal = 0, freshSprite = 1, freshAmbient = 2, freshSpecular = 3 };

// Images whose files were just written from them, so that a texture can take the pixels without
// decoding the file. A copy of the engine starts without any, an assignment clears them.
struct freshImages {
    std::array<cv::Mat, 4> image;
    // Colour already premultiplied by alpha as the decoder gives it (the sprite).
    std::array<bool, 4> premultiplied{};
    freshImages() = default;
    freshImages(const freshImages&) {}
    freshImages& operator=(const freshImages&) {
        clear();
        return *this;
    }
    void clear() {
        for (cv::Mat& m : image) m.release();
    }
    // Records the outcome of writing the file of that kind from the image.
    void record(int kind, const cv::Mat& written, bool ok, bool premultipliedColour = false) {
        image[kind] = ok ? written : cv::Mat();
        premultiplied[kind] = premultipliedColour;
    }
};

// The normal-map engine: the open project's maps in the engine orientation (matrix row = image
// x, matrix column = image y from the top) and the flags that shape the normal map.
class nmapManager {
public:
    nmapManager();
    virtual ~nmapManager();
    nmapManager(const nmapManager&) = default;
    nmapManager& operator=(const nmapManager&) = default;

    // Data documents of the project folder; writers return whether they wrote, loaders whether
    // the document parsed.
    bool saveDepthData(const std::string& folder) const;
    bool saveLayersData(const std::string& folder) const;
    bool saveRefNormalData(const std::string& folder) const;
    bool saveSpecularData(const std::string& folder) const;
    bool loadDepthData(const std::string& folder);
    bool loadLayersData(const std::string& folder);
    bool loadRefNormalData(const std::string& folder);

    // The stored height plus the painted layers, masked by the sprite's alpha when asked.
    void getCombinedDepth(cv::Mat& out) const;

    // The 4-channel byte normal image of the sprite's size.
    void computeNormalImage(cv::Mat& out) const;
    bool saveNormalPng(const std::string& folder) const;
    // Writes "depth.png" and "depth_bw.png" into the folder.
    bool exportDepthImages(const std::string& folder) const;

    // The image the file of the kind was last written from, or the sprite last read, since the
    // previous take (engine orientation); false when there is none or the last write failed.
    // The image shares a buffer that the next write of that kind reuses.
    bool takeFreshImage(int kind, cv::Mat& image, bool& premultiplied) const;

    // Sets ambientMap from the combined height and writes "ambient.png".
    bool generateAmbientPng(const std::string& folder, int rays, float maxOcc, int blurs);
    // Writes "specular.png" from specularMap and the sprite's alpha.
    bool saveSpecularPng(const std::string& folder) const;

    cv::Mat depthMap;
    cv::Mat textureMap;
    cv::Mat ambientMap;
    cv::Mat specularMap;
    cv::Mat refNormalMap;
    std::vector<cv::Mat> depthLayers;
    std::list<nmapSnapshot> undoList;
    std::list<nmapSnapshot> redoList;
    int maxUndo = 10;
    bool useRefNormal = false;
    float refNormalStrength = 3.0f;
    bool alphaMaskDepth = false;

    // Undo history: snapshots of the maps and of "ambient.png", newest first.
    void pushUndo(const std::string& folder);
    void undo(const std::string& folder);
    void redo(const std::string& folder);
    // Rewrites "normal.png", "specular.png" and "ambient.png" after a restore; false when a
    // file could not be written. Without a stored ambient file "ambient.png" is left alone.
    bool refreshAfterRestore(const std::string& folder, const std::vector<char>& ambientBytes,
                             bool ambientPresent = true);
    // Forgets everything tied to the open project: both histories and the reference normals.
    void resetForProjectSwitch();

    // Project loading and creation, each built in a copy and taken over on success: a failed
    // load changes neither the engine nor the folder, a failed creation writes no file.
    // specularMap from "specular.data", else from the sprite's alpha; false (mask unchanged)
    // when the document is damaged or the mask does not fit textureMap.
    bool loadSpecularData(const std::string& folder);
    // A sprite above kMaxSpriteSide on a side fails both (checkSpriteSize names why); a load
    // whose images cannot be rewritten still succeeds, a creation fails on any unwritten file.
    bool loadProjectFiles(const std::string& folder);
    bool createProject(const std::string& folder, const std::string& spritePngPath);

private:
    // The combined height into target, reusing its buffer.
    void combineDepthInto(cv::Mat& target) const;

    mutable scratchMatrix combinedScratch_;
    mutable scratchMatrix normalImage_;
    mutable scratchMatrix specularImage_;
    mutable freshImages fresh_;
};

// The one process-wide engine.
extern nmapManager nmapManagerInstance;
// The open project's folder; empty until a project is loaded.
extern std::string currentProjectPath;

// An RGBA buffer (rows top first) into a 4-channel byte matrix of width rows and height columns;
// frees the buffer when takeOwnership is set. Always true.
bool rgbaToMat(unsigned char* rgba, int width, int height, cv::Mat& out, bool takeOwnership);

}  // namespace NMapTools
