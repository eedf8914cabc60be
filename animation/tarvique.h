#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/json_reader.h"
#include "animation/mesh_render_bone_composition.h"
#include "animation/tarvique_document.h"

namespace TarviqueModule {

// A region's uv warp that an active uv swap can select by tag.
struct TarviqueUVSwapPacket {
    glm::vec2 localOffset{0.0f, 0.0f};
    glm::vec2 globalOffset{0.0f, 0.0f};
    glm::vec2 scale{1.0f, 1.0f};
    int tag = 0;
};

// The loaded animation's rest model and the mesh the editor draws. The arrays are never resized
// after construction: the regions keep their addresses.
class Tarvique {
public:
    explicit Tarvique(const TarviqueJSONDocument& document);
    virtual ~Tarvique();
    Tarvique(const Tarvique&) = delete;
    Tarvique& operator=(const Tarvique&) = delete;

    std::vector<int> indices;
    std::vector<float> restPoints;
    std::vector<float> uvs;
    std::vector<float> renderPoints;
    int pointCount = 0;
    int indexCount = 0;
    std::unique_ptr<meshRenderBoneComposition> composition;
    std::vector<std::string> clipNames;
    std::map<std::string, std::vector<TarviqueUVSwapPacket>> uvSwapPackets;
    std::map<std::string, int> activeUVSwaps;
    std::map<std::string, glm::vec2> anchorPoints;
    bool useAnchorPoints = false;
};

// The Tarvique and its reference count in one allocation.
std::shared_ptr<Tarvique> makeSharedTarvique(const TarviqueJSONDocument& document);

std::unique_ptr<meshBone> ReadSkeleton(const JSONMemberNode* rootMembers, const char* name);
std::vector<std::unique_ptr<meshRenderRegion>> ReadRegions(JSONValue mesh, const char* name,
                                                           const int* indices,
                                                           const float* restPoints, float* uvs);
std::map<std::string, std::vector<TarviqueUVSwapPacket>> ReadUVSwapItems(JSONValue items);
std::map<std::string, glm::vec2> ReadAnchorPoints(JSONValue items);

}  // namespace TarviqueModule
