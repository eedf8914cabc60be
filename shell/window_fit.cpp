#include "shell/window_fit.h"

#include <dlfcn.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

namespace {

// GtkAllocation, as GTK 3 lays it out.
struct WidgetAllocation {
    int x, y, width, height;
};
using SetAllocation = void (*)(void* widget, const WidgetAllocation* allocation);

bool contentsFit(const wxDialog& dialog) {
    wxSizer* sizer = dialog.GetSizer();
    if (!sizer) return true;
    const wxSize needed = sizer->GetMinSize(), client = dialog.GetClientSize();
    return client.x >= needed.x && client.y >= needed.y;
}

void fitDialog(wxDialog& dialog, const wxSize& minimum) {
    const wxSize size = fittedDialogSize(dialog, minimum);
    if (size != dialog.GetSize()) dialog.SetSize(size);
}

}  // namespace

void prepareFirstShow(wxTopLevelWindow& window) {
#ifdef __WXGTK__
    // Looked up in the process: the toolkit has GTK loaded already.
    static const auto setAllocation =
        reinterpret_cast<SetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_set_allocation"));
    if (!setAllocation || window.IsShown() || !window.GetHandle()) return;
    const wxSize size = window.GetSize();
    const WidgetAllocation allocation = {0, 0, size.x, size.y};
    setAllocation(window.GetHandle(), &allocation);
#else
    (void)window;
#endif
}

wxSize fittedDialogSize(const wxDialog& dialog, const wxSize& minimum) {
    wxSize size = minimum;
    if (wxSizer* sizer = dialog.GetSizer())
        size.IncTo(dialog.ClientToWindowSize(sizer->GetMinSize()));
    const wxWindow* over = dialog.GetParent() ? dialog.GetParent() : &dialog;
    const int index = wxDisplay::GetFromWindow(over);
    const wxRect area =
        wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    size.DecToIfSpecified(area.GetSize());
    return size;
}

void keepDialogFitted(wxDialog& dialog, const wxSize& minimum) {
    fitDialog(dialog, minimum);
    // At once: queued calls can wait long behind the views' repaint timers.
    dialog.Bind(wxEVT_SIZE, [&dialog, minimum](wxSizeEvent& event) {
        event.Skip();
        if (contentsFit(dialog)) return;
        const wxSize before = dialog.GetSize();
        fitDialog(dialog, minimum);
        if (dialog.GetSize() != before && dialog.GetParent()) dialog.CentreOnParent(wxBOTH);
    });
}

int FittedDialog::ShowModal() {
    SetSize(fittedDialogSize(*this, minimumSize));
    CentreOnParent(wxBOTH);
    prepareFirstShow(*this);
    return wxDialog::ShowModal();
}
