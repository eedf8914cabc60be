#pragma once

#include <array>
#include <list>
#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "normalmap/file_stamp.h"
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
enum keptImageKind { keptNormal = 0, keptSprite = 1, keptAmbient = 2, keptSpecular = 3 };

// Images the engine wrote project files from (or read the sprite into), each with the stamp its
// file had then: a texture may take the pixels instead of decoding the file only while the file
// still has that stamp, whoever wrote to it since.
struct keptImages {
    std::array<cv::Mat, 4> image;
    // Colour already premultiplied by alpha as the decoder gives it (the sprite).
    std::array<bool, 4> premultiplied{};
    std::array<fileStamp, 4> stamp;

    void keep(int kind, const cv::Mat& held, const fileStamp& fileHeld, bool premultipliedColour) {
        image[kind] = held;
        stamp[kind] = fileHeld;
        premultiplied[kind] = premultipliedColour;
    }
    void drop(int kind) {
        image[kind].release();
        stamp[kind] = fileStamp();
    }
    // Records the outcome of writing the file at path from the image.
    void recordWrite(int kind, const cv::Mat& written, bool ok, const std::string& path) {
        if (ok)
            keep(kind, written, readFileStamp(path), false);
        else
            drop(kind);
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

    // Hands over the image the file of the kind was last written from (or the sprite last read
    // from it), with the file's stamp, and forgets it; false when there is none, the last write
    // failed or the file at path no longer has the stamp it had then (engine orientation).
    // The image shares a buffer that the next write of that kind reuses.
    bool takeKeptImage(int kind, const std::string& path, cv::Mat& image, bool& premultiplied,
                       fileStamp& stamp);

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
    // file could not be written. Without a stored ambient file "ambient.png" is left alone;
    // the ambient image kept from a generation is dropped either way.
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
    // Written from const members: keeping an image changes nothing the engine shows.
    mutable keptImages kept_;
};

// The one process-wide engine.
extern nmapManager nmapManagerInstance;
// The open project's folder; empty until a project is loaded.
extern std::string currentProjectPath;

// An RGBA buffer (rows top first) into a 4-channel byte matrix of width rows and height columns;
// frees the buffer when takeOwnership is set. Always true.
bool rgbaToMat(unsigned char* rgba, int width, int height, cv::Mat& out, bool takeOwnership);

}  // namespace NMapTools
