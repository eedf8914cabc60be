#pragma once

#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "toolkit/color.h"
#include "toolkit/widget.h"

namespace panelkit {

// A one-line text field. While focused and editable it edits a copy of its value, checks the copy
// against a regular expression after every change and commits it when the focus leaves or Enter
// is pressed. Indices count bytes.
class TextBox : public Widget {
public:
    enum class Alignment { Left = 0, Center = 1, Right = 2 };

    // The edited text never grows beyond this many bytes.
    static constexpr int kMaxEditBytes = 1024;

    TextBox(Widget* parent, const std::string& value = "Untitled");
    ~TextBox() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    bool mouseMotionEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                          int modifiers) override;
    bool mouseDragEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                        int modifiers) override;
    bool focusEvent(bool focused) override;
    // Inserts printable ASCII (32 to 126) only; every other code point is ignored.
    bool keyboardCharacterEvent(unsigned int codePoint) override;
    bool keyboardEvent(int key, int scanCode, int action, int modifiers) override;
    void draw(NVGcontext* ctx) override;

    // The caret index nearest to x among the glyph positions and the text's right edge.
    static int cursorIndexAt(float x, float rightEdge, const NVGglyphPosition* glyphs, int count);

    bool editable() const { return mEditable; }
    // Turns editing on (never off) and shows the text beam over the box.
    void setEditable();
    bool committed() const { return mCommitted; }
    const std::string& value() const { return mValue; }
    void setValue(const std::string& value) { mValue = value; }
    const std::string& defaultValue() const { return mDefaultValue; }
    void setDefaultValue(const std::string& value) { mDefaultValue = value; }
    Alignment alignment() const { return mAlignment; }
    void setAlignment(Alignment alignment) { mAlignment = alignment; }
    const std::string& units() const { return mUnits; }
    void setUnits(const std::string& units) { mUnits = units; }
    const std::string& format() const { return mFormat; }
    // Compiles the pattern; one that does not compile is reported and then accepts every text.
    void setFormat(const std::string& format);
    int unitsImage() const { return mUnitsImage; }
    void setUnitsImage(int image) { mUnitsImage = image; }
    const std::function<bool(const std::string&)>& validator() const { return mValidator; }
    void setValidator(std::function<bool(const std::string&)> validator) {
        mValidator = std::move(validator);
    }
    const std::function<void(const std::string&)>& editCallback() const { return mEditCallback; }
    void setEditCallback(std::function<void(const std::string&)> callback) {
        mEditCallback = std::move(callback);
    }
    const std::function<void(const std::string&)>& enterCallback() const { return mEnterCallback; }
    void setEnterCallback(std::function<void(const std::string&)> callback) {
        mEnterCallback = std::move(callback);
    }
    const std::function<bool(TextBox*, const std::string&)>& boxValidator() const {
        return mBoxValidator;
    }
    void setBoxValidator(std::function<bool(TextBox*, const std::string&)> validator) {
        mBoxValidator = std::move(validator);
    }
    const std::function<void(bool)>& focusCallback() const { return mFocusCallback; }
    void setFocusCallback(std::function<void(bool)> callback) {
        mFocusCallback = std::move(callback);
    }
    const std::function<void(TextBox*, bool)>& boxFocusCallback() const {
        return mBoxFocusCallback;
    }
    void setBoxFocusCallback(std::function<void(TextBox*, bool)> callback) {
        mBoxFocusCallback = std::move(callback);
    }
    const std::function<void(const std::string&)>& copyCallback() const { return mCopyCallback; }
    void setCopyCallback(std::function<void(const std::string&)> callback) {
        mCopyCallback = std::move(callback);
    }
    const std::function<std::string()>& pasteCallback() const { return mPasteCallback; }
    void setPasteCallback(std::function<std::string()> callback) {
        mPasteCallback = std::move(callback);
    }
    bool validFormat() const { return mValidFormat; }
    const std::string& editText() const { return mEditText; }
    void setEditText(const std::string& text) { mEditText = text; }
    int caret() const { return mCaret; }
    void setCaret(int caret) { mCaret = caret; }
    int anchor() const { return mAnchor; }
    void setAnchor(int anchor) { mAnchor = anchor; }
    const Vector2i& mousePos() const { return mMousePos; }
    const Vector2i& mouseDownPos() const { return mMouseDownPos; }
    const Vector2i& mouseDragPos() const { return mMouseDragPos; }
    int mouseDownModifier() const { return mMouseDownModifier; }
    float textOffset() const { return mTextOffset; }
    void setTextOffset(float offset) { mTextOffset = offset; }
    bool caretToEndOnClick() const { return mCaretToEndOnClick; }
    bool hasTextColor() const { return mHasTextColor; }
    void setHasTextColor(bool has) { mHasTextColor = has; }
    const Color& textColor() const { return mTextColor; }
    void setTextColor(const Color& color) { mTextColor = color; }

private:
    // Whole-text match against the compiled format; true when there is none.
    bool checkFormat(const std::string& text) const;
    void updateValidFormat();
    bool copySelection();
    bool deleteSelection();
    // Keeps the caret and the anchor inside the edited text.
    void clampCaret();
    // Inserts at the caret as much of the text as the size limit allows; returns the bytes added.
    int insertAtCaret(const std::string& text);
    bool handleTab();
    void handleKey(int key, int modifiers);

    bool mEditable = false;
    bool mCommitted = true;
    std::string mValue;
    std::string mDefaultValue;
    Alignment mAlignment = Alignment::Center;
    std::string mUnits;
    std::string mFormat;
    std::optional<std::regex> mFormatExpression;
    int mUnitsImage = -1;
    std::function<bool(const std::string&)> mValidator;
    std::function<void(const std::string&)> mEditCallback;
    std::function<void(const std::string&)> mEnterCallback;
    std::function<bool(TextBox*, const std::string&)> mBoxValidator;
    std::function<void(bool)> mFocusCallback;
    std::function<void(TextBox*, bool)> mBoxFocusCallback;
    std::function<void(const std::string&)> mCopyCallback;
    std::function<std::string()> mPasteCallback;
    bool mValidFormat = true;
    std::string mEditText;
    int mCaret = -1;
    int mAnchor = -1;
    Vector2i mMousePos{-1, -1};
    Vector2i mMouseDownPos{-1, -1};
    Vector2i mMouseDragPos{-1, -1};
    int mMouseDownModifier = 0;
    float mTextOffset = 0.0f;
    bool mCaretToEndOnClick = false;
    bool mHasTextColor = false;
    Color mTextColor;
};

}  // namespace panelkit
