/*
 * Supplies a back end whose frame, fill, stroke and glyph hooks do nothing, so drawing on its
 * context produces no output. The calls it gathers are read and emptied through ctx->recording by
 * nvgRecordedCalls and nvgClearRecording.
 */
#include "platform/vg/nanovg_recording.h"
#include "platform/vg/vg_context.h"

namespace {

// Simple metrics that make layouts easy to predict in tests.
class FixedFace : public vg::FontFace {
public:
    // Metrics are per unit of font size, and every code point counts as present.
    bool hasGlyph(std::uint32_t) const override { return true; }
    float advance(std::uint32_t) const override { return 0.5f; }
    float ascender() const override { return 0.8f; }
    float descender() const override { return -0.2f; }
    float lineHeight() const override { return 1.0f; }
};

class RecordingBackend : public vg::Backend {
public:
    std::unique_ptr<vg::FontFace> createFace(const unsigned char* data, std::size_t size) override {
        // Any non-empty bytes are accepted without being parsed.
        if (!data || size == 0) return nullptr;
        return std::make_unique<FixedFace>();
    }
    void beginFrame(NVGcontext&, float, float, float) override {}
    void cancelFrame(NVGcontext&) override {}
    void endFrame(NVGcontext&) override {}
    void fill(NVGcontext&, const vg::State&) override {}
    void stroke(NVGcontext&, const vg::State&) override {}
    void glyphs(NVGcontext&, const vg::State&, float, float,
                const std::vector<vg::PlacedGlyph>&) override {}
};

}  // namespace

NVGcontext* nvgCreateRecording(int flags) {
    return vg::createContext(std::make_unique<RecordingBackend>(), flags, true);
}

void nvgDeleteRecording(NVGcontext* ctx) {
    nvgDeleteGL3(ctx);
}

const std::vector<NVGrecordedCall>& nvgRecordedCalls(NVGcontext* ctx) {
    // A static empty list lets a reference be returned for null or non-recording contexts.
    static const std::vector<NVGrecordedCall> none;
    if (!ctx || !ctx->recording) return none;
    return *ctx->recording;
}

void nvgClearRecording(NVGcontext* ctx) {
    if (ctx && ctx->recording) ctx->recording->clear();
}
