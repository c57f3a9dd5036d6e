#pragma once

#include "base/base.h"

// GLSL ES 3.00 without the version line. The batch shader takes the switches CLIPPED, CUTOUT, AREAS and MIPMAPS, and
// KIND, the brush.
extern const char* const kBatchVertexShader;
extern const char* const kBatchFragmentShader;

// Full-target passes: one triangle that covers the viewport.
extern const char* const kPassVertexShader;
extern const char* const kBlurFragmentShader;
extern const char* const kGradeFragmentShader;
