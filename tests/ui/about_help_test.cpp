// SPDX-License-Identifier: GPL-3.0-or-later
// The About box and the User Guide: their contents, the guide's layout and
// facts, and opening both from the main window's commands.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "gui_test.h"
#include "ui/about_dialog.h"
#include "ui/command_ids.h"
#include "ui/commands.h"
#include "ui/help_dialog.h"
#include "ui/main_frame.h"
#include "ui/user_guide.h"

// Answers ShowModal of a dialog of type T with OK after letting the test look
// at the dialog as it is shown.
template <class T>
class InspectModal : public wxExpectModalBase<T, wxExpectModal<T>> {
 public:
  // In the initialiser the inner name is the parameter and the outer one the field, so the
  // callback is moved into place. With the default nullptr there is nothing to inspect and the
  // dialog is simply answered.
  explicit InspectModal(std::function<void(T*)> inspect = nullptr) : inspect(std::move(inspect)) {}

 protected:
  // Runs during the ShowModal call under test, while the dialog object still exists, so the
  // callback may read its controls but must not keep the pointer. The returned wxID_OK becomes the
  // result of ShowModal.
  int OnInvoked(T* dialog) const override {
    if (inspect) inspect(dialog);
    return wxID_OK;
  }

 private:
  std::function<void(T*)> inspect;
};

// wxTEST_DIALOG takes its expectation as wxExpectModal<T>, so each dialog class needs its own
// specialization, declared before the first use of that type. The inherited constructors let a
// test pass a lambda straight to it.
template <>
class wxExpectModal<AboutDialog> : public InspectModal<AboutDialog> {
 public:
  using InspectModal<AboutDialog>::InspectModal;
};

template <>
class wxExpectModal<HelpDialog> : public InspectModal<HelpDialog> {
 public:
  using InspectModal<HelpDialog>::InspectModal;
};

namespace {

using FramePtr = guitest::WindowPtr<MainFrame>;

// The frame belongs to the returned pointer, so a test holds it in a local for as long as it uses
// the window or anything parented to it.
FramePtr MakeFrame() { return guitest::Shown(new MainFrame); }

// The dialog's direct children in creation order (the order the sizer shows).
std::vector<wxWindow*> Children(wxWindow* window) {
  // The copy gives indexed access, which the tests use to tie a position to a control.
  // Grandchildren are not included; FindChild is the one that descends.
  std::vector<wxWindow*> out;
  for (wxWindow* child : window->GetChildren()) out.push_back(child);
  return out;
}

// Searches depth first: a child is tested before its own descendants, and its whole subtree before
// the next sibling, so the first match in that order wins. The window passed in is not itself a
// candidate, and nullptr means that no descendant has the type.
template <class T>
T* FindChild(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (auto* deeper = FindChild<T>(child)) return deeper;
  }
  return nullptr;
}

// Compares the centres in screen coordinates, each being the top left corner plus half the size: a
// 400 x 300 dialog at (300, 200) has its centre at (500, 350). Each axis may be off by up to 40
// pixels.
void ExpectCentredOn(const wxWindow* dialog, const wxWindow* parent) {
  wxPoint d = dialog->GetScreenRect().GetPosition() + dialog->GetSize() / 2;
  wxPoint p = parent->GetScreenRect().GetPosition() + parent->GetSize() / 2;
  EXPECT_NEAR(d.x, p.x, 40);
  EXPECT_NEAR(d.y, p.y, 40);
}

// Blank lines are kept, but a final line break does not add an empty line: "a\n\nb\n" gives "a",
// "" and "b". Text after the last break still counts as a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Runs of spaces and line breaks become one space, so facts may wrap.
std::string Flatten(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// The order matters as well as the wording. A heading's index here is also its index in the facts
// table of SectionsStateTheirFacts, and the shortcut table is read as section 18, the last of 19.
// Adding or removing a heading therefore means changing those tests too.
const std::vector<std::string> kHeadings = {
    "SPRITES AND BACKGROUNDS",
    "MAKE A BACKGROUND FROM AN IMAGE",
    "BUILD AN ANIMATED SPRITE FROM SEVERAL IMAGES",
    "SLICE A SPRITE SHEET",
    "CONVERT BETWEEN FORMATS",
    "FIND A TINT COMMAND OR RECOLOR FRAMES",
    "EXPORT FRAMES AS IMAGES",
    "CREATURES 1 SPR SPRITES AND PALETTES",
    "THE GAMES' BACKGROUNDS IN SPRITE FILES",
    "AGENTS AND COBS",
    "SHARE AN ANIMATION OR A SPRITE SHEET",
    "COPY AND PASTE WITH A PAINT PROGRAM",
    "FLIP, ROTATE AND TRIM",
    "BODY PARTS AND ATTACHMENT POINTS",
    "WATCH AND INSPECT THE FRAMES",
    "SEE WHAT A SAVE WRITES",
    "REOPEN A RECENT FILE",
    "LIGHT AND DARK",
    "KEYBOARD SHORTCUTS",
};

// The guide cut into its sections: heading and the text below its underline.
struct Section {
  std::string heading;
  // Each line ends in a line break, and the blank lines that stand before the next heading are
  // included.
  std::string body;
};

// Walks the lines once, opening a section at each underlined line and adding other lines to the
// section opened last. Anything before the first heading is dropped, so text without headings
// gives an empty result.
std::vector<Section> Sections(const std::string& text) {
  std::vector<Section> sections;
  std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The underline must be exactly as long as the heading: "SLICE A SPRITE SHEET" needs 20
    // dashes, and with 19 or 21 it would be taken as ordinary body text. The check for an empty
    // line keeps two blank lines in a row from counting as a heading with a zero-length underline.
    bool underlined = !line.empty() && lines[i + 1] == std::string(line.size(), '-');
    if (underlined) {
      sections.push_back({line, ""});
      // Steps over the underline so that it does not land in the body.
      ++i;
    } else if (!sections.empty()) {
      sections.back().body += line + "\n";
    }
  }
  // The loop stops one line early because it looks at the following line, so the last line is
  // added here. The check on the note that closes the shortcut table depends on it.
  if (!sections.empty() && !lines.empty()) sections.back().body += lines.back() + "\n";
  return sections;
}

// The result is UTF-8, so labels compare byte for byte with the guide text and with literals in
// this code.
std::string StripMnemonic(const wxString& label) { return std::string(wxMenuItem::GetLabelText(label).utf8_str()); }

// Label (without mnemonic and accelerator) and accelerator text of every item
// of the named top-level menu, submenus included.
struct MenuEntry {
  std::string label;
  // Written as in the menu label, for instance "Ctrl+C"; empty when the item has no shortcut.
  std::string accel;
};

// Appends in menu order. An item that opens a submenu is listed itself, followed by the items
// inside it, so the guide can name either one directly after the top-level menu.
void CollectItems(wxMenu* menu, std::vector<MenuEntry>& out) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    wxString full = item->GetItemLabel();
    // "&Open...\tCtrl+O" becomes "Open..." and "Ctrl+O". Without a tab, BeforeFirst returns the
    // whole label and AfterFirst an empty string, which is how an item without a shortcut gets its
    // empty accel.
    out.push_back({StripMnemonic(full.BeforeFirst('\t')), full.AfterFirst('\t').ToStdString()});
    if (item->GetSubMenu()) CollectItems(item->GetSubMenu(), out);
  }
}

// The title is compared without its mnemonic. A title that no menu has gives an empty list, which
// makes the callers' searches fail rather than pass.
std::vector<MenuEntry> MenuItems(wxMenuBar* bar, const std::string& title) {
  std::vector<MenuEntry> out;
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
    if (StripMnemonic(bar->GetMenuLabel(m)) == title) CollectItems(bar->GetMenu(m), out);
  }
  return out;
}

}  // namespace

TEST(AboutDialog, NameVersionAddressLicenceLineAndOk) {
  FramePtr frame = MakeFrame();
  // Declared after the frame so that it is destroyed first. In the other order the frame would
  // delete its child dialog, which lives on the stack.
  AboutDialog dialog(frame.get());
  EXPECT_EQ(dialog.GetTitle(), "About Tessaloom");
  EXPECT_EQ(dialog.GetParent(), frame.get());
  EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));

  std::vector<wxWindow*> children = Children(&dialog);
  // Five children are indexed below and the OK button makes six. The assertion ends the test
  // before an index could run past the end.
  ASSERT_GE(children.size(), 6u);
  auto* name = dynamic_cast<wxStaticText*>(children[0]);
  auto* version = dynamic_cast<wxStaticText*>(children[1]);
  auto* address = dynamic_cast<wxStaticText*>(children[2]);
  auto* licence = dynamic_cast<wxStaticText*>(children[3]);
  auto* line = dynamic_cast<wxStaticLine*>(children[4]);
  // A control of another type, or one in another place, leaves a null pointer here, so the test
  // stops before any of them is used.
  ASSERT_TRUE(name && version && address && licence && line);
  EXPECT_EQ(name->GetLabel(), "Tessaloom");
  // Measured against the dialog's own font, so the check holds whatever the system's default size
  // is: with a 9 point dialog font the name must be 13 points.
  EXPECT_EQ(name->GetFont().GetPointSize(), dialog.GetFont().GetPointSize() + 4);
  EXPECT_EQ(name->GetFont().GetNumericWeight(), 700);
  EXPECT_EQ(version->GetLabel(), "Version 1.3.0");
  EXPECT_TRUE(address->GetLabel().StartsWith("https://")) << address->GetLabel();
  EXPECT_TRUE(licence->GetLabel().StartsWith(wxString::FromUTF8("Copyright \u00A9 2026 "))) << licence->GetLabel();
  EXPECT_NE(licence->GetLabel().Find("GNU General Public License,\nversion 3 or later (GPL-3.0-or-later)"), wxNOT_FOUND)
      << licence->GetLabel();
  EXPECT_FALSE(line->IsVertical());
  auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(FindChild<wxButton>(&dialog), ok) << "OK is the only button";

  // Fitted: everything visible, stacked top to bottom, OK at the right.
  dialog.Show();
  guitest::Pump();
  // Five controls make four neighbouring pairs, and in each the upper one must start strictly
  // higher.
  for (int i = 0; i + 1 < 5; ++i) EXPECT_LT(children[i]->GetPosition().y, children[i + 1]->GetPosition().y);
  EXPECT_LT(line->GetPosition().y, ok->GetScreenPosition().y - dialog.GetClientAreaOrigin().y);
  EXPECT_GE(dialog.GetClientSize().x, address->GetSize().x);
  EXPECT_GE(dialog.GetClientSize().x, licence->GetSize().x);
  // Only OK's right edge is checked, which must lie past the middle of the dialog. Screen
  // coordinates are used for both, so the test does not depend on which window is the button's
  // parent.
  EXPECT_GT(ok->GetScreenRect().GetRight(), dialog.GetScreenRect().GetLeft() + dialog.GetSize().x / 2);
  ExpectCentredOn(&dialog, frame.get());
  dialog.Hide();
}

TEST(HelpDialog, ReadOnlyUnwrappedMonospacedGuideThatGrows) {
  FramePtr frame = MakeFrame();
  HelpDialog dialog(frame.get());
  EXPECT_EQ(dialog.GetTitle(), "User Guide");
  EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));

  auto* text = FindChild<wxTextCtrl>(&dialog);
  ASSERT_NE(text, nullptr);
  // FromAscii suits the text because AsciiSectionsInOrderWithUnderlinesAndSpacing holds the guide
  // to plain ASCII. Equality also shows that the control kept every line break.
  EXPECT_EQ(text->GetValue(), wxString::FromAscii(UserGuideText()));
  EXPECT_TRUE(text->IsMultiLine());
  EXPECT_FALSE(text->IsEditable());
  EXPECT_TRUE(text->HasFlag(wxHSCROLL)) << "long lines scroll instead of wrapping";
  EXPECT_EQ(text->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
  EXPECT_EQ(text->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_EQ(text->GetFont().GetPointSize(), wxNORMAL_FONT->GetPointSize());
  // The size is in device-independent pixels: where the toolkit works in physical pixels, a 200 %
  // display makes it 1280 x 920.
  EXPECT_EQ(text->GetMinSize(), dialog.FromDIP(wxSize(640, 460)));
  ASSERT_NE(dialog.FindWindow(wxID_OK), nullptr);

  dialog.Show();
  guitest::Pump();
  ExpectCentredOn(&dialog, frame.get());
  // Selectable though not editable; it opens at the first heading.
  EXPECT_EQ(text->GetInsertionPoint(), 0);
  // The end position is exclusive, so 0 to 9 selects nine characters: the seven of SPRITES, the
  // space and the A.
  text->SetSelection(0, 9);
  EXPECT_EQ(text->GetStringSelection(), "SPRITES A");

  // Taken before the resize, so that growth in both directions shows the text control takes up the
  // added room and not just the dialog around it.
  wxSize before = text->GetSize();
  dialog.SetSize(dialog.GetSize() + dialog.FromDIP(wxSize(200, 150)));
  dialog.Layout();
  guitest::Pump();
  EXPECT_GT(text->GetSize().x, before.x);
  EXPECT_GT(text->GetSize().y, before.y);
  dialog.Hide();
}

TEST(UserGuideText, AsciiSectionsInOrderWithUnderlinesAndSpacing) {
  const std::string text = UserGuideText();
  for (unsigned char c : text) {
    // Line breaks are the only control characters let through; tabs and carriage returns fail.
    // Reading bytes as unsigned makes the message print one above 127 as its positive value. The
    // first bad byte ends the test.
    ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "character " << int(c);
  }
  EXPECT_EQ(text.back(), '\n');
  EXPECT_GT(text.size(), 3500u);
  EXPECT_LT(text.size(), 14000u);

  std::vector<Section> sections = Sections(text);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(sections.size(), kHeadings.size());
  for (size_t i = 0; i < kHeadings.size(); ++i) {
    EXPECT_EQ(sections[i].heading, kHeadings[i]);
    // Two blank lines before every heading but the first, which opens the text.
    std::string underlined = kHeadings[i] + "\n" + std::string(kHeadings[i].size(), '-') + "\n";
    // Searching for the heading together with its underline keeps a mention of the same words in
    // running text from being found instead.
    size_t at = text.find(underlined);
    ASSERT_NE(at, std::string::npos) << kHeadings[i];
    if (i == 0) {
      EXPECT_EQ(at, 0u);
    } else {
      // The first of the three line breaks ends the last line of the previous section and the
      // other two are the blank lines. A fourth would be a third blank line, which the next check
      // refuses.
      EXPECT_EQ(text.substr(at - 3, 3), "\n\n\n") << kHeadings[i];
      EXPECT_NE(text[at - 4], '\n') << "more than two blank lines before " << kHeadings[i];
    }
  }
  // Lists are indented by two spaces; the text fits a monospaced window.
  std::regex item("^ *(- |[0-9]+\\. )");
  for (const std::string& line : Lines(text)) {
    EXPECT_LE(line.size(), 78u) << line;
    std::smatch m;
    if (std::regex_search(line, m, item)) {
      // The match includes the leading spaces, so the position of the first other character is the
      // indent: 2 for "  - item", 0 for "- item". Heading underlines are not taken for list items,
      // as the pattern wants a space right after the dash.
      EXPECT_EQ(m.str(0).find_first_not_of(' '), 2u) << line;
    }
  }
  // The loop above would also pass on a text with no lists, so both kinds must be shown to occur.
  EXPECT_NE(text.find("\n  - "), std::string::npos);
  EXPECT_NE(text.find("\n  1. "), std::string::npos);
}

TEST(UserGuideText, SectionsStateTheirFacts) {
  std::vector<Section> sections = Sections(UserGuideText());
  ASSERT_EQ(sections.size(), 19u);
  // Row i holds phrases for section i, so there must be a row for each section, in guide order.
  // Case and punctuation count, but the order within a row does not. The background figures agree
  // with each other: 464 frames in 8 rows and 928 in 16 both make 58 columns, 58 x 144 is 8352
  // wide, and 150 per row gives heights of 1200 and 2400.
  const std::vector<std::vector<std::string>> facts = {
      {"S32, C16, S16 or a BMP sheet", "one image", "BLK or BLK32", "128 x 128 pixel tiles"},
      {"onto the frame grid", "File > Open", "File > Import Frames", "Keep only the frame", "File > Save As...",
       "\"BLK32 background - 32-bit RGBA, lossless (*.blk32)\" (recommended)", "\"BLK background - 16-bit (*.blk)\"",
       "not multiples of 128 are padded with transparency at the right and bottom edges",
       "BLK32 keeps full color and alpha", "16-bit BLK is smaller and uses a transparent color key",
       "Opening a BLK or BLK32 file shows the whole background"},
      {"File > Import Frames... with several images", "drag several files onto the grid", "becomes a frame",
       "dragging them in the grid", "Move Up", "Move Down", "Frame > Reverse Order turns the selected frames round",
       "or all when one or none is selected", "Duplicate", "Delete", "File > Save As..."},
      {"Select the frame that holds the sheet", "Frame > Slice Into Frames...", "frame size",
       "number of columns and rows", "Check the frame count", "OK"},
      {"Open any supported format", "Save As", "Converting S32 to a 16-bit format", "reduces color precision",
       "565 or 555", "Frame > 16-bit Pixel Format"},
      {"Frame > HSL to TINT...", "right-click menu", "document frame or the color chart",
       "Hue, Saturation and Lightness", "\"Original\", \"HSL target\" and \"Engine TINT\"",
       "Copy command copies the CAOS command", "five TINT values can be edited", "HSL change recalculates",
       "Apply TINT", "selected frames or all frames", "resolution and transparency", "One Undo", "lower is closer",
       "zero is an exact match", "Changing the preview frame recalculates", "640 pixels per side",
       "applies the tint twice"},
      {"File > Export Selected Frames...", "one frame as PNG, BMP or TIFF", "several frames as numbered PNGs",
       "in a folder", "File > Export All Frames... writes every frame as a numbered PNG"},
      {"256 palette colors", "color 0 is transparent", "the game's standard palette, built into Tessaloom",
       "Options > Choose SPR Palette... uses a palette.dta file", "Options > Standard SPR Palette",
       "The choice is remembered", "alpha below 128 transparent", "nearest palette color",
       "the status bar says how many were mapped", "written back byte for byte", "--palette FILE"},
      {"SPR files of 464 frames of 144 x 150", "S16 files of 928 such frames", "8 rows high for SPR (8352 x 1200)",
       "16 rows for S16 (8352 x 2400)", "\"This file looks like a background. Open it as one picture?\"",
       "Saving one 8352 x 1200 frame as SPR, or one 8352 x 2400 frame as S16, writes the tiles again",
       "export --background"},
      {"agents (.agents, .agent, .creature, .family)", "COBs (.cob, .rcb, .cob.gz)", "a list shows the pictures inside",
       "Enter opens the first", "File > Save writes the picture back in its own format",
       "keeps every other byte of the file", "File > Save As... writes a separate sprite file",
       "with the \"Agents and COBs\" type or an agent or COB chosen", "the one chosen is replaced",
       "File > Save writes there from then on", "a C2 thumbnail or a C1 COB picture holds one frame",
       "new ones are added with the game's own tools",
       "toy.agents::ball.c16 names one picture"},
      {"File > Export Animation...", "looping animated GIF", "preview's playback rate", "more than 255 colors",
       "File > Export Sheet...", "number of columns", ".json frame list", "all frames when one or none is selected",
       "offers to cut the picture", "does not fit the picture is refused"},
      {"Edit > Copy (Ctrl+C)", "PNG with its transparency", "Edit > Cut (Ctrl+X)", "Edit > Paste (Ctrl+V)",
       "only while the clipboard holds a picture"},
      {"Frame > Flip Horizontal", "Frame > Flip Vertical", "Clockwise (Ctrl+R)", "Anticlockwise (Ctrl+Shift+R)",
       "Frame > Trim (Ctrl+T)", "Frame > Trim to Common Bounds", "stay one size", "one Undo step"},
      {"a04a.c16 is a head", "ATT file of the same name", "one line per frame", "The body (b) has six",
       "A part's first point is put on the point of the part it hangs from", "the sprite opens anyway",
       "View > Attachment Points", "Drag a point", "arrow keys (Shift+arrow: 10 pixels)", "one Undo step",
       "File > Save writes the ATT file beside the sprite", "only when the points changed",
       "flips, rotations and trims move them with the pixels", "View > Creature Preview",
       "facing right, left, out and away", "missing parts are named", "tessaloom-cli info --att"},
      {"View > Zoom In and Zoom Out", "from 100 % to 3200 %", "halves the picture down to 6.25 %",
       "View > Zoom to Fit shows the whole frame", "Ctrl and the mouse wheel zoom about the pointer",
       "middle button", "hold Space and drag, to pan", "The Playback menu", "Space in the frame grid",
       "previous or next frame", "slower or faster", "Play plays only those", "View > Onion Skin",
       "previous and the next frame faintly", "View > Preview Background", "checkerboard, a solid colour or a picture"},
      {"round colors to 5 or 6 bits", "opaque or transparent", "nearest of their 256 palette colors",
       "shows the frames as the file holds them", "how many pixels changed", "View > Preview as Saved",
       "\"Dither colours (SPR)\"", "--dither", "\"Save changes to NAME before closing?\"", "Save saves first",
       "Don't Save", "Cancel", "a save that fails or is cancelled stops too",
       "Undoing back to the state last saved clears the unsaved mark"},
      {"File > Open Recent", "up to 12 files opened or saved", "newest first", "removes it from the list",
       "Clear Recent Files empties it"},
      {"View > Appearance", "Match System follows the system", "Light or Dark override it", "The choice is remembered",
       "On Windows a restart updates menus, dialogs and window borders", "frame grid and preview update at once"},
      {"(On macOS, use Cmd in place of Ctrl.)"},
  };
  for (size_t i = 0; i < facts.size(); ++i) {
    // Flattened so that a phrase is found even where the guide breaks it across two lines.
    std::string body = Flatten(sections[i].body);
    for (const std::string& fact : facts[i]) {
      EXPECT_NE(body.find(fact), std::string::npos) << sections[i].heading << ": missing \"" << fact << "\"";
    }
  }
  // The leading line break requires the note to stand on a line of its own, and comparing the very
  // end of the body allows no blank line after it.
  const std::string note = "\n(On macOS, use Cmd in place of Ctrl.)\n";
  const std::string& last = sections[18].body;
  EXPECT_EQ(last.substr(last.size() - note.size()), note) << "the note closes the shortcut table";
}

// What the guide says about menus must be what the window has.
TEST(UserGuideText, MenuPathsAndShortcutsMatchTheMainWindow) {
  FramePtr frame = MakeFrame();
  wxMenuBar* bar = frame->GetMenuBar();
  // Flattened so that a menu path wrapped over two lines is still recognised. The shortcut table
  // below needs its column spacing and is read from the unflattened text.
  const std::string text = Flatten(UserGuideText());

  // "Menu > Item": some item of that menu must begin the text after the ">".
  std::regex path("\\b(File|Edit|Frame|View|Playback|Options|Help) > ");
  int paths = 0;
  // The iterator named end is default constructed, which is the end-of-sequence value for a regex
  // iterator.
  for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it, ++paths) {
    std::string after = text.substr(it->position(0) + it->length(0));
    bool found = false;
    for (const MenuEntry& entry : MenuItems(bar, (*it)[1].str())) {
      // Running text does not mark where an item's name stops, so the label is compared as a
      // prefix of what follows. An empty label is a prefix of everything and would make any path
      // pass, hence the first condition.
      if (!entry.label.empty() && after.compare(0, entry.label.size(), entry.label) == 0) found = true;
    }
    EXPECT_TRUE(found) << (*it)[1].str() << " > " << after.substr(0, 30);
  }
  // Keeps the loop from passing merely because the pattern matched little or nothing.
  EXPECT_GE(paths, 15);

  // The shortcut table: "  KEY  COMMAND  MENU" rows against the accelerators.
  std::vector<Section> sections = Sections(UserGuideText());
  ASSERT_EQ(sections.size(), 19u);
  // Two or more spaces separate the columns, so a command may contain single spaces: "  Ctrl+C
  // Copy  Edit" yields Ctrl+C, Copy and Edit. Options is not among the menus, so a row naming it
  // would be skipped.
  std::regex row("^  (\\S+) {2,}(\\S.*\\S) {2,}(File|Edit|Frame|View|Playback|Help)$");
  std::vector<std::string> keys;
  for (const std::string& line : Lines(sections[18].body)) {
    std::smatch m;
    // Passes over blank lines, the note and whatever else is not a row. A shortcut whose row is
    // malformed is missing from keys and is reported by the completeness checks below.
    if (!std::regex_match(line, m, row)) continue;
    keys.push_back(m[1]);
    std::string accel = m[1].str();
    bool found = false;
    for (const MenuEntry& entry : MenuItems(bar, m[3])) {
      // Drops the dots from labels such as "Open...", which the table writes without them; a label
      // without dots stays whole because substr accepts npos. The degree sign takes two bytes in
      // UTF-8, so two are erased.
      std::string label = entry.label.substr(0, entry.label.find("..."));
      // The guide is ASCII: "Rotate 90 Clockwise" for the menu's degree sign.
      for (size_t at; (at = label.find("\u00B0")) != std::string::npos;) label.erase(at, 2);
      // Command and key must belong to the same item of the menu named in the row, and the key is
      // compared as text, so the order of modifiers counts.
      if (label == m[2].str() && entry.accel == accel) found = true;
    }
    EXPECT_TRUE(found) << line;
  }
  // Every command's shortcut is in it, with the command and its menu.
  for (const EditorCommand& command : EditorCommands()) {
    if (command.shortcut.empty()) continue;
    // Looking up the key alone is enough, since the loop above has already checked each row's
    // command and menu.
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::string(command.shortcut.utf8_str())), keys.end())
        << command.MenuLabel();
  }
  // Complete: every shortcut of the menus is in the table.
  for (size_t m = 0; m < bar->GetMenuCount(); ++m)
    for (const MenuEntry& entry : MenuItems(bar, StripMnemonic(bar->GetMenuLabel(m))))
      if (!entry.accel.empty()) {
        // Starts from the menu bar instead of the command list, so an accelerator given only to a
        // menu item is covered as well.
        EXPECT_NE(std::find(keys.begin(), keys.end(), entry.accel), keys.end()) << entry.label << " " << entry.accel;
      }

  // The recent list holds what the guide promises.
  EXPECT_EQ(frame->FileHistory().GetMaxFiles(), 12u);
}

TEST(AboutHelpCommands, EachCommandOpensItsDialogModallyOnTheMainWindow) {
  FramePtr frame = MakeFrame();
  const size_t windowsBefore = wxTopLevelWindows.size();
  // The casts give both ids one type, without which the braced list could not be deduced.
  for (int id : {static_cast<int>(ID_USER_GUIDE), static_cast<int>(wxID_HELP)}) {
    bool seen = false;
    // The lambda runs inside SendCommand, so capturing locals by reference is fine, and seen
    // records that it really ran.
    wxTEST_DIALOG(guitest::SendCommand(frame.get(), id), wxExpectModal<HelpDialog>([&](HelpDialog* dialog) {
                    seen = true;
                    EXPECT_EQ(dialog->GetParent(), frame.get());
                    auto* text = FindChild<wxTextCtrl>(dialog);
                    // Inside the lambda a failed assertion returns only from the lambda; the
                    // dialog is still answered with OK and the test goes on.
                    ASSERT_NE(text, nullptr);
                    EXPECT_EQ(text->GetValue(), wxString::FromAscii(UserGuideText()));
                  }));
    EXPECT_TRUE(seen) << "command " << id;
    // Counted straight after the command, so a dialog that was only hidden would still be in the
    // list.
    EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore) << "the dialog is gone after the command";
  }

  bool seen = false;
  wxTEST_DIALOG(guitest::SendCommand(frame.get(), wxID_ABOUT), wxExpectModal<AboutDialog>([&](AboutDialog* dialog) {
                  seen = true;
                  EXPECT_EQ(dialog->GetParent(), frame.get());
                  EXPECT_EQ(dialog->GetTitle(), "About Tessaloom");
                }));
  EXPECT_TRUE(seen);
  EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore);
  guitest::Pump();
  // The main window is in this list too, but it is a frame and not a wxDialog, so the cast gives
  // null for it.
  for (wxWindow* window : wxTopLevelWindows) {
    EXPECT_EQ(dynamic_cast<wxDialog*>(window), nullptr) << "left open: " << window->GetLabel();
  }
}

TEST(AboutHelpCommands, F1AndTheToolbarReachTheUserGuide) {
  FramePtr frame = MakeFrame();
  wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_USER_GUIDE);
  ASSERT_NE(item, nullptr);
  // GetAccel returns a new object that the caller must delete, or null when the item has no
  // accelerator.
  std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
  ASSERT_TRUE(accel);
  EXPECT_EQ(accel->GetKeyCode(), WXK_F1);
  // F1 must work alone, with no modifier key.
  EXPECT_EQ(accel->GetFlags(), wxACCEL_NORMAL);
  ASSERT_NE(frame->ToolBar()->FindById(ID_USER_GUIDE), nullptr);
  // No file is opened first, so both commands have to be available in a newly made window.
  EXPECT_TRUE(guitest::IsCommandEnabled(frame.get(), ID_USER_GUIDE));
  EXPECT_TRUE(guitest::IsCommandEnabled(frame.get(), wxID_ABOUT));
}
