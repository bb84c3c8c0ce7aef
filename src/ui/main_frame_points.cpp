// SPDX-License-Identifier: GPL-3.0-or-later
// Body parts: View > Attachment Points (the points over the preview, moved
// there) and View > Creature Preview.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "document/creature.h"
#include "ui/command_ids.h"
#include "ui/creature_preview.h"
#include "ui/main_frame.h"
#include "ui/preview_panel.h"

void MainFrame::BindBodyPartViews() {
  pointsOverlay =
      std::make_unique<AttachmentOverlay>(preview->Canvas(), &document, [this] { return preview->CurrentFrame(); });
  preview->Canvas()->paintOverlay = [this](wxDC& dc) { pointsOverlay->Paint(dc); };
  pointsOverlay->onMovePoint = [this](size_t frame, size_t point, AttPoint to) {
    if (!Applied(document.MovePoint(frame, point, to))) return false;
    UpdateTitle();
    RefreshBodyPartViews();
    return true;
  };
  // The creature follows a point while it is dragged.
  pointsOverlay->onDragPoint = [this](size_t frame, size_t point, AttPoint at) {
    if (!creaturePreview || frame >= document.Points().size() || point >= document.Points()[frame].size()) return;
    PointTable moving = document.Points();
    moving[frame][point] = at;
    creaturePreview->ShowOpenPart(document.Frames(), moving);
  };
  pointsOverlay->onHover = [this](const wxString& text) {
    if (text.empty()) {
      UpdateStatus();
    } else if (wxStatusBar* status = GetStatusBar()) {
      status->SetStatusText(text, 0);
    }
  };
}

void MainFrame::ShowCreaturePreview() {
  if (!CreaturePreviewAvailable()) return;
  if (!creaturePreview) {
    creaturePreview = new CreaturePreviewFrame(this, document.Path());
    creaturePreview->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == creaturePreview) creaturePreview = nullptr;
      event.Skip();
    });
  }
  RefreshBodyPartViews();
  creaturePreview->Show();
  creaturePreview->Raise();
}

bool MainFrame::CreaturePreviewAvailable() {
  // Looking beside the file reads its folder: once per file, not per menu update.
  if (document.Path() != siblingsCheckedFor) {
    siblingsCheckedFor = document.Path();
    siblingsFound = !document.Path().empty() && HasSiblingParts(document.Path());
  }
  return siblingsFound;
}

void MainFrame::RefreshBodyPartViews() {
  if (preview) preview->Canvas()->Refresh();
  if (!creaturePreview) return;
  // Another file opened: the creature it belongs to, or none.
  if (!CreaturePreviewAvailable()) {
    creaturePreview->Destroy();
    creaturePreview = nullptr;
    return;
  }
  if (creaturePreview->PartPath() != document.Path()) creaturePreview->LoadParts(document.Path());
  creaturePreview->ShowOpenPart(document.Frames(), document.Points());
}
