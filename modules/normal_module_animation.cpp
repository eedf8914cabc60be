#include "modules/normal_module.h"

void SXNormalModule::loadAnimation() {}
void SXNormalModule::selectClip() {}
void SXNormalModule::syncClipRange() {}
void SXNormalModule::animationStep() {}
void SXNormalModule::startRecording(const std::string&, int, int) {}
void SXNormalModule::runPendingRecording() {}
void SXNormalModule::recordFrame(int, int) {}
void SXNormalModule::checkExportResult() {}
