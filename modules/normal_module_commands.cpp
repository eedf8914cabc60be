#include "modules/normal_module.h"

void SXNormalModule::generateNormalMap() {}
void SXNormalModule::generateAmbientOcclusion() {}
void SXNormalModule::toggleTransparentNormals(bool) {}
void SXNormalModule::setReferenceActive(bool) {}
void SXNormalModule::applyStroke(const std::array<float, 2>&) {}
void SXNormalModule::loadPatternTexture() {}
