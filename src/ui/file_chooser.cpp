// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_chooser.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "formats/container.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

// The extension of a bare file name ("" for none; a leading dot alone, as in
// ".hidden", is not one).
size_t ExtensionDot(const wxString& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot inside a folder name does not count: in "set.v2/norn" the dot (3) lies before the slash
  // (6), so the result is npos. A dot right after the slash marks a hidden file, as one at
  // position 0 does.
  if (dot == wxString::npos || dot == 0 || (slash != wxString::npos && dot <= slash + 1)) return wxString::npos;
  return dot;
}

#ifdef __WXGTK__
// GTK's save chooser keeps the typed name when the filter changes, and wx
// 3.2 puts the first filter's extension on the proposed name whatever filter
// is preselected. This follows the chosen filter as GIMP and Inkscape do.
struct FilterFollower {
  std::vector<wxString> extensions;
};

// Runs on each change of the chooser's filter. The filter's place in the chooser's list serves as
// the index into the follower's extensions, so both must keep the wildcard's order; with no filter
// set, g_slist_index gives -1 and NameForFilter leaves the name alone.
void OnFilterChanged(GObject* object, GParamSpec*, gpointer data) {
  const auto* follower = static_cast<const FilterFollower*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(object);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  const int index = g_slist_index(filters, gtk_file_chooser_get_filter(chooser));
  // Only the list is the caller's to free; the filters in it still belong to the chooser.
  g_slist_free(filters);
  gchar* current = gtk_file_chooser_get_current_name(chooser);
  if (!current) return;
  const wxString name = wxString::FromUTF8(current);
  g_free(current);
  const wxString renamed = NameForFilter(name, follower->extensions, index);
  if (renamed != name) gtk_file_chooser_set_current_name(chooser, renamed.utf8_str());
}

// A picture saved into an agent replaces one entry, never the file: the
// entry list that follows asks, not GTK's "replace the file?".
GtkFileChooserConfirmation OnConfirmOverwrite(GtkFileChooser* chooser, gpointer) {
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  // The chooser may have no file name yet; then GTK's ordinary confirmation applies, and g_free
  // accepts the null.
  const bool agent = chosen && IsContainerPath(wxString::FromUTF8(chosen));
  g_free(chosen);
  return agent ? GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME : GTK_FILE_CHOOSER_CONFIRMATION_CONFIRM;
}
#endif

}  // namespace

std::vector<wxString> FilterExtensions(const wxString& wildcard) {
  wxArrayString descriptions;
  wxArrayString patterns;
  wxParseCommonDialogsFilter(wildcard, descriptions, patterns);
  std::vector<wxString> extensions;
  for (const wxString& pattern : patterns) {
    const wxString first = pattern.BeforeFirst(';').Trim().Trim(false);
    wxString extension;
    if (first.StartsWith("*.", &extension) && extension.find_first_of("*?") == wxString::npos) {
      extensions.push_back(extension);
    } else {
      // The empty entry holds the filter's place, so that positions here stay equal to the
      // dialog's filter indices.
      extensions.push_back(wxString());
    }
  }
  return extensions;
}

wxString NameForFilter(const wxString& name, const std::vector<wxString>& extensions, int index) {
  // The index can be -1 from the GTK handler; checking the sign first also keeps the cast to
  // size_t from wrapping.
  if (name.empty() || index < 0 || static_cast<size_t>(index) >= extensions.size()) return name;
  const wxString& wanted = extensions[index];
  if (wanted.empty()) return name;
  const size_t dot = ExtensionDot(name);
  if (dot == wxString::npos) return name + "." + wanted;
  const wxString extension = name.Mid(dot + 1);
  // With filters spr and s16 and index 1, "eye.SPR" becomes "eye.s16", since case is ignored,
  // while "eye.v2" matches no filter and stays whole.
  for (const wxString& known : extensions) {
    if (!known.empty() && extension.CmpNoCase(known) == 0) return name.Left(dot + 1) + wanted;
  }
  return name;
}

namespace {

// The request's check box, below the file dialog's own controls.
class CheckBoxHook : public wxFileDialogCustomizeHook {
 public:
  CheckBoxHook(const wxString& label, bool checked) : label(label), checked(checked) {}
  void AddCustomControls(wxFileDialogCustomize& customizer) override {
    box = customizer.AddCheckBox(label);
    box->SetValue(checked);
  }
  // Called when the user accepts the dialog. The value is copied because the control cannot be
  // relied on once the dialog has closed.
  void TransferDataFromCustomControls() override { checked = box->GetValue(); }
  bool Checked() const { return checked; }

 private:
  wxString label;
  // The starting state at first, then the user's choice; without a check box or after a cancel it
  // keeps the request's value.
  bool checked;
  wxFileDialogCheckBox* box = nullptr;
};

}  // namespace

FileAnswer ShowFileChooser(wxWindow* parent, const FileRequest& request) {
  FileAnswer answer;
  if (request.folder) {
    wxDirDialog dialog(parent, request.title, request.defaultDir,
                       request.style != 0 ? request.style : wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() == wxID_OK) answer.paths.push_back(dialog.GetPath());
    return answer;
  }
  const bool save = (request.style & wxFD_SAVE) != 0;
  const std::vector<wxString> extensions = FilterExtensions(request.wildcard);
  wxString name = request.defaultName;
  if (save) name = NameForFilter(name, extensions, request.filterIndex);
  wxFileDialog dialog(parent, request.title, request.defaultDir, name, request.wildcard, request.style);
  // The dialog keeps a reference to the hook, so the hook has to live until ShowModal returns.
  CheckBoxHook hook(request.checkLabel, request.checked);
  if (!request.checkLabel.empty()) dialog.SetCustomizeHook(hook);
#ifdef __WXGTK__
  FilterFollower follower{extensions};
  if (save && dialog.GetHandle()) {
    g_signal_connect(dialog.GetHandle(), "notify::filter", G_CALLBACK(OnFilterChanged), &follower);
    // Connected without data, so this handler does not depend on anything in this frame, and
    // disconnecting by the follower's address leaves it in place.
    g_signal_connect(dialog.GetHandle(), "confirm-overwrite", G_CALLBACK(OnConfirmOverwrite), nullptr);
  }
#endif
  // Comes after the handlers are connected, so on GTK preselecting a filter can already correct
  // the extension of the proposed name.
  dialog.SetFilterIndex(request.filterIndex);
  const int result = dialog.ShowModal();
#ifdef __WXGTK__
  // The follower dies with this frame; the native dialog may outlive it.
  if (save && dialog.GetHandle()) g_signal_handlers_disconnect_by_data(dialog.GetHandle(), &follower);
#endif
  // After a cancel the other fields keep their defaults, not the request's values; callers should
  // test Chosen() first.
  if (result != wxID_OK) return answer;
  if (request.style & wxFD_MULTIPLE) {
    wxArrayString paths;
    dialog.GetPaths(paths);
    answer.paths.assign(paths.begin(), paths.end());
  } else {
    answer.paths.push_back(dialog.GetPath());
  }
  answer.filterIndex = dialog.GetFilterIndex();
  answer.checked = hook.Checked();
  return answer;
}

bool ConfirmReplaceFile(wxWindow* parent, const wxString& path, const wxString& title) {
  // Exists() is true for a folder as well as a file. A free path needs no question.
  if (!wxFileName::Exists(path)) return true;
  wxString question = wxFileName(path).GetFullName() + " already exists.\n\nDo you want to replace it?";
  return wxMessageBox(question, title, wxYES_NO | wxICON_QUESTION, parent) == wxYES;
}
