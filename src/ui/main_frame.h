// SPDX-License-Identifier: GPL-3.0-or-later
// The program's only top-level window: menus, toolbar, the frame grid and the
// preview in a splitter, a three-field status bar, and every command.
//
// One class, several source files by concern:
//   commands.cpp                 the table of commands: menus, shortcuts, enabling, runs
//   main_frame.cpp               construction, the menus, bindings and enabling made
//                                from the table, toolbar, title and status bar
//   main_frame_document.cpp      New/Open/Save, recent files, Exit and close
//   main_frame_import_export.cpp import, replace, export
//   main_frame_edit.cpp          frame editing, zoom, pixel format, context menu
//   main_frame_slice.cpp         Slice Into Frames
//   main_frame_tint.cpp          HSL to TINT
//   main_frame_share.cpp         clipboard, flip/rotate/trim, animation and sheet export
//   main_frame_help.cpp          appearance, About, User Guide
//   main_frame_palette.cpp       the SPR palette (Options menu)
//   main_frame_preview.cpp       Preview as Saved, onion skin, preview background, Playback
#pragma once

#include <wx/colour.h>
#include <wx/filehistory.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <vector>

#include "document/edit_selection.h"
#include "document/sprite_document.h"
#include "ui/attachment_overlay.h"
#include "ui/commands.h"
#include "ui/file_chooser.h"

class wxMenu;
class wxSplitterWindow;
class wxToolBar;
class SpriteGridPanel;
class PreviewPanel;
class CreaturePreviewFrame;

// Whether the toolkit draws its own parts (menus, toolbar, buttons) dark at
// this moment, and the colour of its toolbar text, for icons drawn on it.
bool NativePartsAreDark();
wxColour NativeIconColour();

class MainFrame : public wxFrame {
 public:
  MainFrame();
  ~MainFrame() override;

  // Read by other windows and by tests.
  SpriteDocument& Document() { return document; }
  SpriteGridPanel* Grid() const { return grid; }
  PreviewPanel* Preview() const { return preview; }
  wxToolBar* ToolBar() const { return toolBar; }
  wxSize ToolBitmapSize() const { return toolBitmapSize; }
  wxFileHistory& FileHistory() { return fileHistory; }
  wxMenu* RecentMenu() const { return recentMenu; }
  bool AppearanceNoticeShown() const { return appearanceNoticeShown; }
  AttachmentOverlay* PointsOverlay() const { return pointsOverlay.get(); }
  CreaturePreviewFrame* CreaturePreview() const { return creaturePreview; }

  // Title and status bar texts, refreshed after every change.
  void UpdateTitle();
  void UpdateStatus();

  // Document commands.
  // Asks to save unsaved changes first: true when the document may be
  // replaced or closed (saved, or the user chose not to).
  bool ConfirmDiscardChanges();
  void OpenDocument(const wxString& path);
  // True when the file was written.
  bool SaveDocument(const wxString& path, SpriteFormat format);
  void RebuildRecentMenu();
  void SaveRecentFiles();
  void AddRecentFile(const wxString& path);

  // Import: paths in order, inserted at insertPosition (negative appends).
  void ImportFiles(const std::vector<wxString>& paths, int insertPosition);

  // Frame editing.
  void MoveSelection(int direction);
  void ShowFrameContextMenu(int index, const wxPoint& screenPos);

  // Clipboard: whether it holds a picture now (asks the clipboard), and
  // enabling Paste accordingly.
  bool ClipboardHasImage();
  void RefreshPasteState();
  bool PasteAvailable() const { return pasteAvailable; }

  // A PNG just opened or imported with a frame list of the same name beside
  // it: offers to cut it by the list (true, with the frames in cut), or says
  // why the list cannot be used (false: the picture stays one frame).
  bool OfferSheetCut(const wxString& path, const wxImage& picture, FrameList& cut);

  // Re-themes the help icon, the grid and the preview, then repaints.
  void ApplyTheme();

  // The display scale factor (once a run). Where windows are measured in
  // physical pixels the initial size of 1280 x 760 device-independent pixels
  // is scaled by it; GTK 3 and macOS scale window sizes themselves.
  static double DisplayScaleFactor();

  // Seams for tests: how the commands ask for files and folders (default: the
  // real dialogs), and how the context menu is popped up at a client position
  // (empty: PopupMenu, which is modal on GTK).
  FileChooser chooseFiles = ShowFileChooser;
  std::function<void(wxMenu& menu, const wxPoint& clientPos)> showPopupMenu;

 private:
  // The table's runs and updates call the handlers and views below.
  friend const std::vector<EditorCommand>& EditorCommands();

  // Save and Save As; true when the document was written.
  bool Save();
  bool SaveAs();
  // After a save: the frames become what the file holds, as one undo step;
  // returns how many pixels changed.
  uint64_t TakeFramesAsSaved(const wxString& path, SpriteFormat format, const SpriteSaveOptions& options);
  // What Play plays, and Space in the grid.
  void BindPreviewCommands();
  // View > Preview as Saved on or off, and View > Preview Background.
  void ShowPreviewAsSaved(bool shown);
  void ChoosePreviewBackground(int id);
  // A frame as a save in the document's format would hold it.
  wxImage FrameAsSaved(const wxImage& frame) const;
  // The menu bar from the table of commands, and each command's bindings:
  // its items and keys run it, and its enabling follows the document.
  void BuildMenuBar();
  void BindCommands();
  void RunCommand(const EditorCommand& command, wxCommandEvent& event);
  void UpdateCommand(const EditorCommand& command, wxUpdateUIEvent& event);
  void BuildToolBar();
  void SetToolTips();
  void BindPanelCallbacks();
  // Body parts (main_frame_points.cpp): the attachment points over the
  // preview and the creature preview, kept up with every change.
  void BindBodyPartViews();
  void RefreshBodyPartViews();
  bool CreaturePreviewAvailable();
  void ShowCreaturePreview();
  // The grid's current frame (-1 without a grid) and selection size.
  int CurrentFrameIndex() const;
  size_t SelectedCount() const;
  // The grid's selection as document indices, ascending (empty without a grid).
  std::vector<size_t> SelectedIndices() const;
  // Whether an edit changed the document. Running out of memory goes on as a
  // std::bad_alloc to the command's edge, which says so once.
  static bool Applied(EditResult result);
  // After a change of the frame list: the grid's RefreshFrames, then the title
  // and the status bar.
  void RefreshAfterFrameChange(bool keepSelection);
  // The same with the frames an edit leaves selected.
  void RefreshAfterFrameChange(const FrameSelection& selection);
  // The frame Copy and Cut take: the current frame when it is selected, else
  // the first selected one; -1 when none.
  int ClipboardFrameIndex() const;
  bool CopyFrameToClipboard();
  // The frames an export or Reverse Order takes: the selected ones, or all
  // when at most one is selected.
  std::vector<size_t> ChosenOrAllIndices() const;
  // The preview's playback rate in frames per second.
  int PreviewRate() const;
  // The file an export writes to, the extension added when the name has
  // none; empty when the user cancelled.
  wxString AskExportPath(const wxString& title, const wxString& wildcard, const wxString& extension);

  // Command handlers (ids, labels and keys in the table, commands.cpp).
  void OnNew(wxCommandEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnExportSelected(wxCommandEvent& event);
  void OnExportAll(wxCommandEvent& event);
  void OnImportFrames(wxCommandEvent& event);
  void OnReplaceFrame(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnDuplicate(wxCommandEvent& event);
  void OnMoveUp(wxCommandEvent& event);
  void OnMoveDown(wxCommandEvent& event);
  void OnReverseOrder(wxCommandEvent& event);
  void OnSlice(wxCommandEvent& event);
  void OnHslToTint(wxCommandEvent& event);
  void OnTransform(wxCommandEvent& event);
  void OnCut(wxCommandEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnPaste(wxCommandEvent& event);
  void OnExportAnimation(wxCommandEvent& event);
  void OnExportSheet(wxCommandEvent& event);
  void OnUndo(wxCommandEvent& event);
  void OnRedo(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnZoomIn(wxCommandEvent& event);
  void OnZoomOut(wxCommandEvent& event);
  void OnZoomFit(wxCommandEvent& event);
  void OnPixelFormat(wxCommandEvent& event);
  void OnAppearance(wxCommandEvent& event);
  void OnSprPaletteFile(wxCommandEvent& event);
  void OnSprPaletteStandard(wxCommandEvent& event);
  // Puts the stored SPR palette in use at start.
  void ApplyStoredPalette();
  // A note in the status bar's first field until the next refresh.
  void ShowStatusNote(const wxString& note);
  void OnOpenRecent(wxCommandEvent& event);
  void OnClearRecent(wxCommandEvent& event);
  void OnUserGuide(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  void OnActivate(wxActivateEvent& event);

  SpriteDocument document;
  SpriteGridPanel* grid = nullptr;
  PreviewPanel* preview = nullptr;
  wxToolBar* toolBar = nullptr;
  wxSize toolBitmapSize;
  wxMenu* recentMenu = nullptr;
  wxFileHistory fileHistory;
  bool appearanceNoticeShown = false;
  bool pasteAvailable = false;
  std::unique_ptr<AttachmentOverlay> pointsOverlay;
  CreaturePreviewFrame* creaturePreview = nullptr;
  wxString siblingsCheckedFor;  // the path CreaturePreviewAvailable last looked beside
  bool siblingsFound = false;
  wxColour previewColour;  // the preview's solid background, as last chosen
  bool sprDither = false;  // SPR colours by error diffusion, as last chosen in Save As

  wxDECLARE_EVENT_TABLE();
};
