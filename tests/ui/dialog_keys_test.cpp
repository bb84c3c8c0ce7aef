// SPDX-License-Identifier: GPL-3.0-or-later
// Every field of the tool dialogs can be reached with an Alt key: a label
// with a mnemonic made just before its field (GTK moves focus from the label
// to the next focusable window), or the control's own label.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/control.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "document/sprite_document.h"
#include "fixtures.h"
#include "gui_test.h"
#include "ui/slice_dialog.h"
#include "ui/tint_dialog.h"
#include "ui/tint_preview.h"

namespace {

// The letter label's mnemonic stands for, or 0 when it has none.
wxChar Mnemonic(const wxString& label) {
  wxString plain;
  const int at = wxControl::FindAccelIndex(label, &plain);
  return at == wxNOT_FOUND ? 0 : static_cast<wxChar>(wxTolower(plain[at]));
}

// The keys GTK gives the labels inside a widget: a radio box's items keep
// their mnemonics only there, wx hands their texts back without them.
void GtkMnemonics(GtkWidget* widget, std::vector<wxChar>& keys) {
  if (GTK_IS_LABEL(widget)) {
    const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(widget));
    if (key != GDK_KEY_VoidSymbol) keys.push_back(static_cast<wxChar>(gdk_keyval_to_unicode(gdk_keyval_to_lower(key))));
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer out) { GtkMnemonics(child, *static_cast<std::vector<wxChar>*>(out)); }, &keys);
  }
}

void Walk(wxWindow* window, std::vector<wxWindow*>& out) {
  for (wxWindow* child : window->GetChildren()) {
    out.push_back(child);
    if (!dynamic_cast<wxRadioBox*>(child)) Walk(child, out);
  }
}

struct Keys {
  std::map<wxChar, int> uses;        // each letter, how many times
  std::vector<wxWindow*> unreached;  // focusable, yet no key of its own
};

// Walks the dialog in tab order: a label's key belongs to the next window
// that takes focus; buttons and radio items carry their own.
Keys CollectKeys(wxWindow* dialog) {
  std::vector<wxWindow*> windows;
  Walk(dialog, windows);
  Keys keys;
  wxChar pending = 0;
  for (wxWindow* window : windows) {
    if (auto* text = dynamic_cast<wxStaticText*>(window)) {
      if (wxChar key = Mnemonic(text->GetLabel())) pending = key;
      continue;
    }
    if (auto* radio = dynamic_cast<wxRadioBox*>(window)) {
      std::vector<wxChar> items;
      GtkMnemonics(radio->GetHandle(), items);
      for (wxChar key : items) ++keys.uses[key];
      if (items.size() < radio->GetCount()) keys.unreached.push_back(window);
      pending = 0;
      continue;
    }
    // A box only groups its fields, which the walk visits.
    if (dynamic_cast<wxStaticBox*>(window) || !window->AcceptsFocusFromKeyboard()) continue;
    wxChar key = dynamic_cast<wxButton*>(window) ? Mnemonic(window->GetLabel()) : pending;
    pending = 0;
    if (key) ++keys.uses[key];
    else keys.unreached.push_back(window);
  }
  return keys;
}

class TintSliceKeys : public testing::Test {
 protected:
  void SetUp() override {
    parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
  }
  void TearDown() override {
    parent->Destroy();
    guitest::Pump();
  }
  wxFrame* parent = nullptr;
};

TEST_F(TintSliceKeys, EveryFieldHasItsOwnAltKey) {
  SpriteDocument document;
  ASSERT_EQ(document.InsertFrames({fixtures::SolidImage(8, 8, 200, 40, 40, 255)}, 0), EditResult::Changed);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> open;
    // Fields that sit beside the one their label names (the number beside
    // its slider) or are only there to be copied from.
    std::function<std::set<wxWindow*>(wxDialog*)> companions;
  };
  const Case cases[] = {
      {"HSL to TINT", [&] { return std::make_unique<TintDialog>(parent, document, 0, 1); },
       [](wxDialog* d) {
         const auto& c = static_cast<TintDialog*>(d)->GetControls();
         return std::set<wxWindow*>{c.hslSpins[0], c.hslSpins[1], c.hslSpins[2], c.command};
       }},
      {"Slice Into Frames", [&] { return std::make_unique<SliceDialog>(parent, fixtures::PatternImage(64, 32)); },
       [](wxDialog*) { return std::set<wxWindow*>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<wxDialog> dialog = c.open();
    dialog->Show();
    guitest::Pump();
    const Keys keys = CollectKeys(dialog.get());
    EXPECT_GE(keys.uses.size(), 5u);
    for (const auto& [key, count] : keys.uses) EXPECT_EQ(count, 1) << "Alt+" << wxString(key, 1);
    const std::set<wxWindow*> companions = c.companions(dialog.get());
    for (wxWindow* window : keys.unreached) {
      EXPECT_TRUE(companions.count(window) || window->GetId() == wxID_CANCEL)
          << window->GetClassInfo()->GetClassName() << " \"" << window->GetLabel() << "\" has no Alt key";
    }
    dialog->Hide();
  }
}

TEST_F(TintSliceKeys, TheTintPicturesDoNotTakeFocus) {
  // They draw no focus ring, so Tab must not land on them.
  TintPreview picture(parent, false);
  TintPreview strip(parent, true);
  EXPECT_FALSE(picture.AcceptsFocusFromKeyboard());
  EXPECT_FALSE(strip.AcceptsFocusFromKeyboard());
}

}  // namespace
