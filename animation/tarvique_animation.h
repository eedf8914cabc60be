#pragma once

#include <string>
#include <vector>

#include "animation/frame_caches.h"
#include "animation/tarvique_document.h"

namespace TarviqueModule {

// One clip of the file, its key frames expanded into a cache per frame of its range.
class TarviqueAnimation {
public:
    TarviqueAnimation(const TarviqueJSONDocument& document, const std::string& clipName);
    virtual ~TarviqueAnimation();
    TarviqueAnimation(const TarviqueAnimation&) = delete;
    TarviqueAnimation& operator=(const TarviqueAnimation&) = delete;

    void LoadClipData(const std::string& clipName, JSONValue root);
    void PoseFromFrameCache(float time, float* output, int pointCount);

    std::string name;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    meshBoneCacheManager boneCache;
    meshDisplacementCacheManager displacementCache;
    meshUVWarpCacheManager uvWarpCache;
    meshOpacityCacheManager opacityCache;
    // Posed points stored ahead of time, 3 floats a point per frame.
    std::vector<std::vector<float>> cachedRenderPoints;

private:
    void loadClip(JSONValue clip, const TarviqueDocumentIndex& index);
};

}  // namespace TarviqueModule
