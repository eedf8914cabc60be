#include "toolkit/message_dialog.h"

#include <algorithm>

#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/layout.h"
#include "toolkit/screen.h"
#include "toolkit/utf8.h"

namespace panelkit {
namespace {

// Wraps the message at the width that keeps the dialog, drop shadow included, on its screen when
// the message's one line would make it wider.
void fitToScreen(Window* dialog, Label* message) {
    Widget* top = dialog->root();
    ScreenX* screen = dynamic_cast<ScreenX*>(top);
    NVGcontext* ctx = screen ? screen->nvgContext() : nullptr;
    const int room = top->width() - 2 * dialog->theme()->windowDropShadowSize;
    const int excess = dialog->preferredSize(ctx).x() - room;
    // A screen that was never sized has no room to fit to.
    if (room <= 0 || excess <= 0) return;
    message->setFixedWidth(std::max(1, message->preferredSize(ctx).x() - excess));
}

}  // namespace

MessageDialog::MessageDialog(Widget* parent, Type, const std::string& title,
                             const std::string& message, const std::string& buttonText)
    : Window(parent, title) {
    const float s = mTheme->scaleFactor;
    setModal(true);
    setLayout(new BoxLayout(Orientation::Vertical, Alignment::Middle, 10, 10));

    Widget* messagePanel = new Widget(this);
    messagePanel->setLayout(new BoxLayout(Orientation::Horizontal, Alignment::Middle, 10, 15));
    Label* icon = new Label(messagePanel, utf8(9888).data(), "icons");
    icon->setFontSize(static_cast<int>(50 * s));
    Label* text = new Label(messagePanel, message, "sans");
    text->setFontSize(static_cast<int>(25 * s));

    Widget* buttonPanel = new Widget(this);
    buttonPanel->setLayout(new BoxLayout(Orientation::Horizontal, Alignment::Middle, 0, 15));
    Button* button = new Button(buttonPanel, buttonText, 10003);
    button->setButtonFontSize(static_cast<int>(25 * s));
    button->setCallback([this] {
        if (mCallback) mCallback(0);
        dispose();
    });

    fitToScreen(this, text);
    center();
    if (ScreenX* screen = dynamic_cast<ScreenX*>(root())) screen->updateFocus(this);
}

MessageDialog::~MessageDialog() = default;

}  // namespace panelkit
