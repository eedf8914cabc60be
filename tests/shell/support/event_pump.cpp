/*
 * Dispatches pending GUI events on the active event loop, or on a temporary loop activated for
 * this call when none is active, then runs wx's queued events and one idle pass.
 */
#include "support/event_pump.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <memory>

void pumpEvents(int limit) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxGUIEventLoop> own;
    std::unique_ptr<wxEventLoopActivator> activation;
    if (!loop) {
        own = std::make_unique<wxGUIEventLoop>();
        activation = std::make_unique<wxEventLoopActivator>(own.get());
        loop = own.get();
    }
    // The limit ends the loop even when views keep posting new repaint events.
    for (int i = 0; i < limit && loop->Pending(); ++i) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}
