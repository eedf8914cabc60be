/*
 * Defines the data nodes' process-wide instances: one clip "default" over frames 0 to 280, empty
 * capture managers and holders, a skin swap collection whose only swap "Default" is active, and a
 * morph shape with value 128.
 */
#include "animation/data_node_defaults.h"

namespace dataExSerialize {
namespace {

SkinSwapCollection defaultSkinSwaps() {
    SkinSwapCollection collection;
    collection.addSwap("Default");
    collection.activeSwapName = collection.swapNames().front();
    return collection;
}

MorphCoordsEncode::MorphShape defaultMorphShape() {
    MorphCoordsEncode::MorphShape shape;
    shape.value = 128;
    return shape;
}

}  // namespace

std::vector<meshAnimClip> animClipList{meshAnimClip("default", 0, 280)};
meshAnimPoseCaptureManager poseCaptureManager;
meshAnimCaptureManager animCaptureManager;
anchorPointHolder anchorPoints;
vertAttachHolder vertAttachments;
SkinSwapCollection skinSwaps = defaultSkinSwaps();
MorphCoordsEncode::MorphShape morphShape = defaultMorphShape();

}  // namespace dataExSerialize
