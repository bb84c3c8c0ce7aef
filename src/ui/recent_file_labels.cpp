// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recent_file_labels.h"

#include <wx/filename.h>

// Gathers every file name before building any label, since each name is compared with all the
// others, later ones included. Labels keep the order of paths.
std::vector<wxString> RecentFileLabels(const std::vector<wxString>& paths) {
  std::vector<wxString> names;
  names.reserve(paths.size());
  for (const wxString& path : paths) names.push_back(wxFileName(path).GetFullName());

  std::vector<wxString> labels;
  labels.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    wxString label = names[i];
    bool clash = false;
    for (size_t j = 0; j < names.size() && !clash; ++j) clash = j != i && names[j] == names[i];
    if (clash) {
      wxFileName file(paths[i]);
      if (file.GetDirCount() > 0) label += " - " + file.GetDirs().Last();
    }
    // Comes last so that an ampersand in the added folder name is doubled too.
    label.Replace("&", "&&");
    labels.push_back(label);
  }
  return labels;
}
