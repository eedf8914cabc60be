/*
 * Declares the layout interface and its three implementations. Both methods receive the widget
 * being arranged, so a layout object holds only configuration and can be shared. Orientation
 * values double as axis indices into Vector2i and into the grid's per-axis lists.
 */
#pragma once

#include <vector>

#include "platform/vg/nanovg_layer.h"
#include "toolkit/vector.h"

namespace panelkit {

class Widget;

// The values are used as axis indices: Horizontal is x (0), Vertical is y (1).
enum class Orientation { Horizontal = 0, Vertical = 1 };

// Minimum and Maximum put a child at the start or end of its slot. Middle centres it, and Fill
// stretches it on any axis where it has no fixed size.
enum class Alignment { Minimum = 0, Middle = 1, Maximum = 2, Fill = 3 };

// Places and sizes the children of the widget that owns it.
class Layout {
public:
    // Implementations set each child's position and size, then call that child's performLayout.
    virtual void performLayout(NVGcontext* ctx, Widget* widget) const = 0;
    // The size the widget needs for its children, including margins and, for windows, the header
    // band.
    virtual Vector2i preferredSize(NVGcontext* ctx, const Widget* widget) const = 0;
    virtual ~Layout() = default;
};

// Stacks the children along one axis.
class BoxLayout : public Layout {
public:
    BoxLayout(Orientation orientation, Alignment alignment = Alignment::Middle, int margin = 0,
              int spacing = 0);

    void performLayout(NVGcontext* ctx, Widget* widget) const override;
    Vector2i preferredSize(NVGcontext* ctx, const Widget* widget) const override;

    Orientation orientation() const { return mOrientation; }
    void setOrientation(Orientation orientation) { mOrientation = orientation; }
    Alignment alignment() const { return mAlignment; }
    void setAlignment(Alignment alignment) { mAlignment = alignment; }
    int margin() const { return mMargin; }
    void setMargin(int margin) { mMargin = margin; }
    int spacing() const { return mSpacing; }
    void setSpacing(int spacing) { mSpacing = spacing; }
    // When set, the children of a window are not moved below its header.
    bool suppressHeaderOffset() const { return mSuppressHeaderOffset; }
    // Read only by performLayout; preferredSize still adds the band.
    void setSuppressHeaderOffset(bool suppress) { mSuppressHeaderOffset = suppress; }

private:
    Orientation mOrientation;
    Alignment mAlignment;
    int mMargin;
    int mSpacing;
    bool mSuppressHeaderOffset = false;
};

// Labels that open indented groups of controls.
class GroupLayout : public Layout {
public:
    // Controls are separated by spacing, and each label gets groupSpacing before it instead.
    explicit GroupLayout(int margin = 15, int spacing = 6, int groupSpacing = 14,
                         int groupIndent = 20);

    void performLayout(NVGcontext* ctx, Widget* widget) const override;
    Vector2i preferredSize(NVGcontext* ctx, const Widget* widget) const override;

    int margin() const { return mMargin; }
    void setMargin(int margin) { mMargin = margin; }
    int spacing() const { return mSpacing; }
    void setSpacing(int spacing) { mSpacing = spacing; }
    int groupSpacing() const { return mGroupSpacing; }
    void setGroupSpacing(int spacing) { mGroupSpacing = spacing; }
    int groupIndent() const { return mGroupIndent; }
    void setGroupIndent(int indent) { mGroupIndent = indent; }

private:
    int mMargin;
    int mSpacing;
    // Used before a label in place of mSpacing.
    int mGroupSpacing;
    // Left offset for non-label children that follow a label with a caption.
    int mGroupIndent;
};

// A grid with `resolution` cells along the orientation's axis, filled row by row.
class GridLayout : public Layout {
public:
    // A resolution below 1 is taken as 1.
    GridLayout(Orientation orientation = Orientation::Horizontal, int resolution = 2,
               int margin = 0, int spacing = 0, Alignment alignment = Alignment::Middle);

    void performLayout(NVGcontext* ctx, Widget* widget) const override;
    Vector2i preferredSize(NVGcontext* ctx, const Widget* widget) const override;
    // Minimum column widths (index 0) and row heights (index 1).
    void computeLayout(NVGcontext* ctx, const Widget* widget, std::vector<int>* grid) const;

    Orientation orientation() const { return mOrientation; }
    void setOrientation(Orientation orientation) { mOrientation = orientation; }
    int resolution() const { return mResolution; }
    // Clamped as in the constructor, so the resolution stays at least 1.
    void setResolution(int resolution) { mResolution = resolution < 1 ? 1 : resolution; }
    const Vector2i& margin() const { return mMargin; }
    void setMargin(int margin) { mMargin = Vector2i(margin, margin); }
    const Vector2i& spacing() const { return mSpacing; }
    // Axis 0 is x and 1 is y; only that axis changes.
    void setSpacing(int axis, int spacing) { mSpacing[axis] = spacing; }
    void setSpacing(int spacing) { mSpacing = Vector2i(spacing, spacing); }
    // The entry of the axis's list when the index lies inside it, else the axis's default.
    Alignment alignment(int axis, int index) const;
    // Per-column alignments by index. Columns past the end of the list use the default set by
    // setColumnAlignment(Alignment).
    void setColumnAlignment(const std::vector<Alignment>& alignments) {
        mAlignments[0] = alignments;
    }
    void setRowAlignment(const std::vector<Alignment>& alignments) { mAlignments[1] = alignments; }
    void setColumnAlignment(Alignment alignment) { mDefaultAlignment[0] = alignment; }
    void setRowAlignment(Alignment alignment) { mDefaultAlignment[1] = alignment; }

private:
    Orientation mOrientation;
    // Index 0 is for columns (x) and 1 for rows (y).
    Alignment mDefaultAlignment[2];
    std::vector<Alignment> mAlignments[2];
    // Cells per line along the orientation's axis, always at least 1.
    int mResolution;
    Vector2i mMargin;
    Vector2i mSpacing;
};

}  // namespace panelkit
