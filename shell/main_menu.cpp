/*
 * Holds the fixed data from which the main window builds its menu bar and About box: the box
 * texts, three menu titles and an ordered entry table. Each entry names its menu index, its kind,
 * a label with any accelerator after a tab, help text, a MainWindow handler and the MainWindow
 * member that receives the created item. buildMenuBar walks the table in order and adds a menu
 * when an index is first reached, so entries must be grouped by ascending index.
 */
#include "shell/main_menu.h"

#include <wx/defs.h>

const char* const aboutCopyright = "Copyright (c) The Velluma developers";
const char* const aboutNotice =
    "Velluma is provided as is, without warranty of any kind. The maps it makes are yours.";
const char* const aboutWebSite = "https://velluma.app/";

const std::array<const char*, 3>& mainMenuTitles() {
    // The indices here are the menu values of the entries.
    static const std::array<const char*, 3> kTitles = {"&File", "&Edit", "&Help"};
    return kTitles;
}

const std::vector<MainMenuEntry>& mainMenuEntries() {
    using E = MainMenuEntry;
    using W = MainWindow;
    // Built once on the first call. Stock entries get their label from wx and are handled by the
    // frame's event table; the Recent entry has no handler, because its items come from the file
    // history.
    static const std::vector<MainMenuEntry> kEntries = {
        {0, E::Item, "Project Wizard...", "Project Wizard", &W::onProjectWizard, &W::wizardItem},
        {0, E::Item, "&Open Project\tCtrl+O", "Open Project", &W::onOpenProject, &W::openItem},
        {0, E::Item, "&Save Project\tCtrl+S", "Save Project", &W::onSaveProject, &W::saveItem},
        {0, E::Item, "Export...", "Export", &W::onExport, &W::exportItem},
        {0, E::Separator},
        {0, E::Recent, "Open Recent", ""},
        {0, E::Separator},
        {0, E::Item, "Check for Updates", "Check for Updates", &W::onCheckForUpdates,
         &W::updateItem},
        {0, E::Separator},
        {0, E::Stock, "", "", nullptr, nullptr, wxID_EXIT},
        {1, E::Item, "Undo\tCtrl+Z", "Undo", &W::onUndo, &W::undoItem},
        {1, E::Item, "Redo\tCtrl+Y", "Redo", &W::onRedo, &W::redoItem},
        {2, E::Stock, "", "", nullptr, nullptr, wxID_ABOUT},
    };
    return kEntries;
}
