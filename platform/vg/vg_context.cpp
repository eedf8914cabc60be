/*
 * Holds the context's state machinery: a stack of drawing states whose top every setter changes,
 * the optional recording of calls, and the frame begin, cancel and end calls forwarded to the back
 * end. createContext pushes one default state, and nvgBeginFrame resets the stack to that single
 * state and clears the path. nvgSave and nvgRestore copy and pop the top within fixed bounds. Each
 * call is recorded with a snapshot of the top state taken when record runs, which for most setters
 * is before their change.
 */
#include "platform/vg/vg_context.h"

#include <cstdlib>

namespace vg {
namespace {

// nvgSave does nothing beyond this depth but is still recorded, so a later nvgRestore pops a state
// saved earlier.
constexpr std::size_t kMaxStates = 32;

NVGpaint colorPaint(NVGcolor color) {
    // Equal inner and outer colours and an identity matrix make a plain colour paint.
    NVGpaint paint = {};
    nvgTransformIdentity(paint.xform);
    paint.innerColor = color;
    paint.outerColor = color;
    paint.kind = NVG_PAINT_COLOR;
    return paint;
}

}  // namespace

Font::~Font() {
    // freeData is set only for memory fonts handed over, and freeing a null pointer does nothing.
    std::free(freeData);
}

State defaultState() {
    State s = {};
    // Defaults are a white fill, a black stroke of width 1, miter joins, no scissor and no font,
    // so text lays out nothing until a font is chosen.
    s.fill = colorPaint(nvgRGBA(255, 255, 255, 255));
    s.stroke = colorPaint(nvgRGBA(0, 0, 0, 255));
    s.strokeWidth = 1.0f;
    s.miterLimit = 10.0f;
    s.lineJoin = NVG_MITER;
    s.lineCap = NVG_BUTT;
    s.alpha = 1.0f;
    nvgTransformIdentity(s.xform);
    nvgTransformIdentity(s.scissor.xform);
    s.scissor.extent[0] = -1.0f;
    s.scissor.extent[1] = -1.0f;
    s.fontSize = 16.0f;
    s.letterSpacing = 0.0f;
    s.lineHeight = 1.0f;
    s.fontBlur = 0.0f;
    s.textAlign = NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE;
    s.fontId = -1;
    s.shapeAntiAlias = true;
    return s;
}

State& currentState(NVGcontext* ctx) {
    // Requires a non-empty stack; createContext, nvgBeginFrame and nvgRestore each leave at least
    // one state.
    return ctx->states.back();
}

void record(NVGcontext* ctx, const char* name, std::initializer_list<float> args,
            const std::string& text) {
    // Without a recording, a call costs only this check.
    if (!ctx || !ctx->recording) return;
    const State& s = currentState(ctx);
    NVGrecordedCall call;
    call.name = name;
    call.args = args;
    call.text = text;
    for (int i = 0; i < 6; ++i) {
        call.xform[i] = s.xform[i];
        call.scissorXform[i] = s.scissor.xform[i];
    }
    call.scissorExtent[0] = s.scissor.extent[0];
    call.scissorExtent[1] = s.scissor.extent[1];
    call.fillPaint = s.fill;
    call.strokePaint = s.stroke;
    // The paint slot is cleared here; recordPaint fills it on the entry just pushed.
    call.paint = {};
    call.strokeWidth = s.strokeWidth;
    call.globalAlpha = s.alpha;
    // An invalid font leaves the face name empty.
    if (s.fontId >= 0 && s.fontId < static_cast<int>(ctx->fonts.size()))
        call.fontFace = ctx->fonts[s.fontId]->name;
    call.fontSize = s.fontSize;
    call.fontBlur = s.fontBlur;
    call.textAlign = s.textAlign;
    call.lineHeight = s.lineHeight;
    ctx->recording->push_back(std::move(call));
}

void recordPaint(NVGcontext* ctx, const char* name, std::initializer_list<float> args,
                 const NVGpaint& paint) {
    if (!ctx || !ctx->recording) return;
    // record pushes only when recording, which was just checked, so back() is the new entry.
    record(ctx, name, args);
    ctx->recording->back().paint = paint;
}

NVGcontext* createContext(std::unique_ptr<Backend> backend, int flags, bool recording) {
    // Allocated with new; nvgDeleteGL3 deletes it.
    auto* ctx = new NVGcontext;
    ctx->backend = std::move(backend);
    ctx->flags = flags;
    ctx->states.push_back(defaultState());
    if (recording) ctx->recording = std::make_unique<std::vector<NVGrecordedCall>>();
    return ctx;
}

}  // namespace vg

using vg::currentState;
using vg::record;

void nvgDeleteGL3(NVGcontext* ctx) {
    delete ctx;
}

void nvgBeginFrame(NVGcontext* ctx, float windowWidth, float windowHeight, float devicePixelRatio) {
    if (!ctx) return;
    // The state stack and path start fresh each frame. The call is recorded after the reset, so
    // its snapshot is the default state.
    ctx->states.assign(1, vg::defaultState());
    ctx->path = vg::Path();
    ctx->inFrame = true;
    ctx->frameWidth = windowWidth;
    ctx->frameHeight = windowHeight;
    ctx->devicePixelRatio = devicePixelRatio;
    record(ctx, "nvgBeginFrame", {windowWidth, windowHeight, devicePixelRatio});
    ctx->backend->beginFrame(*ctx, windowWidth, windowHeight, devicePixelRatio);
}

void nvgCancelFrame(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgCancelFrame", {});
    // The back end is told only about an open frame, and afterwards text drawing stops.
    if (ctx->inFrame) ctx->backend->cancelFrame(*ctx);
    ctx->inFrame = false;
}

void nvgEndFrame(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgEndFrame", {});
    if (ctx->inFrame) ctx->backend->endFrame(*ctx);
    ctx->inFrame = false;
}

void nvgSave(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgSave", {});
    if (ctx->states.size() >= vg::kMaxStates) return;
    ctx->states.push_back(ctx->states.back());
}

void nvgRestore(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgRestore", {});
    // The bottom state is never popped.
    if (ctx->states.size() <= 1) return;
    ctx->states.pop_back();
}

void nvgReset(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgReset", {});
    // Only the top state is reset; saved states below keep their values.
    currentState(ctx) = vg::defaultState();
}

void nvgShapeAntiAlias(NVGcontext* ctx, int enabled) {
    if (!ctx) return;
    record(ctx, "nvgShapeAntiAlias", {static_cast<float>(enabled)});
    currentState(ctx).shapeAntiAlias = enabled != 0;
}

void nvgStrokeColor(NVGcontext* ctx, NVGcolor color) {
    if (!ctx) return;
    record(ctx, "nvgStrokeColor", {color.r, color.g, color.b, color.a});
    currentState(ctx).stroke = vg::colorPaint(color);
}

void nvgStrokePaint(NVGcontext* ctx, NVGpaint paint) {
    if (!ctx) return;
    vg::State& s = currentState(ctx);
    // The paint's own matrix is followed by the current transform, so the paint stays fixed to the
    // user space now in effect. This call records after the change, so its snapshot already holds
    // the new paint.
    nvgTransformMultiply(paint.xform, s.xform);
    s.stroke = paint;
    vg::recordPaint(ctx, "nvgStrokePaint", {}, paint);
}

void nvgFillColor(NVGcontext* ctx, NVGcolor color) {
    if (!ctx) return;
    record(ctx, "nvgFillColor", {color.r, color.g, color.b, color.a});
    currentState(ctx).fill = vg::colorPaint(color);
}

void nvgFillPaint(NVGcontext* ctx, NVGpaint paint) {
    if (!ctx) return;
    vg::State& s = currentState(ctx);
    nvgTransformMultiply(paint.xform, s.xform);
    s.fill = paint;
    vg::recordPaint(ctx, "nvgFillPaint", {}, paint);
}

void nvgMiterLimit(NVGcontext* ctx, float limit) {
    if (!ctx) return;
    record(ctx, "nvgMiterLimit", {limit});
    currentState(ctx).miterLimit = limit;
}

void nvgStrokeWidth(NVGcontext* ctx, float size) {
    if (!ctx) return;
    record(ctx, "nvgStrokeWidth", {size});
    currentState(ctx).strokeWidth = size;
}

void nvgLineCap(NVGcontext* ctx, int cap) {
    if (!ctx) return;
    record(ctx, "nvgLineCap", {static_cast<float>(cap)});
    currentState(ctx).lineCap = cap;
}

void nvgLineJoin(NVGcontext* ctx, int join) {
    if (!ctx) return;
    record(ctx, "nvgLineJoin", {static_cast<float>(join)});
    currentState(ctx).lineJoin = join;
}

void nvgGlobalAlpha(NVGcontext* ctx, float alpha) {
    if (!ctx) return;
    record(ctx, "nvgGlobalAlpha", {alpha});
    currentState(ctx).alpha = alpha;
}
