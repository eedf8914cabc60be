/*
 * Sizes dialogs to at least a given minimum and whatever their sizer needs, capped to the client
 * area of the display under the dialog's parent (or the dialog itself). It also gives
 * never-realised top-level windows their size in the GTK widget before their first show.
 * fittedDialogSize does the arithmetic, and fitDialog applies the result only when it differs from
 * the current size. keepDialogFitted reapplies it from a size handler, and FittedDialog::ShowModal
 * sizes, centres and prepares the dialog before every modal show.
 */
#include "shell/window_fit.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

bool contentsFit(const wxDialog& dialog) {
    wxSizer* sizer = dialog.GetSizer();
    // A dialog without a sizer always counts as fitting, so the size handler never resizes it.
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
    GtkWidget* widget = window.GetHandle();
    if (!widget || window.IsShown() || gtk_widget_get_realized(widget)) return;
    const wxSize size = window.GetSize();
    GtkAllocation allocation = {0, 0, size.x, size.y};
    gtk_widget_set_allocation(widget, &allocation);
#else
    (void)window;
#endif
}

wxSize fittedDialogSize(const wxDialog& dialog, const wxSize& minimum) {
    wxSize size = minimum;
    if (wxSizer* sizer = dialog.GetSizer())
        size.IncTo(dialog.ClientToWindowSize(sizer->GetMinSize()));
    // The screen is chosen from the parent's position when there is one. If no display is found,
    // display 0 is used.
    const wxWindow* over = dialog.GetParent() ? dialog.GetParent() : &dialog;
    const int index = wxDisplay::GetFromWindow(over);
    const wxRect area =
        wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    // The screen cap is applied last, so it wins over the minimum: a minimum height of 900 on a
    // 1040 × 700 client area yields a height of 700.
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
        // The dialog is re-centred only when fitting actually changed its size, so a user's drag
        // is not undone on every resize.
        if (dialog.GetSize() != before && dialog.GetParent()) dialog.CentreOnParent(wxBOTH);
    });
}

int FittedDialog::ShowModal() {
    SetSize(fittedDialogSize(*this, minimumSize));
    CentreOnParent(wxBOTH);
    prepareFirstShow(*this);
    return wxDialog::ShowModal();
}
