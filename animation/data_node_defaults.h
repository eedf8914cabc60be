#pragma once

#include <vector>

#include "animation/data_node_records.h"
#include "animation/data_node_skin_swap.h"

// The data nodes' process-wide instances, built at start-up.
namespace dataExSerialize {

extern std::vector<meshAnimClip> animClipList;
extern meshAnimPoseCaptureManager poseCaptureManager;
extern meshAnimCaptureManager animCaptureManager;
extern anchorPointHolder anchorPoints;
extern vertAttachHolder vertAttachments;
extern SkinSwapCollection skinSwaps;
extern MorphCoordsEncode::MorphShape morphShape;

}  // namespace dataExSerialize
