/*
 * Implements the widget tree. Each widget owns its child pointers and layout, lays children out,
 * routes mouse events to children from last to first and draws them from first to last. Event
 * points are shifted by the widget's position before they go to children. Focus requests reach the
 * root only when it is a ScreenX; windows that requested disposal are deleted during draw.
 */
#include "toolkit/widget.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace panelkit {

// The theme pointer is copied here; a later setTheme on the parent does not reach this widget.
Widget::Widget(Widget* parent) : mParent(parent) {
    if (parent) {
        parent->mChildren.push_back(this);
        mTheme = parent->mTheme;
    }
}

Widget::~Widget() {
    deleteChildren();
    mLayout.reset();
}

void Widget::deleteChildren() {
    std::vector<Widget*> children;
    // The list is swapped out first, so while the children are destroyed this widget already
    // reports none.
    children.swap(mChildren);
    for (Widget* child : children) delete child;
}

Vector2i Widget::offset() const {
    return Vector2i::Zero();
}

void Widget::addChild(int index, Widget* widget) {
    // With three children, index 7 becomes 3 and the widget is appended; a negative index inserts
    // at the front.
    index = std::clamp(index, 0, childCount());
    mChildren.insert(mChildren.begin() + index, widget);
    widget->mParent = this;
    widget->mTheme = mTheme;
}

bool Widget::removeChild(const Widget* widget) {
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end()) return false;
    mChildren.erase(it);
    return true;
}

int Widget::childIndex(const Widget* widget) const {
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    return it == mChildren.end() ? -1 : static_cast<int>(it - mChildren.begin());
}

Vector2i Widget::preferredSize(NVGcontext* ctx) const {
    return mLayout ? mLayout->preferredSize(ctx, this) : mSize;
}

void Widget::performLayout(NVGcontext* ctx) {
    if (mLayout) {
        mLayout->performLayout(ctx, this);
        return;
    }
    // Without a layout, each child takes its preferred size on every axis whose fixed size is 0:
    // fixed (0, 30) with preferred (80, 20) gives (80, 30).
    for (Widget* child : mChildren) {
        Vector2i preferred = child->preferredSize(ctx);
        Vector2i fixed = child->fixedSize();
        child->setSize(fixed.x() ? fixed.x() : preferred.x(),
                       fixed.y() ? fixed.y() : preferred.y());
        child->performLayout(ctx);
    }
}

void Widget::outsideClick(Widget*) {}

Widget* Widget::findWidget(const Vector2i& p) {
    const Vector2i q = p - mPosition;
    // Floating children are tried first, in list order; the rest go from last to first, the last
    // being drawn on top.
    for (Widget* child : mChildren)
        if (child->floating() && child->visible() && child->contains(q))
            return child->findWidget(q);
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* child = *it;
        if (child->visible() && child->contains(q)) return child->findWidget(q);
    }
    return contains(p) ? this : nullptr;
}

// The child walks index the live list, so a handler that reorders it cannot send the walk past
// its end; each walk ends at the first child that takes the event.
bool Widget::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    const Vector2i q = p - mPosition;
    // If a handler removes two of five children while i is 4, the next index is min(4, 3) - 1 = 2.
    for (int i = childCount() - 1; i >= 0; i = std::min(i, childCount()) - 1) {
        Widget* child = mChildren[i];
        if (child->visible() && child->contains(q) &&
            child->mouseButtonEvent(q, button, down, modifiers))
            return true;
    }
    // An unhandled left-button press focuses this widget.
    if (button == 0 && down && !mFocused) requestFocus();
    return false;
}

bool Widget::mouseMotionEvent(const Vector2i& p, const Vector2i& rel, int buttons, int modifiers) {
    const Vector2i q = p - mPosition;
    for (int i = childCount() - 1; i >= 0; i = std::min(i, childCount()) - 1) {
        Widget* child = mChildren[i];
        if (!child->visible()) continue;
        const bool inside = child->contains(q);
        // q - rel is the previous point, so a child crossing its edge gets an enter or leave, and
        // one the pointer just left still sees this motion.
        const bool before = child->contains(q - rel);
        if (inside != before) child->mouseEnterEvent(p, inside);
        if ((inside || before) && child->mouseMotionEvent(q, rel, buttons, modifiers)) return true;
    }
    return false;
}

bool Widget::scrollEvent(const Vector2i& p, const Vector2f& amount) {
    const Vector2i q = p - mPosition;
    for (int i = childCount() - 1; i >= 0; i = std::min(i, childCount()) - 1) {
        Widget* child = mChildren[i];
        if (child->visible() && child->contains(q) && child->scrollEvent(q, amount)) return true;
    }
    return false;
}

bool Widget::mouseDragEvent(const Vector2i&, const Vector2i&, int, int) {
    return false;
}

bool Widget::mouseEnterEvent(const Vector2i&, bool entered) {
    mMouseFocus = entered;
    return false;
}

bool Widget::focusEvent(bool focused) {
    mFocused = focused;
    return false;
}

bool Widget::keyboardCharacterEvent(unsigned int) {
    return false;
}

bool Widget::keyboardEvent(int, int, int, int) {
    return false;
}

void Widget::requestFocus() {
    if (ScreenX* screen = dynamic_cast<ScreenX*>(root())) screen->updateFocus(this);
}

void Widget::draw(NVGcontext* ctx) {
    if (mChildren.empty()) return;
    // Child positions are relative to this widget, so the context is shifted for them and shifted
    // back afterwards.
    nvgTranslate(ctx, mPosition.x(), mPosition.y());
    disposeRequestedWindows();
    for (size_t i = 0; i < mChildren.size(); ++i) {
        Widget* child = mChildren[i];
        if (child->visible() && !child->skipInParentDraw()) child->draw(ctx);
    }
    nvgTranslate(ctx, -mPosition.x(), -mPosition.y());
}

void Widget::disposeRequestedWindows() {
    ScreenX* screen = dynamic_cast<ScreenX*>(root());
    for (;;) {
        // The search restarts after each erase because erasing invalidates the iterators; the
        // screen is told before the window is deleted.
        auto it = std::find_if(mChildren.begin(), mChildren.end(), [](Widget* child) {
            Window* window = dynamic_cast<Window*>(child);
            return window != nullptr && window->disposeRequested();
        });
        if (it == mChildren.end()) return;
        Window* window = static_cast<Window*>(*it);
        mChildren.erase(it);
        if (screen) screen->releaseDisposedWindow(window);
        delete window;
    }
}

bool Widget::contains(const Vector2i& p) const {
    // The rectangle is half-open: with position (10, 10) and size (5, 5), x = 14 is inside and x =
    // 15 is not.
    return (p.array() >= mPosition.array()).all() &&
           (p.array() < (mPosition + mSize).array()).all();
}

Vector2i Widget::absolutePosition() const {
    // Each level adds its position and subtracts its own offset, up to the root.
    return mParent ? mParent->absolutePosition() + mPosition - offset() : mPosition;
}

Window* Widget::window() {
    for (Widget* widget = this; widget; widget = widget->parent())
        if (Window* window = dynamic_cast<Window*>(widget)) return window;
    throw std::runtime_error("Widget:internal error (could not find parent window)");
}

bool Widget::isAncestorOf(const Widget* widget) const {
    if (widget == nullptr) return false;
    for (const Widget* child : mChildren)
        if (child == widget || child->isAncestorOf(widget)) return true;
    return false;
}

Widget* Widget::root() {
    Widget* widget = this;
    while (widget->mParent) widget = widget->mParent;
    return widget;
}

bool Widget::visibleRecursive() const {
    for (const Widget* widget = this; widget; widget = widget->parent())
        if (!widget->visible()) return false;
    return true;
}

int Widget::effectiveFontSize() const {
    // Without a theme the own value is returned even when negative.
    if (mFontSize >= 0 || mTheme == nullptr) return mFontSize;
    return mTheme->standardFontSize;
}

}  // namespace panelkit
