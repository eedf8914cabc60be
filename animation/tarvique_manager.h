/*
 * Declares a manager that keeps named animation clips for one shared Tarvique, along with the
 * playback, blending, mirroring, range and caching state its methods read. Callers register clips
 * with AddClip, pick one with ActivateClip, set playing and then call Update each step, as load()
 * and BM_PoseUpdate in the animation benchmark do. The state fields are public and set directly.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/tarvique.h"
#include "animation/tarvique_animation.h"

namespace TarviqueModule {

// Plays the clips of one loaded animation and poses it into the Tarvique's render points.
class TarviqueManager {
public:
    // Explicit, so a shared_ptr<Tarvique> never turns into a manager by implicit conversion.
    explicit TarviqueManager(std::shared_ptr<Tarvique> tarvique);
    // Virtual, so a derived manager is fully destroyed through a TarviqueManager pointer.
    virtual ~TarviqueManager();

    void AddClip(std::shared_ptr<TarviqueAnimation> clip);
    std::shared_ptr<TarviqueAnimation> FindClip(const std::string& clipName) const;
    void ActivateClip(const std::string& clipName);
    void Update(float step);
    float WrapRunTime(float time, const std::string& clipName) const;
    // Throws std::invalid_argument for a name that no clip has.
    void PoseTarvique(const std::string& clipName, float* targetPoints, float time);
    void PoseFromPointCache(const std::string& clipName, float time);
    void RefreshRegionFlags(const std::string& clipName);
    void ShiftToAnchor(BoneTable& bones, const std::string& clipName);
    void ApplyUVSwapItems();

    // Clips are held by shared_ptr, so a caller that keeps its own pointer, as load() does, shares
    // ownership with the manager.
    std::unordered_map<std::string, std::shared_ptr<TarviqueAnimation>> clips;
    std::shared_ptr<Tarvique> target;
    std::string activeClipName;
    bool playing = false;
    float runTime = 0.0f;
    float timeScale = 30.0f;
    std::vector<float> blendBuffers[2];
    bool blending = false;
    float blendFactor = 0.0f;
    std::string blendClipNames[2];
    std::unordered_map<std::string, float> clipRunTimes;
    bool mirror = false;
    bool useCustomRange = false;
    int customStart = 0;
    int customEnd = 0;
    bool loop = true;
    bool autoBlending = false;
    std::string autoBlendClipNames[2];
    float autoBlendStep = 0.1f;
    bool useCachedPoints = false;
    std::function<void(BoneTable&)> bonesHook;

private:
    TarviqueAnimation& requireClip(const std::string& clipName) const;
    void poseClip(const std::string& clipName, float* points, float time);
};

}  // namespace TarviqueModule
