#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "toolkit/color.h"
#include "toolkit/widget.h"

namespace panelkit {

// A scrolling list of text rows with a selection. A click on the rows is resolved by the next
// draw. The rows and the selection are guarded by the box's own lock: the owner takes it around
// every change of items, highlighted or selection. The callback runs inside the draw with the
// lock held, so it may read items and selection but must never take the lock.
class ListBox : public Widget {
public:
    enum SelectionMode { SingleSelection = 0, ToggleSelection = 1 };

    ListBox(Widget* parent, const std::string& caption, const std::string& font);
    ~ListBox() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    bool scrollEvent(const Vector2i& p, const Vector2f& amount) override;
    void draw(NVGcontext* ctx) override;

    // The first item of the greatest byte length; empty when there is none.
    std::string longestItem() const;
    // Removes every occurrence of the index, or appends it when absent.
    void toggleSelection(int index);

    std::mutex& lock() { return mLock; }
    void setCallback(std::function<void()> callback) { mCallback = std::move(callback); }
    const std::function<void()>& callback() const { return mCallback; }
    const std::string& font() const { return mFont; }
    void setFont(const std::string& font) { mFont = font; }
    const Color& textColor() const { return mTextColor; }
    void setTextColor(const Color& color) { mTextColor = color; }
    const Color& highlightColor() const { return mHighlightColor; }
    void setHighlightColor(const Color& color) { mHighlightColor = color; }
    int rows() const { return mRows; }
    void setRows(int rows) { mRows = rows; }
    float scrollPercent() const { return mScrollPercent; }
    void setScrollPercent(float percent) { mScrollPercent = percent; }
    float barWidth() const { return mBarWidth; }
    float knobRadius() const { return mKnobRadius; }
    float wheelStep() const { return mWheelStep; }
    bool clickPending() const { return mClickPending; }
    float contentHeight() const { return mContentHeight; }
    float frameCounter() const { return mFrameCounter; }

    std::vector<std::string> items;
    std::vector<int> selection;
    std::set<std::string> highlighted;
    int selectionMode = SingleSelection;

private:
    // Row bounds (xmin, ymin, xmax, ymax) of a text at a vertical offset; returns the height.
    float measureRow(NVGcontext* ctx, const std::string& text, float offset, float* bounds) const;
    void setRowFont(NVGcontext* ctx) const;
    // Runs inside the draw with the lock held.
    void resolveClick(NVGcontext* ctx);

    std::string mFont;
    Color mTextColor;
    Color mHighlightColor{1.0f, 1.0f, 0.3f, 1.0f};
    std::mutex mLock;
    int mRows = 10;
    float mScrollPercent = 0.0f;
    float mBarWidth = 10.0f;
    float mKnobRadius = 5.0f;
    float mWheelStep = 0.005f;
    bool mClickPending = false;
    Vector2i mClickPoint = Vector2i::Zero();
    float mContentHeight = 0.0f;
    std::function<void()> mCallback;
    float mFrameCounter = 0.0f;
};

}  // namespace panelkit
