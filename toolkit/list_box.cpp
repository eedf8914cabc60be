/*
 * Implements a scrolling list of text rows drawn with NanoVG. The input handlers only record
 * state: the wheel and scroll-bar clicks set mScrollPercent, and a click on the rows stores its
 * point. Each draw measures every row into mContentHeight, runs resolveClick to turn a stored
 * click into a selection change, and then draws the rows from the scroll offset downward. Rows are
 * word-wrapped to the fixed width when there is one, else drawn as single lines. measureRow is
 * shared by measuring, hit testing and drawing, so all three place rows the same way.
 */
#include "toolkit/list_box.h"

#include <algorithm>
#include <cmath>

namespace panelkit {
namespace {

// Measured instead of the longest item when the list is empty, so an empty box still gets a width.
const char* const kMeasuringText = "Hello World. This is a test string.";

}  // namespace

ListBox::ListBox(Widget* parent, const std::string&, const std::string& font)
    : Widget(parent), mFont(font) {
    // When there is no theme, the text colour and font size keep their defaults.
    if (mTheme) {
        mTextColor = mTheme->textColor;
        mFontSize = mTheme->standardFontSize;
    }
}

ListBox::~ListBox() = default;

std::string ListBox::longestItem() const {
    const std::string* longest = nullptr;
    // The strict > keeps the first of several equally long items.
    for (const std::string& item : items)
        if (longest == nullptr || item.size() > longest->size()) longest = &item;
    return longest ? *longest : std::string();
}

void ListBox::toggleSelection(int index) {
    auto it = std::find(selection.begin(), selection.end(), index);
    if (it == selection.end()) {
        selection.push_back(index);
        return;
    }
    // Removes every copy, so a duplicated index is cleared completely.
    selection.erase(std::remove(selection.begin(), selection.end(), index), selection.end());
}

void ListBox::setRowFont(NVGcontext* ctx) const {
    nvgFontSize(ctx, effectiveFontSize());
    nvgFontFace(ctx, mFont.c_str());
}

float ListBox::measureRow(NVGcontext* ctx, const std::string& text, float offset,
                          float* bounds) const {
    const float x = mPosition.x(), y = mPosition.y();
    const float fw = mFixedSize.x();
    // With a fixed width, the row wraps inside it, top-aligned at y + offset. Otherwise one line
    // is centred on the widget's vertical middle, shifted by offset.
    if (fw > 0) {
        nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        nvgTextBoxBounds(ctx, x, y + offset, fw, text.c_str(), nullptr, bounds);
    } else {
        nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        nvgTextBounds(ctx, x, y + mSize.y() * 0.5f + offset, text.c_str(), nullptr, bounds);
    }
    return bounds[3] - bounds[1];
}

Vector2i ListBox::preferredSize(NVGcontext* ctx) const {
    std::string text = longestItem();
    if (text.empty()) text = kMeasuringText;
    setRowFont(ctx);
    const int fw = mFixedSize.x();
    if (fw > 0) {
        float bounds[4];
        nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        nvgTextBoxBounds(ctx, 0, 0, fw, text.c_str(), nullptr, bounds);
        // Height is the wrapped height of one sample row times mRows.
        return Vector2i(fw, static_cast<int>((bounds[3] - bounds[1]) * mRows));
    }
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    const float advance = nvgTextBounds(ctx, 0, 0, text.c_str(), nullptr, nullptr);
    // Width is the advance of the sample text. Height is the theme's standard font size per row,
    // so 10 rows at 16 give 160.
    return Vector2i(static_cast<int>(advance), mTheme->standardFontSize * mRows);
}

bool ListBox::scrollEvent(const Vector2i&, const Vector2f& amount) {
    // A positive y amount lowers the percent by mWheelStep per unit, held within 0 to 100.
    mScrollPercent = std::clamp(mScrollPercent - mWheelStep * amount.y(), 0.0f, 100.0f);
    return true;
}

bool ListBox::mouseButtonEvent(const Vector2i& p, int button, bool down, int) {
    // Only a press of button 0 on an enabled box is handled, and the method returns false even
    // then.
    if (button != 0 || !down || !mEnabled) return false;
    const float fw = mFixedSize.x(), fh = mFixedSize.y();
    std::lock_guard<std::mutex> guard(mLock);
    // Clicks within mBarWidth of the right edge of the fixed width hit the bar. Example: with fh
    // 200, a click 50 below the top sets 25 percent.
    if (p.x() >= mPosition.x() + fw - mBarWidth) {
        // Without a height the bar has no scale.
        if (fh > 0)
            mScrollPercent = std::clamp((p.y() - mPosition.y()) / fh * 100.0f, 0.0f, 100.0f);
    } else {
        // Deferred because hit testing needs the drawing context and the row heights measured in
        // draw.
        mClickPending = true;
        mClickPoint = p;
    }
    return false;
}

void ListBox::resolveClick(NVGcontext* ctx) {
    // Needs this draw's row heights. While the content height is 0, a pending click stays pending.
    if (mContentHeight <= 0 || !mClickPending) return;
    mClickPending = false;
    // Rows start above the box by the scrolled fraction of the content; for example, 50 percent of
    // 400 gives an offset of -200.
    float offset = -(mScrollPercent / 100.0f * mContentHeight);
    int hit = -1;
    // Stops at the first row whose vertical bounds contain the click. The offset grows only for
    // rows passed over.
    for (size_t i = 0; i < items.size() && hit < 0; ++i) {
        float bounds[4];
        const float height = measureRow(ctx, items[i], offset, bounds);
        if (bounds[1] <= mClickPoint.y() && mClickPoint.y() <= bounds[3])
            hit = static_cast<int>(i);
        else
            offset += height;
    }
    auto notify = [this] {
        if (mCallback) mCallback();
    };
    if (hit < 0) {
        selection.clear();
        notify();
        return;
    }
    const int first = selection.empty() ? -1 : selection.front();
    // In single mode, a click on a row other than the first selected one replaces the selection. A
    // single-mode click on that same row falls through to clearing it.
    if (first != hit && selectionMode == SingleSelection) {
        selection.assign(1, hit);
        notify();
    } else if (selectionMode == ToggleSelection) {
        toggleSelection(hit);
        notify();
    } else {
        notify();
        selection.clear();
        notify();
    }
}

void ListBox::draw(NVGcontext* ctx) {
    Widget::draw(ctx);
    std::lock_guard<std::mutex> guard(mLock);
    // Drives the pulse of highlighted rows.
    mFrameCounter += 1.0f;
    const float x = mPosition.x(), y = mPosition.y();
    const float fw = mFixedSize.x(), fh = mFixedSize.y();

    nvgSave(ctx);
    // Clips to the fixed size so scrolled rows outside the box are not drawn.
    nvgScissor(ctx, x, y, fw, fh);
    nvgBeginPath(ctx);
    nvgRect(ctx, x, y, fw, fh);
    nvgFillColor(ctx, nvgRGBA(50, 50, 50, 50));
    nvgFill(ctx);

    setRowFont(ctx);
    float bounds[4];
    mContentHeight = 0.0f;
    for (const std::string& item : items)
        mContentHeight += measureRow(ctx, item, mContentHeight, bounds);

    // Runs after measuring but before drawing, so a selection change shows in this frame.
    resolveClick(ctx);

    // (sin*0.5+0.5)*0.7+0.3 swings between 0.3 and 1.0 and scales all four channels of the
    // highlight.
    const float pulse = (std::sin(mFrameCounter * 0.1f) * 0.5f + 0.5f) * 0.7f + 0.3f;
    float offset = -(mScrollPercent / 100.0f * mContentHeight);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        // Matched by text, so every row with the same text pulses.
        if (highlighted.count(item)) {
            const Color& c = mHighlightColor;
            nvgFillColor(ctx, nvgRGBAf(c.r * pulse, c.g * pulse, c.b * pulse, c.a * pulse));
        } else {
            nvgFillColor(ctx, mTextColor);
        }
        const float height = measureRow(ctx, item, offset, bounds);
        if (fw > 0)
            nvgTextBox(ctx, x, y + offset, fw, item.c_str(), nullptr);
        else
            nvgText(ctx, x, y + mSize.y() * 0.5f + offset, item.c_str(), nullptr);
        const int index = static_cast<int>(i);
        if (std::find(selection.begin(), selection.end(), index) != selection.end()) {
            nvgBeginPath(ctx);
            // The selection band spans the fixed width minus the scroll bar, at the row's measured
            // top and height.
            nvgRect(ctx, bounds[0], bounds[1], fw - mBarWidth, height);
            nvgFillColor(ctx, nvgRGBA(100, 100, 192, 80));
            nvgFill(ctx);
            nvgFillColor(ctx, mTextColor);
        }
        offset += height;
    }

    nvgBeginPath(ctx);
    nvgRect(ctx, x + fw - mBarWidth, y, mBarWidth, fh);
    nvgFillColor(ctx, nvgRGBA(192, 192, 192, 80));
    nvgFill(ctx);

    nvgBeginPath(ctx);
    // The knob sits at the scrolled fraction of the fixed height, inset from the right edge by its
    // radius.
    nvgCircle(ctx, x + fw - mKnobRadius, y + mScrollPercent / 100.0f * fh, mKnobRadius);
    nvgFillColor(ctx, nvgRGBA(255, 255, 255, 180));
    nvgFill(ctx);

    nvgRestore(ctx);
}

}  // namespace panelkit
