/*
 * A single-line text field: it shows mValue while committed and edits a copy, mEditText, while
 * focused and editable. The caret and anchor are byte offsets into mEditText, with -1 meaning
 * unset; an unset anchor means there is no selection. Keys and characters change the text at once.
 * Mouse events only record positions, which draw later turns into caret indices using the glyph
 * positions NanoVG reports. Losing focus commits the edit through the format check, the default
 * value and the validators. Tab hands focus to the next member of a TabGroup through the screen's
 * delayed calls.
 */
#include "toolkit/text_box.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "toolkit/screen.h"
#include "toolkit/utf8.h"
#include "toolkit/window.h"

namespace panelkit {
namespace {

// A pointer position with x of -1 counts as not recorded.
bool isSet(const Vector2i& p) {
    return p.x() != -1;
}

}  // namespace

TextBox::TextBox(Widget* parent, const std::string& value)
    : Widget(parent), mValue(value), mEditText(value) {
    // The default pattern ".*" accepts any text.
    setFormat(".*");
}

TextBox::~TextBox() = default;

void TextBox::setEditable() {
    mEditable = true;
    setCursor(IBeamCursor);
}

void TextBox::setFormat(const std::string& format) {
    mFormat = format;
    try {
        // A pattern that fails to compile leaves no expression, and checkFormat then accepts every
        // text.
        mFormatExpression.emplace(format, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        mFormatExpression.reset();
        std::cout << "TextBox::setFormat() - WARNING! Invalid format: " << format << std::endl;
    }
}

bool TextBox::checkFormat(const std::string& text) const {
    if (!mFormatExpression) return true;
    try {
        return std::regex_match(text, *mFormatExpression);
    } catch (const std::regex_error&) {
        // A match too costly for the matcher counts as no match.
        return false;
    }
}

void TextBox::updateValidFormat() {
    // An empty edit counts as valid, because committing it stores the default value instead.
    mValidFormat = mEditText.empty() || checkFormat(mEditText);
}

bool TextBox::focusEvent(bool focused) {
    mFocused = focused;
    // The value is saved before the callbacks run, so a validator's refusal restores what was
    // committed.
    const std::string backup = mValue;
    if (mFocusCallback) mFocusCallback(focused);
    if (mBoxFocusCallback) mBoxFocusCallback(this, focused);
    if (mEditable) {
        if (focused) {
            // Editing starts from the committed value, passed through utf8Prefix with the same
            // kMaxEditBytes limit that insertAtCaret keeps.
            mEditText = utf8Prefix(mValue, kMaxEditBytes);
            // The caret starts at 0, but the first press after focusing moves it to the end.
            mCaretToEndOnClick = true;
            mCommitted = false;
            mCaret = 0;
            mAnchor = 0;
        } else {
            // A text that fails the format keeps the old value; an empty one takes the default.
            if (mValidFormat) mValue = mEditText.empty() ? mDefaultValue : mEditText;
            if (mValidator && !mValidator(mValue)) mValue = backup;
            // Both validators run in turn. The second sees the value after the first has had its
            // say, and either one refusing restores the backup.
            if (mBoxValidator && !mBoxValidator(this, mValue)) mValue = backup;
            mValidFormat = true;
            mTextOffset = 0.0f;
            mMouseDownPos = Vector2i(-1, -1);
            mMouseDragPos = Vector2i(-1, -1);
            mCaret = -1;
            mAnchor = -1;
            mCommitted = true;
        }
        updateValidFormat();
    }
    return true;
}

void TextBox::clampCaret() {
    const int length = static_cast<int>(mEditText.size());
    // The text can shrink between events, so the caret is pulled into 0..length. A negative anchor
    // becomes -1, and any other anchor is capped at the length.
    mCaret = std::clamp(mCaret, 0, length);
    if (mAnchor < 0)
        mAnchor = -1;
    else
        mAnchor = std::min(mAnchor, length);
}

int TextBox::insertAtCaret(const std::string& text) {
    // The room is the number of bytes left under the limit. Example: text three bytes short of
    // kMaxEditBytes lets a five-byte paste in only up to those three bytes. The number of bytes
    // inserted is returned so the caller can advance the caret.
    const std::size_t room = kMaxEditBytes - std::min<std::size_t>(mEditText.size(), kMaxEditBytes);
    const std::string part = utf8Prefix(text, room);
    mEditText.insert(static_cast<std::size_t>(mCaret), part);
    return static_cast<int>(part.size());
}

bool TextBox::deleteSelection() {
    if (mAnchor == -1) return false;
    // The caret may sit on either side of the anchor.
    const int begin = std::min(mCaret, mAnchor), end = std::max(mCaret, mAnchor);
    mEditText.erase(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    mCaret = begin;
    mAnchor = -1;
    return true;
}

bool TextBox::copySelection() {
    if (mAnchor == -1) return false;
    const int begin = std::min(mCaret, mAnchor), end = std::max(mCaret, mAnchor);
    if (mCopyCallback) mCopyCallback(mEditText.substr(begin, end - begin));
    return true;
}

bool TextBox::keyboardCharacterEvent(unsigned int codePoint) {
    if (!mEnabled || !mEditable || !mFocused) return false;
    // Only printable ASCII, from 32 to 126, is taken; other code points return false.
    if (codePoint < 32 || codePoint > 126) return false;
    clampCaret();
    deleteSelection();
    // A typed character replaces the selection.
    mCaret += insertAtCaret(std::string(1, static_cast<char>(codePoint)));
    updateValidFormat();
    if (mEditCallback) mEditCallback(mEditText);
    return true;
}

bool TextBox::keyboardEvent(int key, int, int action, int modifiers) {
    if (!mEnabled || !mEditable || !mFocused) return false;
    // Releases change nothing and only report the current edit text.
    if (action != ActionPress && action != ActionRepeat) {
        if (mEditCallback) mEditCallback(mEditText);
        return true;
    }
    clampCaret();
    // Tab within a group skips the format update and the edit callback.
    if (key == KeyTab && mTabGroup) return handleTab();
    handleKey(key, modifiers);
    updateValidFormat();
    if (mEditCallback) mEditCallback(mEditText);
    return true;
}

void TextBox::handleKey(int key, int modifiers) {
    const int length = static_cast<int>(mEditText.size());
    // Modifiers must match exactly, so Shift with Control counts as neither.
    const bool shift = modifiers == ModifierShift;
    const bool control = modifiers == ModifierControl;
    switch (key) {
        case KeyLeft:
        case KeyRight:
            if (shift) {
                // The anchor is set once, at the start of a Shift selection, and stays while the
                // caret moves.
                if (mAnchor == -1) mAnchor = mCaret;
            } else {
                mAnchor = -1;
            }
            if (key == KeyLeft && mCaret > 0) --mCaret;
            if (key == KeyRight && mCaret < length) ++mCaret;
            break;
        case KeyHome:
        case KeyEnd:
            if (shift) {
                // With Shift, the anchor goes to the end and the caret stays, which selects from
                // the caret to that end. A selection that already exists is left as it is.
                if (mAnchor == -1) mAnchor = key == KeyHome ? 0 : length;
            } else {
                mAnchor = -1;
                mCaret = key == KeyHome ? 0 : length;
            }
            break;
        case KeyBackspace:
            if (!deleteSelection() && mCaret > 0) {
                mEditText.erase(static_cast<std::size_t>(mCaret - 1), 1);
                --mCaret;
            }
            break;
        case KeyDelete:
            if (!deleteSelection() && mCaret < length)
                mEditText.erase(static_cast<std::size_t>(mCaret), 1);
            break;
        case KeyEnter:
            // Enter commits once, which also clears mFocused, so later keys are ignored until
            // focus returns. The enter callback still receives the edit text.
            if (!mCommitted) focusEvent(false);
            if (mEnterCallback) mEnterCallback(mEditText);
            break;
        case 'A':
            if (control) {
                mCaret = length;
                mAnchor = 0;
            }
            break;
        case 'X':
            if (control) {
                copySelection();
                // Cut copies the selection first, then deletes it.
                deleteSelection();
            }
            break;
        case 'C':
            if (control) copySelection();
            break;
        case 'V':
            if (control) {
                deleteSelection();
                // Paste replaces the selection with the callback's text, cut to the room that is
                // left.
                if (mPasteCallback) insertAtCaret(mPasteCallback());
            }
            break;
        default:
            break;
    }
}

bool TextBox::handleTab() {
    const std::vector<Widget*>& members = mTabGroup->widgets;
    if (members.empty()) return true;
    int focusedIndex = -1;
    // The first focused member is the one counted; if none is focused the index stays -1, so the
    // next is member 0. Example: with three members and member 2 focused, the next is member 0.
    for (size_t i = 0; i < members.size() && focusedIndex < 0; ++i)
        if (members[i]->focused()) focusedIndex = static_cast<int>(i);
    Widget* next = members[(focusedIndex + 1) % members.size()];
    Window* window = nullptr;
    try {
        window = next->window();
    } catch (const std::runtime_error&) {
        // A member outside any window has nowhere to take the focus to.
        return true;
    }
    // Focus can move only when the member's window is a direct child of a ScreenX.
    ScreenX* screen = dynamic_cast<ScreenX*>(window->parent());
    if (screen == nullptr) return true;
    // The focus moves on the next frame's run of delayed calls, not while the screen is still
    // walking its copy of the focus path for this key.
    screen->addDelayedCall([next] { next->requestFocus(); }, 0);
    if (mTabGroup->callback) screen->addDelayedCall(mTabGroup->callback, mTabGroup->delayFrames);
    return true;
}

bool TextBox::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    // The base handler runs before the editable and focused check, so every click still reaches
    // it.
    Widget::mouseButtonEvent(p, button, down, modifiers);
    if (!mEditable || !mFocused) return false;
    // The first press after focusing moves the caret to the end; with Shift, the selection reaches
    // from the old caret to the end.
    if (down && mCaretToEndOnClick) {
        // The focusing click is applied at once: a click released before the next frame would
        // otherwise never reach the draw.
        mCaretToEndOnClick = false;
        if (modifiers == ModifierShift && mAnchor == -1) mAnchor = mCaret;
        mCaret = static_cast<int>(mEditText.size());
        if (mCaret == mAnchor) mAnchor = -1;
    } else if (down) {
        // Later presses are stored here and resolved into a caret by the next draw.
        mMouseDownPos = p + Vector2i(5, 5);
        mMouseDownModifier = modifiers;
    } else {
        mMouseDownPos = Vector2i(-1, -1);
        mMouseDragPos = Vector2i(-1, -1);
    }
    return true;
}

bool TextBox::mouseMotionEvent(const Vector2i& p, const Vector2i&, int, int) {
    if (!mEditable || !mFocused) return false;
    mMousePos = p + Vector2i(5, 5);
    return true;
}

bool TextBox::mouseDragEvent(const Vector2i& p, const Vector2i&, int, int) {
    if (!mEditable || !mFocused) return false;
    mMouseDragPos = p + Vector2i(5, 5);
    return true;
}

// The caret goes to the glyph whose left x is nearest the pointer, or after the last glyph when
// the right edge is nearer. Example: glyphs at 0, 8 and 16 with a right edge of 24 and the pointer
// at 21 give index 3, because 3 is less than 5.
int TextBox::cursorIndexAt(float x, float rightEdge, const NVGglyphPosition* glyphs, int count) {
    if (count <= 0) return 0;
    int index = 0;
    float cx = glyphs[0].x;
    for (int j = 1; j < count; ++j) {
        if (std::abs(cx - x) > std::abs(glyphs[j].x - x)) {
            index = j;
            cx = glyphs[j].x;
        }
    }
    if (std::abs(cx - x) > std::abs(rightEdge - x)) index = count;
    return index;
}

Vector2i TextBox::preferredSize(NVGcontext* ctx) const {
    // The height is 1.4 times the font size. The width is that height plus the value's text width
    // plus the units' width.
    const int h = static_cast<int>(effectiveFontSize() * 1.4f);
    float uw = 0.0f;
    if (mUnitsImage > 0) {
        int w = 0, ih = 0;
        nvgImageSize(ctx, mUnitsImage, &w, &ih);
        // The units image is drawn 0.4 of the height tall, keeping its aspect ratio.
        if (ih > 0) uw = h * 0.4f * w / ih;
    } else if (!mUnits.empty()) {
        uw = nvgTextBounds(ctx, 0, 0, mUnits.c_str(), nullptr, nullptr);
    }
    const float tw = nvgTextBounds(ctx, 0, 0, mValue.c_str(), nullptr, nullptr);
    return Vector2i(static_cast<int>(h + tw + uw), h);
}

void TextBox::draw(NVGcontext* ctx) {
    Widget::draw(ctx);
    nvgSave(ctx);
    const float x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();

    NVGpaint background;
    if (mEditable && mFocused) {
        // The background turns red while the edit fails the format.
        background = mValidFormat
                         ? nvgBoxGradient(ctx, x + 1, y + 2, w - 2, h - 2, 3, 4,
                                          nvgRGBA(150, 150, 150, 32), nvgRGBA(32, 32, 32, 32))
                         : nvgBoxGradient(ctx, x + 1, y + 2, w - 2, h - 2, 3, 4,
                                          nvgRGBA(255, 0, 0, 100), nvgRGBA(255, 0, 0, 50));
    } else {
        background = nvgBoxGradient(ctx, x + 1, y + 2, w - 2, h - 2, 3, 4,
                                    nvgRGBA(255, 255, 255, 32), nvgRGBA(32, 32, 32, 32));
    }
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x + 1, y + 2, w - 2, h - 2, 3);
    nvgFillPaint(ctx, background);
    nvgFill(ctx);

    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x + 0.5f, y + 0.5f, w - 1, h - 1, 2.5f);
    nvgStrokeColor(ctx, nvgRGBA(0, 0, 0, 48));
    nvgStroke(ctx);

    nvgFontSize(ctx, effectiveFontSize());
    nvgFontFace(ctx, "sans");
    float textX = x;
    const float textY = static_cast<int>(y + h * 0.5f + 1);
    const float spacing = h * 0.3f;

    float unitWidth = 0.0f;
    int imageW = 0, imageH = 0;
    if (mUnitsImage > 0) nvgImageSize(ctx, mUnitsImage, &imageW, &imageH);
    if (mUnitsImage > 0) {
        // An unknown image takes no room.
        if (imageH <= 0) {
            imageW = 0;
            imageH = 1;
        }
        const float uh = h * 0.4f;
        const float uw = imageW * uh / imageH;
        const NVGpaint image = nvgImagePattern(ctx, x + w - spacing - uw, textY - uh * 0.5f, uw, uh,
                                               0.0f, mUnitsImage, mEnabled ? 0.7f : 0.35f);
        nvgBeginPath(ctx);
        nvgRect(ctx, x + w - spacing - uw, textY - uh * 0.5f, uw, uh);
        nvgFillPaint(ctx, image);
        nvgFill(ctx);
        // Units, whether image or text, reserve their width plus a 2-unit gap on the right.
        unitWidth = uw + 2;
    } else if (!mUnits.empty()) {
        unitWidth = nvgTextBounds(ctx, 0, 0, mUnits.c_str(), nullptr, nullptr);
        nvgFillColor(ctx, nvgRGBA(255, 255, 255, mEnabled ? 64 : 32));
        nvgTextAlign(ctx, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
        nvgText(ctx, x + w - spacing, textY, mUnits.c_str(), nullptr);
        unitWidth += 2;
    }

    switch (mAlignment) {
        case Alignment::Left:
            nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
            textX = static_cast<int>(x + spacing);
            break;
        case Alignment::Right:
            nvgTextAlign(ctx, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
            textX = static_cast<int>(x + w - unitWidth - spacing);
            break;
        case Alignment::Center:
            nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
            textX = static_cast<int>(x + w * 0.5f);
            break;
    }

    NVGcolor color = mHasTextColor ? mTextColor.toNvg() : mTheme->textColor.toNvg();
    if (!mEnabled) color = mTheme->disabledTextColor;
    nvgFillColor(ctx, color);

    // Text is clipped between the left spacing and the units.
    const float clipX = x + spacing - 1;
    const float clipWidth = w - unitWidth - 2 * spacing + 2;
    nvgIntersectScissor(ctx, clipX, y + 1, clipWidth, h - 3);

    float drawX = static_cast<int>(textX + mTextOffset);
    // Committed text is drawn plainly, with no caret or selection.
    if (mCommitted) {
        nvgText(ctx, drawX, textY, mValue.c_str(), nullptr);
        nvgRestore(ctx);
        return;
    }

    std::vector<NVGglyphPosition> glyphs(kMaxEditBytes);
    float bounds[4];
    nvgTextBounds(ctx, drawX, textY, mEditText.c_str(), nullptr, bounds);
    float lineHeight = bounds[3] - bounds[1];
    // A first layout at the old offset turns pending pointer positions into a caret.
    int count = nvgTextGlyphPositions(ctx, drawX, textY, mEditText.c_str(), nullptr, glyphs.data(),
                                      kMaxEditBytes);

    if (isSet(mMouseDownPos)) {
        if (mMouseDownModifier == ModifierShift && mAnchor == -1) mAnchor = mCaret;
        mCaret = cursorIndexAt(mMouseDownPos.x(), bounds[2], glyphs.data(), count);
        // A press position is used once. A drag position stays until release, so each frame
        // extends the selection from the anchor.
        mMouseDownPos = Vector2i(-1, -1);
    } else if (isSet(mMouseDragPos)) {
        if (mAnchor == -1) mAnchor = mCaret;
        mCaret = cursorIndexAt(mMouseDragPos.x(), bounds[2], glyphs.data(), count);
    }
    // An empty selection is dropped.
    if (mCaret == mAnchor) mAnchor = -1;

    // An index past the last glyph maps to the text's right edge.
    auto xOf = [&](int index) { return index >= 0 && index < count ? glyphs[index].x : bounds[2]; };
    const float previous = xOf(std::max(mCaret - 1, 0));
    const float next = xOf(std::min(mCaret + 1, count));
    const float clipRight = clipX + clipWidth;
    // The text scrolls so the glyphs on both sides of the caret stay inside the clip. Example: a
    // clip right of 200 and a next glyph at 210 move the offset left by 11.
    if (next > clipRight) mTextOffset -= next - clipRight + 1;
    if (previous < clipX) mTextOffset += clipX - previous + 1;

    // The text is laid out again at the new offset, so the caret and selection are drawn where the
    // text now is.
    drawX = static_cast<int>(textX + mTextOffset);
    nvgText(ctx, drawX, textY, mEditText.c_str(), nullptr);
    nvgTextBounds(ctx, drawX, textY, mEditText.c_str(), nullptr, bounds);
    lineHeight = bounds[3] - bounds[1];
    count = nvgTextGlyphPositions(ctx, drawX, textY, mEditText.c_str(), nullptr, glyphs.data(),
                                  kMaxEditBytes);

    // The caret is -1 whenever no edit is open.
    if (mCaret > -1) {
        const float caretX = xOf(mCaret);
        if (mAnchor > -1) {
            const float anchorX = xOf(mAnchor);
            nvgBeginPath(ctx);
            nvgRect(ctx, std::min(caretX, anchorX), textY - lineHeight * 0.5f,
                    std::abs(anchorX - caretX), lineHeight);
            nvgFillColor(ctx, nvgRGBA(255, 255, 255, 80));
            nvgFill(ctx);
        }
        nvgBeginPath(ctx);
        nvgMoveTo(ctx, caretX, textY - lineHeight * 0.5f);
        nvgLineTo(ctx, caretX, textY + lineHeight * 0.5f);
        nvgStrokeColor(ctx, nvgRGBA(255, 192, 0, 255));
        nvgStrokeWidth(ctx, 1.0f);
        nvgStroke(ctx);
    }
    nvgRestore(ctx);
}

}  // namespace panelkit
