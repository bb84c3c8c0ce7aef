// SPDX-License-Identifier: GPL-3.0-or-later
// The real GTK dialogs, driven while they are modal: the file chooser behind
// Save As and Export Frame (the name it proposes, the extension following the
// filter the user picks, the file written when the user accepts, an agent
// chosen in it) and the discard question answered with Enter. Also the
// chooser's name rules, without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

#include "command_test_support.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/container.h"
#include "formats/s16_c16.h"
#include "ui/command_ids.h"
#include "ui/entry_chooser.h"
#include "ui/save_as_rules.h"

namespace {

using cmdtest::Join;

TEST(FileChooserNames, FilterExtensionsAndTheNameFollowingTheFilter) {
  const std::vector<wxString> save = FilterExtensions(SaveAsWildcard());
  EXPECT_EQ(save, (std::vector<wxString>{"s32", "c16", "s16", "bmp", "blk32", "blk", "spr"}));
  EXPECT_EQ(FilterExtensions("Pictures|*.tif;*.tiff|All files (*.*)|*.*"), (std::vector<wxString>{"tif", ""}));

  struct Case {
    const char* name;
    int filter;
    const char* expected;
  } cases[] = {
      {"walk", 1, "walk.c16"},            // no extension: the filter's is added
      {"walk.s32", 1, "walk.c16"},        // a filter's extension is replaced
      {"walk.S32", 2, "walk.s16"},        // in any case
      {"walk.blk32", 5, "walk.blk"},      // the whole extension, not a prefix
      {"walk.png", 1, "walk.png"},        // another extension is the user's
      {"my.walk.c16", 0, "my.walk.s32"},  // only the last extension
      {".hidden", 1, ".hidden.c16"},      // a leading dot is not an extension
      {"", 1, ""},                        // nothing typed stays nothing
      {"walk", 9, "walk"},                // no such filter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameForFilter(c.name, save, c.filter), c.expected) << c.name << " under filter " << c.filter;
  }
  // A filter that names no extension leaves the name alone.
  EXPECT_EQ(NameForFilter("walk.tif", {"tif", ""}, 1), "walk.tif");
}

// The mapped GTK window that passes `is` (GTK_IS_FILE_CHOOSER, ...), if any.
GtkWidget* FindShown(gboolean (*is)(gpointer)) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (is(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
  }
  g_list_free(windows);
  return found;
}

gboolean IsFileChooser(gpointer object) { return GTK_IS_FILE_CHOOSER(object); }
gboolean IsMessageDialog(gpointer object) { return GTK_IS_MESSAGE_DIALOG(object); }

// Plays a user at a native dialog: every tick looks for the mapped window of
// its kind and runs the next step on it; the last step answers it.
template <typename Native>
class NativeDriver : public wxTimer {
 public:
  using Step = std::function<void(Native*)>;
  NativeDriver(gboolean (*is)(gpointer), std::vector<Step> steps) : is(is), steps(std::move(steps)) { Start(50); }

  void Notify() override {
    ticks++;
    GtkWidget* shown = FindShown(is);
    if (!shown) {
      if (ticks > 200) {
        Stop();
        ADD_FAILURE() << "no native dialog appeared";
      }
      return;
    }
    if (next < steps.size()) {
      steps[next++](reinterpret_cast<Native*>(shown));
      return;
    }
    // Still shown after its answer: GTK can pass over an answer while it is
    // busy (a folder still loading on a loaded machine), so answer again each
    // second, and give up with a cancel rather than hang the test program.
    if (++waitedAfterAnswer % 20 != 0) return;
    if (waitedAfterAnswer >= 200) {
      Stop();
      ADD_FAILURE() << "the native dialog stayed open after its answer";
      if (GTK_IS_DIALOG(shown)) gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
      return;
    }
    steps.back()(reinterpret_cast<Native*>(shown));
  }

  size_t StepsRun() const { return next; }

 private:
  gboolean (*is)(gpointer);
  std::vector<Step> steps;
  size_t next = 0;
  int ticks = 0;
  int waitedAfterAnswer = 0;
};

class ChooserDriver : public NativeDriver<GtkFileChooser> {
 public:
  explicit ChooserDriver(std::vector<Step> steps) : NativeDriver(IsFileChooser, std::move(steps)) {}

  static wxString CurrentName(GtkFileChooser* chooser) {
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    wxString text = name ? wxString::FromUTF8(name) : wxString();
    g_free(name);
    return text;
  }

  static void ChooseFilter(GtkFileChooser* chooser, int index) {
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    auto* filter = static_cast<GtkFileFilter*>(g_slist_nth_data(filters, index));
    g_slist_free(filters);
    ASSERT_NE(filter, nullptr);
    gtk_file_chooser_set_filter(chooser, filter);
  }

  static void Accept(GtkFileChooser* chooser) { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT); }
};

class RealFileDialog : public cmdtest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    frame->chooseFiles = ShowFileChooser;
  }
};

TEST_F(RealFileDialog, SaveAsProposesThePreselectedFormatAndFollowsTheChosenFilter) {
  const wxString walk = Join(dir, "walk.c16");
  wxString error;
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(walk, SpriteFormat::C16,
                                       {fixtures::PatternImage(8, 6), fixtures::PatternImage(8, 6, 2)}, options, {})))
      << error;
  frame->OpenDocument(walk);
  ASSERT_EQ(Doc().Format(), SpriteFormat::C16);

  wxString proposed, afterS16, afterBlk32;
  ChooserDriver driver({
      [&](GtkFileChooser* chooser) {
        proposed = ChooserDriver::CurrentName(chooser);
        ChooserDriver::ChooseFilter(chooser, 4);  // BLK32
      },
      [&](GtkFileChooser* chooser) {
        afterBlk32 = ChooserDriver::CurrentName(chooser);
        ChooserDriver::ChooseFilter(chooser, 2);  // S16
      },
      [&](GtkFileChooser* chooser) {
        afterS16 = ChooserDriver::CurrentName(chooser);
        ChooserDriver::Accept(chooser);
      },
  });
  Send(wxID_SAVEAS);

  EXPECT_EQ(driver.StepsRun(), 3u);
  EXPECT_EQ(proposed, "walk.c16");
  EXPECT_EQ(afterBlk32, "walk.blk32");
  EXPECT_EQ(afterS16, "walk.s16");

  // In the document's own folder.
  const wxString saved = Join(dir, "walk.s16");
  EXPECT_EQ(Doc().Path(), saved);
  EXPECT_EQ(Doc().Format(), SpriteFormat::S16);
  EXPECT_EQ(frame->GetTitle(), "walk.s16 - Tessaloom");
  SpriteLoadResult back = LoadSpriteFile(saved, {});
  ASSERT_TRUE(back.ok) << back.Text();
  EXPECT_EQ(back.format, SpriteFormat::S16);
  EXPECT_EQ(back.frames.size(), 2u);
  // S16 and C16 share the file's first word; bit 1 marks the compressed kind.
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(saved.ToStdString());
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0] & 2, 0);
}

TEST_F(RealFileDialog, ExportFrameProposesPngAndWritesTheFormatOfTheChosenFilter) {
  const wxImage picture = fixtures::PatternImage(9, 7, 5);
  SetFrames({fixtures::PatternImage(4, 4), picture});
  SelectFrames({1});

  wxString proposed, afterBmp;
  ChooserDriver driver({
      [&](GtkFileChooser* chooser) {
        proposed = ChooserDriver::CurrentName(chooser);
        // The user goes to the test's folder and picks BMP.
        gtk_file_chooser_set_current_folder(chooser, wxString(dir).utf8_str());
        ChooserDriver::ChooseFilter(chooser, 1);
      },
      [&](GtkFileChooser* chooser) {
        afterBmp = ChooserDriver::CurrentName(chooser);
        ChooserDriver::Accept(chooser);
      },
  });
  Send(ID_EXPORT_SELECTED);

  EXPECT_EQ(driver.StepsRun(), 2u);
  EXPECT_EQ(proposed, "frame_1.png");
  EXPECT_EQ(afterBmp, "frame_1.bmp");
  const wxString written = Join(dir, "frame_1.bmp");
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(written.ToStdString());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_FALSE(wxFileName::FileExists(Join(dir, "frame_1.png")));
  wxImage back(written, wxBITMAP_TYPE_BMP);
  ASSERT_TRUE(back.IsOk());
  EXPECT_EQ(back.GetSize(), picture.GetSize());
}

// Answers the picture list with its first picture once it is shown (the
// testing hook would take the file dialog's place too).
class ReplaceFirst : public wxTimer {
 public:
  ReplaceFirst() { Start(50); }
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* chooser = dynamic_cast<EntryChooser*>(w); chooser && chooser->IsModal()) {
        Stop();
        chooser->EndModal(wxID_OK);
        return;
      }
  }
};

// Choosing an agent replaces a picture inside it, not the file: GTK does not
// ask to replace the file, and the list of its pictures comes next.
TEST_F(RealFileDialog, AnAgentChosenInTheSaveDialogIsNotReplacedWhole) {
  const wxString walk = Join(dir, "walk.c16");
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(walk, SpriteFormat::C16, {fixtures::PatternImage(8, 6)}, options, {})));
  std::vector<uint8_t> sprite;
  ASSERT_TRUE(Succeeded(WriteC16({fixtures::PatternImage(3, 3)}, PixelFormat16::RGB565, sprite, {})));
  std::vector<uint8_t> agent = {'P', 'R', 'A', 'Y'};
  fixtures::AppendPrayBlock(agent, "FILE", "ball.c16", sprite);
  const wxString path = Join(dir, "toy.agents");
  ASSERT_TRUE(fixtures::WriteFileBytes(path.ToStdString(), agent));
  frame->OpenDocument(walk);

  ChooserDriver driver({[&](GtkFileChooser* chooser) {
    ChooserDriver::ChooseFilter(chooser, SaveAsAgentsFilterIndex());
    gtk_file_chooser_set_current_folder(chooser, wxString(dir).utf8_str());
    gtk_file_chooser_set_current_name(chooser, "toy.agents");
    ChooserDriver::Accept(chooser);
  }});
  bool askedToReplace = false;
  NativeDriver<GtkDialog> question(IsMessageDialog, {[&](GtkDialog* dialog) {
                                     askedToReplace = true;
                                     gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
                                   }});
  ReplaceFirst answer;
  Send(wxID_SAVEAS);
  EXPECT_FALSE(askedToReplace);
  EXPECT_EQ(Doc().Path(), path + "::ball.c16");
  const std::vector<uint8_t> saved = fixtures::ReadFileBytes(path.ToStdString());
  const ContainerListing listing = ListContainer(saved.data(), saved.size());
  ASSERT_TRUE(listing.ok) << listing.Text();
  EXPECT_EQ(listing.entries[0].size, wxSize(8, 6));
}

TEST_F(RealFileDialog, EnterAtTheCloseQuestionSavesTheWork) {
  SetFrames({fixtures::PatternImage(4, 4), fixtures::PatternImage(4, 4, 2)});
  const wxString walk = Join(dir, "walk.s32");
  Doc().SetPath(walk);
  Doc().SetModified(true);
  bool saveIsDefault = false;
  wxString question;
  NativeDriver<GtkDialog> driver(IsMessageDialog, {[&](GtkDialog* dialog) {
                                   gchar* text = nullptr;
                                   g_object_get(dialog, "text", &text, nullptr);
                                   question = text ? wxString::FromUTF8(text) : wxString();
                                   g_free(text);
                                   GtkWidget* save = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_YES);
                                   saveIsDefault = save && gtk_window_get_default_widget(GTK_WINDOW(dialog)) == save;
                                   // What Enter does in a dialog.
                                   gtk_window_activate_default(GTK_WINDOW(dialog));
                                 }});
  Send(wxID_NEW);
  EXPECT_EQ(driver.StepsRun(), 1u);
  EXPECT_EQ(question, "Save changes to walk.s32 before closing?");
  EXPECT_TRUE(saveIsDefault);
  EXPECT_EQ(Doc().FrameCount(), 0u);
  EXPECT_EQ(LoadSpriteFile(walk, ProgressCallback()).frames.size(), 2u);
}

}  // namespace
