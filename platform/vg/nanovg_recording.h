#pragma once

#include <string>
#include <vector>

#include "platform/vg/nanovg_layer.h"

// A back end that draws nothing and records every call made on its context, with the drawing
// state in effect, so that callers can be tested without OpenGL. Its fonts have fixed metrics:
// every code point advances 0.5 × size, the ascender is 0.8 × size, the descender −0.2 × size and
// the line height equals the size. Memory fonts need only non-empty data; file fonts need a file
// that can be read.

struct NVGrecordedCall {
    std::string name;         // the call, e.g. "nvgRoundedRect"
    std::vector<float> args;  // its numeric arguments in order (colours as r, g, b, a)
    std::string text;         // its string argument (font name, file name or text), if any;
                              // for nvgCreateFont the name and the file name, a newline between
    // State when the call was made.
    float xform[6];
    float scissorXform[6];
    float scissorExtent[2];  // -1, -1 without a scissor
    NVGpaint fillPaint;
    NVGpaint strokePaint;
    NVGpaint paint;  // for paint calls (gradients, patterns), the paint they returned
    float strokeWidth;
    float globalAlpha;
    std::string fontFace;  // empty when none is set
    float fontSize;
    float fontBlur;
    int textAlign;
    float lineHeight;
};

NVGcontext* nvgCreateRecording(int flags);
// Same as nvgDeleteGL3.
void nvgDeleteRecording(NVGcontext* ctx);
// The calls made so far; an empty list for a context of another back end or a null one.
const std::vector<NVGrecordedCall>& nvgRecordedCalls(NVGcontext* ctx);
void nvgClearRecording(NVGcontext* ctx);
