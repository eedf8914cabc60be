#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vg/nanovg_layer.h"
#include "toolkit/layout.h"
#include "toolkit/tab_group.h"
#include "toolkit/theme.h"
#include "toolkit/vector.h"

namespace panelkit {

class Window;

// Cursor ids for the host.
enum Cursor { ArrowCursor = 0, IBeamCursor = 1 };

// An element of a panel: a rectangle in its parent's space that owns its children and layout.
// Event points handed to the virtual operations are in the parent's space.
class Widget {
public:
    // With a parent, the widget is appended to the parent's children and takes its theme.
    explicit Widget(Widget* parent);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Subtracted from the position when absolute positions are computed.
    virtual Vector2i offset() const;
    // Inserts before index (clamped to the list) and adopts the widget.
    virtual void addChild(int index, Widget* widget);
    virtual Vector2i preferredSize(NVGcontext* ctx) const;
    virtual void performLayout(NVGcontext* ctx);
    virtual void outsideClick(Widget* clicked);
    virtual Widget* findWidget(const Vector2i& p);
    virtual bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers);
    virtual bool mouseMotionEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                                  int modifiers);
    virtual bool scrollEvent(const Vector2i& p, const Vector2f& amount);
    virtual bool mouseDragEvent(const Vector2i& p, const Vector2i& rel, int buttons, int modifiers);
    virtual bool mouseEnterEvent(const Vector2i& p, bool entered);
    virtual bool focusEvent(bool focused);
    virtual bool keyboardCharacterEvent(unsigned int codePoint);
    virtual bool keyboardEvent(int key, int scanCode, int action, int modifiers);
    virtual void requestFocus();
    virtual void draw(NVGcontext* ctx);

    void addChild(Widget* widget) { addChild(childCount(), widget); }
    // Takes the widget out of the children without deleting it; false when it is not a child.
    bool removeChild(const Widget* widget);
    int childIndex(const Widget* widget) const;
    int childCount() const { return static_cast<int>(mChildren.size()); }
    Widget* childAt(int index) const { return mChildren[index]; }

    bool contains(const Vector2i& p) const;
    Vector2i absolutePosition() const;
    // The first Window among this widget and its ancestors; throws std::runtime_error without.
    Window* window();
    bool isAncestorOf(const Widget* widget) const;
    // The topmost widget of the tree (the screen).
    Widget* root();
    // Visible, and every ancestor visible too.
    bool visibleRecursive() const;
    // The own font size when 0 or more, else the theme's standard size.
    int effectiveFontSize() const;

    Widget* parent() const { return mParent; }
    void setParent(Widget* parent) { mParent = parent; }
    Theme* theme() const { return mTheme; }
    void setTheme(Theme* theme) { mTheme = theme; }
    Layout* layout() const { return mLayout.get(); }
    // Takes ownership; a previous layout is deleted.
    void setLayout(Layout* layout) { mLayout.reset(layout); }
    const Vector2i& position() const { return mPosition; }
    void setPosition(const Vector2i& position) { mPosition = position; }
    void setPosition(int x, int y) { mPosition = Vector2i(x, y); }
    const Vector2i& size() const { return mSize; }
    void setSize(const Vector2i& size) { mSize = size; }
    void setSize(int width, int height) { mSize = Vector2i(width, height); }
    int width() const { return mSize.x(); }
    void setWidth(int width) { mSize.x() = width; }
    int height() const { return mSize.y(); }
    void setHeight(int height) { mSize.y() = height; }
    const Vector2i& fixedSize() const { return mFixedSize; }
    void setFixedSize(const Vector2i& size) { mFixedSize = size; }
    void setFixedSize(int width, int height) { mFixedSize = Vector2i(width, height); }
    int fixedWidth() const { return mFixedSize.x(); }
    void setFixedWidth(int width) { mFixedSize.x() = width; }
    int fixedHeight() const { return mFixedSize.y(); }
    void setFixedHeight(int height) { mFixedSize.y() = height; }
    const std::vector<Widget*>& children() const { return mChildren; }
    bool visible() const { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    bool enabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool focused() const { return mFocused; }
    void setFocused(bool focused) { mFocused = focused; }
    bool mouseFocus() const { return mMouseFocus; }
    void setMouseFocus(bool mouseFocus) { mMouseFocus = mouseFocus; }
    const std::string& tooltip() const { return mTooltip; }
    void setTooltip(const std::string& tooltip) { mTooltip = tooltip; }
    int fontSize() const { return mFontSize; }
    void setFontSize(int fontSize) { mFontSize = fontSize; }
    int cursor() const { return mCursor; }
    void setCursor(int cursor) { mCursor = cursor; }
    bool floating() const { return mFloating; }
    void setFloating(bool floating) { mFloating = floating; }
    bool skipInParentDraw() const { return mSkipInParentDraw; }
    void setSkipInParentDraw(bool skip) { mSkipInParentDraw = skip; }
    const std::shared_ptr<TabGroup>& tabGroup() const { return mTabGroup; }
    void setTabGroup(std::shared_ptr<TabGroup> group) { mTabGroup = std::move(group); }

protected:
    // Removes and deletes the child windows whose disposal was requested.
    void disposeRequestedWindows();
    // Deletes every child, first to last, and empties the list.
    void deleteChildren();

    Widget* mParent = nullptr;
    Theme* mTheme = nullptr;
    std::unique_ptr<Layout> mLayout;
    Vector2i mPosition = Vector2i::Zero();
    Vector2i mSize = Vector2i::Zero();
    Vector2i mFixedSize = Vector2i::Zero();
    std::vector<Widget*> mChildren;
    bool mVisible = true;
    bool mEnabled = true;
    bool mFocused = false;
    bool mMouseFocus = false;
    std::string mTooltip;
    int mFontSize = -1;
    int mCursor = ArrowCursor;
    bool mFloating = false;
    bool mSkipInParentDraw = false;
    std::shared_ptr<TabGroup> mTabGroup;
};

}  // namespace panelkit
