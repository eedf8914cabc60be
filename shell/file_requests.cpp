/*
 * Turns the modules' request codes into calls on the owning view. Each call is queued with
 * CallAfter, so the dialog it opens runs later from the event loop rather than inside the module's
 * call. Unknown codes do nothing. The editor's request also shows and hides the hourglass busy
 * cursor.
 */
#include "shell/file_requests.h"

#include <wx/utils.h>

#include "shell/editor_view.h"
#include "shell/start_view.h"

void ShadevoxMainFileRequest::performRequest() {
    switch (requestCode) {
        case RequestCreateProject:
            view->CallAfter(&WinShadevoxMainMenu::onCreateProjectRequest);
            break;
        case RequestOpenProject:
            view->CallAfter(&WinShadevoxMainMenu::onOpenProjectRequest);
            break;
        case RequestDocumentation:
            view->CallAfter(&WinShadevoxMainMenu::onDocumentationRequest);
            break;
        default:
            break;
    }
}

void ShadevoxFileRequest::performRequest() {
    switch (requestCode) {
        case RequestChoosePattern:
            view->CallAfter(&WinShadevoxMeshPanel::onChoosePatternRequest);
            break;
        case RequestOpenAnimation:
            view->CallAfter(&WinShadevoxMeshPanel::onOpenAnimationRequest);
            break;
        case RequestLoadRefNormal:
            view->CallAfter(&WinShadevoxMeshPanel::onLoadRefNormalRequest);
            break;
        case RequestExportImages:
            view->CallAfter(&WinShadevoxMeshPanel::onExportImagesRequest);
            break;
        case RequestExportMovie:
            view->CallAfter(&WinShadevoxMeshPanel::onExportMovieRequest);
            break;
        default:
            break;
    }
}

void ShadevoxFileRequest::beginWait() {
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
}

// Each endWait must match an earlier beginWait, since wxWidgets busy cursors nest.
void ShadevoxFileRequest::endWait() {
    wxEndBusyCursor();
}
