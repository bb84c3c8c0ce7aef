// SPDX-License-Identifier: GPL-3.0-or-later
// Menu items without help text.
#pragma once

#include <wx/menu.h>

// The toolkit fills in a stock help text for standard ids whenever the help
// is empty; the program's menus show no help strings at all.
inline void AppendPlainItem(wxMenu* menu, int id, const wxString& label, wxItemKind kind = wxITEM_NORMAL) {
  struct PlainMenuItem : wxMenuItem {
    PlainMenuItem(wxMenu* parent, int itemId, const wxString& text, wxItemKind itemKind)
        : wxMenuItem(parent, itemId, text, wxEmptyString, itemKind) {
      m_help.clear();
    }
  };
  menu->Append(new PlainMenuItem(menu, id, label, kind));
}
