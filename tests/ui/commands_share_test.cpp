// SPDX-License-Identifier: GPL-3.0-or-later
// Flip, Rotate and Trim from the Frame menu, Cut, Copy and Paste with the
// real X clipboard (read and filled by xclip), Export Animation and Export
// Sheet read back by the image library, and a PNG with its frame list beside
// it opened or imported, on a real main window under Xvfb.
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/gifdecod.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/numdlg.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "command_test_support.h"
#include "document/frame_transform.h"
#include "fixtures.h"
#include "ui/command_ids.h"

namespace {

using cmdtest::ExpectMessage;

// Runs a shell command on another thread while this one keeps the toolkit's
// loop turning (Yield: the selection requests of another client are only
// answered from the toolkit's own loop), so that this process can serve the
// clipboard to it. Every
// command is wrapped in a timeout, so a test can never hang on the clipboard.
int RunWhilePumping(const std::string& command) {
  std::future<int> done = std::async(std::launch::async, [command] { return std::system(command.c_str()); });
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) wxTheApp->Yield(true);
  return done.get();
}

bool HaveXclip() { return std::system("command -v xclip > /dev/null 2>&1") == 0; }

// A frame with opaque, half-transparent and transparent pixels: alpha must
// survive the clipboard byte for byte.
wxImage AlphaFrame() {
  wxImage image = fixtures::PatternImage(7, 5, 4);
  image.SetAlpha(0, 0, 0);
  image.SetAlpha(1, 0, 77);
  image.SetAlpha(6, 4, 255);
  return image;
}

class ShareCommands : public cmdtest::MainFrameTest {
 protected:
  // Puts text on the clipboard, so that it holds no picture (and any xclip
  // serving it gives up ownership and exits).
  void ClipboardText() {
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    wxTheClipboard->SetData(new wxTextDataObject("no picture"));
  }
  bool PasteEnabled() {
    wxMenuBar* bar = frame->GetMenuBar();
    bar->GetMenu(1)->UpdateUI(frame);
    return bar->IsEnabled(wxID_PASTE);
  }
};

TEST_F(ShareCommands, FrameMenuTransformsTheSelectionInOneUndoStepEach) {
  FrameList original;
  for (unsigned i = 0; i < 4; ++i) original.push_back(fixtures::PatternImage(5, 3, i + 1));
  original[3].SetAlpha(0, 0, 0);
  for (int x = 0; x < 5; ++x) original[3].SetAlpha(x, 2, 0);  // a transparent bottom row to trim
  SetFrames(original);
  SelectFrames({1, 3});

  const struct {
    int id;
    FrameTransform transform;
  } cases[] = {
      {ID_FLIP_HORIZONTAL, FrameTransform::FlipHorizontal},
      {ID_FLIP_VERTICAL, FrameTransform::FlipVertical},
      {ID_ROTATE_CLOCKWISE, FrameTransform::RotateClockwise},
      {ID_ROTATE_ANTICLOCKWISE, FrameTransform::RotateAnticlockwise},
      {ID_TRIM, FrameTransform::Trim},
      {ID_TRIM_COMMON, FrameTransform::TrimCommon},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const FrameList before = Doc().Frames();
    Send(c.id);
    const FrameList expected = TransformFrameList({before[1], before[3]}, c.transform);
    EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[1], expected[0]));
    EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[3], expected[1]));
    EXPECT_TRUE(Doc().Frames()[0].IsSameAs(before[0]));
    EXPECT_TRUE(Doc().Frames()[2].IsSameAs(before[2]));
    EXPECT_EQ(Selected(), (std::vector<uint64_t>{1, 3})) << "the selection stays on the changed frames";
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(frame->GetTitle().StartsWith("Untitled *"));
  }
  // Six edits, six steps: Undo six times gives back the exact pixels.
  for (int i = 0; i < 6; ++i) Send(wxID_UNDO);
  for (size_t i = 0; i < original.size(); ++i) EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[i], original[i])) << i;

  // Trim on frames with nothing to trim changes nothing and says so.
  SelectFrames({0});
  Send(ID_TRIM);
  EXPECT_EQ(Status(0), "Nothing to trim.");
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[0], original[0]));
  // No step was made: the next Undo takes back the frames' own insertion.
  Send(wxID_UNDO);
  EXPECT_EQ(Doc().FrameCount(), 0u);
}

TEST_F(ShareCommands, TransformsAreDisabledWithoutASelection) {
  wxMenuBar* bar = frame->GetMenuBar();
  bar->GetMenu(2)->UpdateUI(frame);
  for (int id :
       {ID_FLIP_HORIZONTAL, ID_FLIP_VERTICAL, ID_ROTATE_CLOCKWISE, ID_ROTATE_ANTICLOCKWISE, ID_TRIM, ID_TRIM_COMMON})
    EXPECT_FALSE(bar->IsEnabled(id)) << id;
  bar->GetMenu(0)->UpdateUI(frame);
  EXPECT_FALSE(bar->IsEnabled(ID_EXPORT_ANIMATION));
  EXPECT_FALSE(bar->IsEnabled(ID_EXPORT_SHEET));
  SetFrames({fixtures::PatternImage(2, 2, 1)});
  Grid()->SetSingleSelection(0, true);
  bar->GetMenu(2)->UpdateUI(frame);
  EXPECT_TRUE(bar->IsEnabled(ID_ROTATE_CLOCKWISE));
  bar->GetMenu(0)->UpdateUI(frame);
  EXPECT_TRUE(bar->IsEnabled(ID_EXPORT_ANIMATION));
}

TEST_F(ShareCommands, CopyGivesAPaintProgramThePngWithAlpha) {
  if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
  SetFrames({fixtures::PatternImage(3, 3, 1), AlphaFrame()});
  Grid()->SetSingleSelection(1, true);
  Send(wxID_COPY);
  EXPECT_TRUE(PasteEnabled());

  const std::string out = dir + "/copied.png";
  ASSERT_EQ(RunWhilePumping("timeout 10 xclip -selection clipboard -t image/png -o > '" + out + "'"), 0);
  wxImage copied;
  ASSERT_TRUE(copied.LoadFile(wxString::FromUTF8(out), wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(copied.HasAlpha());
  EXPECT_TRUE(fixtures::SameImage(copied, AlphaFrame()));
  // Copy is no edit.
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(Doc().FrameCount(), 2u);

  // Cut takes the same frame to the clipboard and removes only it.
  SetFrames({});
  Doc().Reset();
  SetFrames({fixtures::PatternImage(3, 3, 1), AlphaFrame(), fixtures::PatternImage(2, 2, 7)});
  SelectFrames({1, 2});
  Grid()->SetSingleSelection(1, true);
  Send(wxID_CUT);
  ASSERT_EQ(Doc().FrameCount(), 2u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[1], fixtures::PatternImage(2, 2, 7)));
  // The place stays where the frame was, as after Delete.
  EXPECT_EQ(Selected(), std::vector<uint64_t>{1});
  EXPECT_EQ(Grid()->Current(), 1);
  EXPECT_EQ(Doc().UndoName(), "Cut");
  ASSERT_EQ(RunWhilePumping("timeout 10 xclip -selection clipboard -t image/png -o > '" + out + "'"), 0);
  ASSERT_TRUE(copied.LoadFile(wxString::FromUTF8(out), wxBITMAP_TYPE_PNG));
  EXPECT_TRUE(fixtures::SameImage(copied, AlphaFrame()));
  Send(wxID_UNDO);
  EXPECT_EQ(Doc().FrameCount(), 3u);
}

TEST_F(ShareCommands, APngPutThereByXclipPastesAsAFrameAfterTheCurrentOne) {
  if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
  ClipboardText();
  EXPECT_FALSE(PasteEnabled());
  // Paste with no picture says so and changes nothing.
  SetFrames({fixtures::PatternImage(3, 3, 1), fixtures::PatternImage(3, 3, 2)});
  Grid()->SetSingleSelection(0, true);
  wxTEST_DIALOG(Send(wxID_PASTE), ExpectMessage("Paste", "The clipboard holds no picture.", wxOK | wxICON_INFORMATION));
  EXPECT_EQ(Doc().FrameCount(), 2u);

  const wxString png = WritePng("from_paint.png", AlphaFrame());
  // xclip stays in the foreground (-quiet) serving the clipboard until it
  // loses it, at most 20 s; the test takes the clipboard back at its end.
  std::future<int> serving = std::async(std::launch::async, [png] {
    return std::system(("timeout 20 xclip -quiet -selection clipboard -t image/png -i '" + std::string(png.utf8_str()) +
                        "' > /dev/null 2>&1")
                           .c_str());
  });
  // Asking for the clipboard's formats while xclip takes it over trips the
  // toolkit (the loss of the clipboard ends its wait, and the late answer
  // then asserts), so the question waits until xclip owns it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gdk_selection_owner_get(GDK_SELECTION_CLIPBOARD) && std::chrono::steady_clock::now() < deadline)
    wxTheApp->Yield(true);
  while (!frame->ClipboardHasImage() && std::chrono::steady_clock::now() < deadline) wxTheApp->Yield(true);
  ASSERT_TRUE(frame->ClipboardHasImage()) << "xclip did not take the clipboard";
  EXPECT_TRUE(PasteEnabled());

  Send(wxID_PASTE);
  ASSERT_EQ(Doc().FrameCount(), 3u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[1], AlphaFrame()));
  EXPECT_EQ(Selected(), std::vector<uint64_t>{1});
  EXPECT_TRUE(Doc().IsModified());

  // Without a current frame the picture goes at the end.
  Grid()->SetSingleSelection(-1, true);
  Send(wxID_PASTE);
  ASSERT_EQ(Doc().FrameCount(), 4u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[3], AlphaFrame()));

  ClipboardText();
  while (serving.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) wxTheApp->Yield(true);
  EXPECT_FALSE(PasteEnabled());
}

TEST_F(ShareCommands, ExportAnimationWritesAllFramesAtThePreviewRate) {
  FrameList frames = {fixtures::SolidImage(4, 2, 10, 20, 30), fixtures::SolidImage(2, 6, 40, 50, 60, 0),
                      fixtures::SolidImage(3, 3, 70, 80, 90)};
  SetFrames(frames);
  Grid()->SetSingleSelection(1, true);
  const wxString path = cmdtest::Join(dir, "walk");
  Answer({path});
  Send(ID_EXPORT_ANIMATION);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Export Animation");
  EXPECT_EQ(requests[0].wildcard, "GIF (*.gif)|*.gif");
  EXPECT_EQ(requests[0].defaultName, "frame.gif");

  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(std::string((path + ".gif").utf8_str()));
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxGIFDecoder gif;
  ASSERT_EQ(gif.LoadGIF(stream), wxGIF_OK);
  ASSERT_EQ(gif.GetFrameCount(), 3u) << "one selected frame: all frames go";
  EXPECT_EQ(gif.GetAnimationSize(), wxSize(4, 6));
  EXPECT_EQ(gif.GetDelay(0), 50);  // the preview starts at the engine's 20 fps
  wxImage second;
  ASSERT_TRUE(gif.ConvertToImage(1, &second));
  EXPECT_TRUE(second.HasMask() || second.HasAlpha());
  EXPECT_TRUE(second.IsTransparent(0, 0));
  EXPECT_EQ(Status(0), "Exported 3 frames at 20 fps to walk.gif.");
  EXPECT_FALSE(Doc().IsModified());

  // Two selected frames: only they go.
  SelectFrames({0, 2});
  Answer({path + ".gif"});
  Send(ID_EXPORT_ANIMATION);
  const std::vector<uint8_t> two = fixtures::ReadFileBytes(std::string((path + ".gif").utf8_str()));
  wxMemoryInputStream twoStream(two.data(), two.size());
  wxGIFDecoder twoGif;
  ASSERT_EQ(twoGif.LoadGIF(twoStream), wxGIF_OK);
  EXPECT_EQ(twoGif.GetFrameCount(), 2u);
}

// The question a sheet with its frame list asks on opening or import.
ExpectMessage SheetQuestion(int answer) {
  return ExpectMessage("Sprite Sheet",
                       "walk.png has a frame list beside it, walk.json, with 5 frames.\n\n"
                       "Cut the picture into these frames?",
                       wxYES_NO | wxICON_QUESTION, answer);
}

TEST_F(ShareCommands, ExportSheetThenOpenOffersToCutItBack) {
  FrameList frames;
  for (unsigned i = 0; i < 5; ++i) frames.push_back(fixtures::PatternImage(3 + i % 2, 4 - i % 3, i + 1));
  SetFrames(frames);
  const wxString png = cmdtest::Join(dir, "walk.png");
  Answer({png});
  wxTEST_DIALOG(Send(ID_EXPORT_SHEET), wxExpectDismissableModal<wxNumberEntryDialog>(wxID_OK));
  ASSERT_TRUE(wxFileExists(png));
  ASSERT_TRUE(wxFileExists(cmdtest::Join(dir, "walk.json")));
  wxImage sheet;
  ASSERT_TRUE(sheet.LoadFile(png, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(sheet.GetSize(), wxSize(3 * 4, 2 * 4));  // 3 columns (the default for 5), cells of 4 x 4
  EXPECT_EQ(Status(0), "Exported walk.png and walk.json.");

  // Opening the sheet offers the frame list; No keeps one picture.
  Doc().SetModified(false);
  wxTEST_DIALOG(frame->OpenDocument(png), SheetQuestion(wxID_NO));
  EXPECT_EQ(Doc().FrameCount(), 1u);
  // Yes cuts it into the very frames that were exported, as one undo step.
  wxTEST_DIALOG(frame->OpenDocument(png), SheetQuestion(wxID_YES));
  ASSERT_EQ(Doc().FrameCount(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[i], frames[i])) << i;
  Send(wxID_UNDO);
  EXPECT_EQ(Doc().FrameCount(), 1u);

  // Importing asks the same and inserts the cut frames.
  Grid()->SetSingleSelection(0, true);
  wxTEST_DIALOG(frame->ImportFiles({png}, 1), SheetQuestion(wxID_YES));
  ASSERT_EQ(Doc().FrameCount(), 6u);
  EXPECT_TRUE(fixtures::SameImage(Doc().Frames()[5], frames[4]));
}

TEST_F(ShareCommands, AFrameListThatDoesNotFitIsRefusedAndThePictureOpensPlain) {
  const wxString png = WritePng("sheet.png", fixtures::PatternImage(8, 8, 1));
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"{\"frames\": [", "sheet.json is not valid JSON."},
      {R"({"frames":[{"frame":{"x":4,"y":4,"w":8,"h":8}}]})",
       "Frame 0 in sheet.json (4, 4, 8 x 8) lies outside the 8 x 8 picture."},
      {R"({"frames":[{"filename":"a"}]})", "Frame 0 in sheet.json has no \"frame\" with whole numbers x, y, w and h."},
  };
  for (const auto& c : cases) {
    std::ofstream(std::string(cmdtest::Join(dir, "sheet.json").utf8_str())) << c.json;
    wxTEST_DIALOG(frame->OpenDocument(png),
                  ExpectMessage("Sprite Sheet", wxString(c.error) + "\n\nsheet.png opens as one picture.",
                                wxOK | wxICON_WARNING));
    EXPECT_EQ(Doc().FrameCount(), 1u) << c.json;
    EXPECT_EQ(Doc().Frames()[0].GetSize(), wxSize(8, 8));
  }
}

}  // namespace
