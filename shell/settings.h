#pragma once

#include <wx/string.h>

#include <memory>

class wxFileConfig;
class wxFileHistory;

// Addresses written into the store the first time they are read.
inline constexpr char defaultUpdateFeed[] = "https://updates.velluma.app/appcast.xml";
inline constexpr char defaultDocumentationPage[] = "https://velluma.app/docs/";

// Selects the XDG layout; the store is $XDG_CONFIG_HOME/SHADEVOX_TRAVO_APP.conf (~/.config when
// the variable is unset).
wxString configFilePath();
// Opens the store under the application key, creating its folder first (the toolkit does not).
std::unique_ptr<wxFileConfig> openConfigStore();

// The recent projects ("file1" to "file9", most recent first), menu ids from wxID_FILE1.
std::shared_ptr<wxFileHistory> loadFileHistory();
// Writes the whole history to the store at once.
void saveFileHistory(const std::shared_ptr<wxFileHistory>& history);
// Puts a project folder at the top of the history (at most nine kept) and saves it.
void addRecentProject(const std::shared_ptr<wxFileHistory>& history, const wxString& folder);

// "UpdateFeed" and "DocumentationPage"; an absent value is written with its default and returned.
wxString updateFeedAddress();
wxString documentationPageAddress();
