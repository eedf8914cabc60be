/*
 * Implements three layouts that size and place a widget's children: a stack along one axis,
 * label-led groups with indented controls, and a grid. Each preferredSize adds up the children's
 * target sizes, which are the fixed size per axis when nonzero and else the preferred size, plus
 * margins and spacing. Each performLayout sets every child's position and size and then calls that
 * child's own performLayout, so placement runs down the whole tree. When the laid-out widget is a
 * window (for GroupLayout, only a titled one), a header band from the theme keeps children below
 * the title. GridLayout's computeLayout gives the per-column and per-row extents to both of its
 * passes.
 */
#include "toolkit/layout.h"

#include <algorithm>
#include <numeric>

#include "toolkit/label.h"
#include "toolkit/widget.h"
#include "toolkit/window.h"

namespace panelkit {
namespace {

// Per axis the fixed size when it is not 0, else the preferred size.
Vector2i targetSize(NVGcontext* ctx, const Widget* child) {
    // Example: with a fixed size of (0, 30) and a preferred size of (120, 22), the result is (120,
    // 30).
    Vector2i preferred = child->preferredSize(ctx);
    Vector2i fixed = child->fixedSize();
    return Vector2i(fixed.x() ? fixed.x() : preferred.x(), fixed.y() ? fixed.y() : preferred.y());
}

// The header band a window's layout keeps clear, given the margin.
int headerOffset(const Widget* widget, int margin) {
    // Half the margin is subtracted. With a header height of 30 and a margin of 10, the band is
    // 25, so a vertical stack starts at 35 rather than 40.
    return widget->theme()->windowHeaderHeight - margin / 2;
}

bool isWindow(const Widget* widget) {
    return dynamic_cast<const Window*>(widget) != nullptr;
}

// Only a window with a non-empty title counts. GroupLayout uses this, so an untitled window gets
// no header band there.
bool hasTitledWindow(const Widget* widget) {
    const Window* window = dynamic_cast<const Window*>(widget);
    return window != nullptr && !window->title().empty();
}

}  // namespace

BoxLayout::BoxLayout(Orientation orientation, Alignment alignment, int margin, int spacing)
    : mOrientation(orientation), mAlignment(alignment), mMargin(margin), mSpacing(spacing) {}

Vector2i BoxLayout::preferredSize(NVGcontext* ctx, const Widget* widget) const {
    // axis1 is the stacking axis, taken from the enum value (0 is x, 1 is y); axis2 is the cross
    // axis.
    const int axis1 = static_cast<int>(mOrientation);
    const int axis2 = (axis1 + 1) % 2;
    // Example: vertical, margin 5, spacing 4, children 50x20 and 80x30. The result is (80+10,
    // 10+20+4+30) = (90, 64), before any window band.
    Vector2i size(2 * mMargin, 2 * mMargin);
    // The band is always added to y whatever the orientation, and unlike performLayout this
    // ignores suppressHeaderOffset.
    if (isWindow(widget)) size.y() += headerOffset(widget, mMargin);
    bool first = true;
    for (const Widget* child : widget->children()) {
        // Spacing goes only between children, so n children add n-1 spacings.
        if (!first) size[axis1] += mSpacing;
        first = false;
        Vector2i target = targetSize(ctx, child);
        size[axis1] += target[axis1];
        size[axis2] = std::max(size[axis2], target[axis2] + 2 * mMargin);
    }
    return size;
}

void BoxLayout::performLayout(NVGcontext* ctx, Widget* widget) const {
    const int axis1 = static_cast<int>(mOrientation);
    const int axis2 = (axis1 + 1) % 2;
    Vector2i preferred = preferredSize(ctx, widget);
    Vector2i fixed = widget->fixedSize();
    // The container is the widget's fixed size per axis, else this layout's own preferred size,
    // not the widget's current size.
    Vector2i container(fixed.x() ? fixed.x() : preferred.x(),
                       fixed.y() ? fixed.y() : preferred.y());

    // A vertical stack starts below a window's header; a horizontal one keeps its cross axis
    // below it.
    const int band = isWindow(widget) && !mSuppressHeaderOffset ? headerOffset(widget, mMargin) : 0;
    // The band shifts the start of a vertical stack, but for a horizontal stack it offsets the
    // cross axis instead.
    const int stackBand = mOrientation == Orientation::Vertical ? band : 0;
    const int crossBand = mOrientation == Orientation::Horizontal ? band : 0;

    int position = mMargin + stackBand;
    bool first = true;
    for (Widget* child : widget->children()) {
        if (!first) position += mSpacing;
        first = false;
        Vector2i target = targetSize(ctx, child);
        Vector2i p(0, 0);
        p[axis1] = position;
        // The cross-axis length below the band, within which Middle centres and Fill stretches.
        const int room = container[axis2] - crossBand;
        switch (mAlignment) {
            case Alignment::Minimum:
                p[axis2] = crossBand + mMargin;
                break;
            case Alignment::Middle:
                // Example: cross length 100, band 0, child 40 gives an offset of 30. Middle adds
                // no margin.
                p[axis2] = crossBand + (room - target[axis2]) / 2;
                break;
            case Alignment::Maximum:
                // Measured back from the far edge of the container, with no band term.
                p[axis2] = container[axis2] - target[axis2] - mMargin;
                break;
            case Alignment::Fill:
                p[axis2] = crossBand + mMargin;
                // Fill stretches only a child with no fixed cross size, to room minus both
                // margins. A fixed child keeps its size but still starts at the margin.
                if (child->fixedSize()[axis2] == 0) target[axis2] = room - 2 * mMargin;
                break;
        }
        child->setPosition(p);
        child->setSize(target);
        // Runs after setSize so the child's own layout sees its final size.
        child->performLayout(ctx);
        position += target[axis1];
    }
}

GroupLayout::GroupLayout(int margin, int spacing, int groupSpacing, int groupIndent)
    : mMargin(margin), mSpacing(spacing), mGroupSpacing(groupSpacing), mGroupIndent(groupIndent) {}

Vector2i GroupLayout::preferredSize(NVGcontext* ctx, const Widget* widget) const {
    // Starts with the top margin; the bottom margin is added at the return.
    int height = mMargin;
    int width = 2 * mMargin;
    if (hasTitledWindow(widget)) height += headerOffset(widget, mMargin);
    bool first = true;
    bool indent = false;
    for (const Widget* child : widget->children()) {
        const Label* label = dynamic_cast<const Label*>(child);
        // A label opens a new group and is preceded by groupSpacing; any other child is preceded
        // by spacing.
        if (!first) height += label ? mGroupSpacing : mSpacing;
        first = false;
        Vector2i target = targetSize(ctx, child);
        // A non-label is indented only while the last label seen had a non-empty caption. A label
        // with an empty caption ends the indentation.
        const bool indented = indent && label == nullptr;
        height += target.y();
        // Example: margin 15, indent 20, and a 100-wide control under a captioned label give a
        // width of at least 150.
        width = std::max(width, target.x() + 2 * mMargin + (indented ? mGroupIndent : 0));
        // Updated after the label's own measurement, so a label itself is never indented.
        if (label) indent = !label->caption().empty();
    }
    return Vector2i(width, height + mMargin);
}

void GroupLayout::performLayout(NVGcontext* ctx, Widget* widget) const {
    int height = mMargin;
    // Children span the widget's current width less both margins. Indented children also lose the
    // indent, unless they have a fixed width.
    const int available = widget->width() - 2 * mMargin;
    if (hasTitledWindow(widget)) height += headerOffset(widget, mMargin);
    bool first = true;
    bool indent = false;
    for (Widget* child : widget->children()) {
        const Label* label = dynamic_cast<const Label*>(child);
        if (!first) height += label ? mGroupSpacing : mSpacing;
        first = false;
        const bool indented = indent && label == nullptr;
        const int indentWidth = indented ? mGroupIndent : 0;
        child->setPosition(mMargin + indentWidth, height);
        Vector2i preferred = child->preferredSize(ctx);
        Vector2i fixed = child->fixedSize();
        child->setSize(fixed.x() ? fixed.x() : available - indentWidth,
                       fixed.y() ? fixed.y() : preferred.y());
        child->performLayout(ctx);
        // Reads the child's height after its own performLayout, not the target computed here.
        height += child->height();
        if (label) indent = !label->caption().empty();
    }
}

// Margins and spacing start equal on both axes; the resolution is clamped so computeLayout never
// divides by zero.
GridLayout::GridLayout(Orientation orientation, int resolution, int margin, int spacing,
                       Alignment alignment)
    : mOrientation(orientation),
      mDefaultAlignment{alignment, alignment},
      mResolution(resolution < 1 ? 1 : resolution),
      mMargin(margin, margin),
      mSpacing(spacing, spacing) {}

Alignment GridLayout::alignment(int axis, int index) const {
    const std::vector<Alignment>& list = mAlignments[axis];
    // A negative or out-of-range index falls back to the axis default.
    if (index >= 0 && index < static_cast<int>(list.size())) return list[index];
    return mDefaultAlignment[axis];
}

void GridLayout::computeLayout(NVGcontext* ctx, const Widget* widget,
                               std::vector<int>* grid) const {
    const int axis1 = static_cast<int>(mOrientation);
    const int axis2 = (axis1 + 1) % 2;
    const int count = widget->childCount();
    int dim[2];
    dim[axis1] = mResolution;
    // Rounds up. For example, 5 children at resolution 2 give (2-1+5)/2 = 3 lines, and no children
    // give 0 lines.
    dim[axis2] = (mResolution - 1 + count) / mResolution;
    grid[axis1].assign(dim[axis1], 0);
    grid[axis2].assign(dim[axis2], 0);

    int next = 0;
    for (int i2 = 0; i2 < dim[axis2]; ++i2) {
        for (int i1 = 0; i1 < dim[axis1]; ++i1) {
            // Stops at the last child. A cell of a short final line keeps only what earlier lines
            // put there.
            if (next >= count) return;
            Vector2i target = targetSize(ctx, widget->childAt(next++));
            // Each column and row takes the largest target extent among the children in it.
            grid[axis1][i1] = std::max(grid[axis1][i1], target[axis1]);
            grid[axis2][i2] = std::max(grid[axis2][i2], target[axis2]);
        }
    }
}

Vector2i GridLayout::preferredSize(NVGcontext* ctx, const Widget* widget) const {
    std::vector<int> grid[2];
    computeLayout(ctx, widget, grid);
    Vector2i size;
    for (int axis = 0; axis < 2; ++axis) {
        const int count = static_cast<int>(grid[axis].size());
        // Example: columns 50 and 70, margin 5, spacing 4 give a width of 10+120+4 = 134. With no
        // cells, the max keeps the result at twice the margin.
        size[axis] = 2 * mMargin[axis] + std::accumulate(grid[axis].begin(), grid[axis].end(), 0) +
                     std::max(count - 1, 0) * mSpacing[axis];
    }
    if (isWindow(widget)) size.y() += headerOffset(widget, mMargin.y());
    return size;
}

void GridLayout::performLayout(NVGcontext* ctx, Widget* widget) const {
    const int axis1 = static_cast<int>(mOrientation);
    const int axis2 = (axis1 + 1) % 2;
    Vector2i fixed = widget->fixedSize();
    // Unlike BoxLayout, a non-fixed axis uses the widget's current size rather than a preferred
    // size.
    Vector2i container(fixed.x() ? fixed.x() : widget->width(),
                       fixed.y() ? fixed.y() : widget->height());

    std::vector<int> grid[2];
    computeLayout(ctx, widget, grid);
    // Only y gets the window band.
    Vector2i extra(0, isWindow(widget) ? headerOffset(widget, mMargin.y()) : 0);

    for (int axis = 0; axis < 2; ++axis) {
        std::vector<int>& list = grid[axis];
        const int count = static_cast<int>(list.size());
        // An axis with no cells has nothing to widen.
        if (count == 0) continue;
        const int total = 2 * mMargin[axis] + extra[axis] +
                          std::accumulate(list.begin(), list.end(), 0) +
                          (count - 1) * mSpacing[axis];
        // Cells only grow to fill spare room. They are never shrunk when the container is smaller
        // than the total.
        if (total >= container[axis]) continue;
        const int gap = container[axis] - total;
        const int share = gap / count;
        const int rest = gap - share * count;
        // Example: a gap of 10 over 3 cells gives share 3 and rest 1, so the cells grow by 4, 3
        // and 3.
        for (int i = 0; i < count; ++i) list[i] += share + (i < rest ? 1 : 0);
    }

    const Vector2i start = mMargin + extra;
    Vector2i pos = start;
    const int count = widget->childCount();
    const int dim1 = static_cast<int>(grid[axis1].size());
    const int dim2 = static_cast<int>(grid[axis2].size());
    int next = 0;
    for (int i2 = 0; i2 < dim2; ++i2) {
        // Each line restarts at the left or top margin of the stacking axis.
        pos[axis1] = start[axis1];
        for (int i1 = 0; i1 < dim1; ++i1) {
            if (next >= count) return;
            Widget* child = widget->childAt(next++);
            Vector2i target = targetSize(ctx, child);
            Vector2i item = pos;
            for (int j = 0; j < 2; ++j) {
                // j = 0 handles axis1 with column index i1, and j = 1 handles axis2 with line
                // index i2.
                const int axis = (axis1 + j) % 2;
                const int index = j == 0 ? i1 : i2;
                const int cell = grid[axis][index];
                switch (alignment(axis, index)) {
                    case Alignment::Minimum:
                        break;
                    case Alignment::Middle:
                        // Example: a cell of 80 and a child of 30 move the child 25 into the cell.
                        item[axis] += (cell - target[axis]) / 2;
                        break;
                    case Alignment::Maximum:
                        item[axis] += cell - target[axis];
                        break;
                    case Alignment::Fill:
                        // Fill keeps the position at the cell start and sets the extent to the
                        // cell, unless the child has a fixed size on that axis.
                        target[axis] = child->fixedSize()[axis] ? child->fixedSize()[axis] : cell;
                        break;
                }
            }
            child->setPosition(item);
            child->setSize(target);
            child->performLayout(ctx);
            // Advances by the cell extent, not the child's size, so cells line up across lines.
            pos[axis1] += grid[axis1][i1] + mSpacing[axis1];
        }
        pos[axis2] += grid[axis2][i2] + mSpacing[axis2];
    }
}

}  // namespace panelkit
