// SPDX-License-Identifier: GPL-3.0-or-later
// The animation preview on a real window: fit zoom, manual zoom, the wheel,
// playback rates, stepping, the timer, and its link to the frame grid
// through the main window.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/menu.h>
#include <wx/testing.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "document/sprite_document.h"
#include "fixtures.h"
#include "gui_test.h"
#include "shell/appearance.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"
#include "ui/theme/theme.h"

namespace {

// Counts the paints a window finished, by sitting in front of its handlers.
struct PaintCounter : wxEvtHandler {
  int paints = 0;
  // The base call runs first and passes the event along the handler chain, so the window's own
  // paint handler has returned before the count goes up. A count above zero therefore means a
  // finished paint, not one still in progress.
  bool ProcessEvent(wxEvent& event) override {
    bool done = wxEvtHandler::ProcessEvent(event);
    if (event.GetEventType() == wxEVT_PAINT) ++paints;
    return done;
  }
};

// Sends the click straight through the window's event handlers and returns when they are done,
// with no event loop involved. The button's enabled state is not consulted, so pressing a disabled
// button still reaches its handler. The tests use this to check that the handlers hold their
// limits themselves.
void Press(wxButton* button) {
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// With a delta of 120, a rotation of 120 is one notch up and -120 one notch down. No position is
// set, so the pointer counts as being at (0, 0). A test that depends on the pointer builds its own
// event.
void Wheel(wxWindow* window, int rotation, bool ctrl, bool shift) {
  wxMouseEvent event(wxEVT_MOUSEWHEEL);
  event.m_wheelRotation = rotation;
  event.m_wheelDelta = 120;
  event.SetControlDown(ctrl);
  event.SetShiftDown(shift);
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
}

// Each picture is made with its own last argument, 10 for the first, 11 for the second and so on,
// so that a comparison can tell one frame from another.
FrameList Frames(int n, wxSize size = wxSize(20, 10)) {
  FrameList frames;
  for (int i = 0; i < n; ++i) frames.push_back(fixtures::PatternImage(size.x, size.y, 10 + i));
  return frames;
}

// Gives each test a shown canvas in a 300 x 200 client area. The expected zooms are worked out
// from that size, so changing it means recalculating them. The pump after Show lets the size reach
// the canvas before a test measures it.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new wxFrame(nullptr, wxID_ANY, "canvas");
    canvas = new PreviewCanvas(window);
    window->SetClientSize(300, 200);
    window->Show();
    guitest::Pump();
  }
  void TearDown() override {
    // Destroy only queues a top-level window for deletion. Pumping afterwards lets the deletion
    // happen before the next test opens its own window. The canvas is a child and goes with the
    // window.
    window->Destroy();
    guitest::Pump();
  }
  wxFrame* window = nullptr;
  PreviewCanvas* canvas = nullptr;
};

// The panel keeps a pointer to the document, and its callback captures the fixture. TearDown
// therefore has to get rid of the window while both still exist, before the members are destroyed.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new wxFrame(nullptr, wxID_ANY, "preview", wxDefaultPosition, wxSize(600, 500));
    panel = new PreviewPanel(window, &document);
    panel->onFrameChanged = [this](int index) { changes.push_back(index); };
    window->Show();
    guitest::Pump();
  }
  void TearDown() override {
    window->Destroy();
    guitest::Pump();
  }
  // Changes the document only. A test calls ShowFrame afterwards to make the panel look at the new
  // frame count.
  void Fill(int n) { document.InsertFrames(Frames(n), -1); }
  // Delivers one tick at once, as if the timer had fired. The playback test never pumps events
  // while playing, so the real timer adds no ticks of its own and the recorded changes can be
  // compared exactly.
  void Tick() {
    wxTimerEvent event(panel->PlaybackTimer());
    panel->ProcessWindowEvent(event);
  }
  wxString Rate() const { return panel->RateLabel()->GetLabel(); }

  SpriteDocument document;
  wxFrame* window = nullptr;
  PreviewPanel* panel = nullptr;
  std::vector<int> changes;
};

}  // namespace

TEST(PreviewFit, ZoomTable) {
  struct Case {
    int w, h, cw, ch, zoom;
  } cases[] = {
      {16, 16, 300, 200, 12},    // min(200 / 16, 300 / 16)
      {64, 40, 300, 200, 4},     // min(5, 4)
      {1000, 800, 300, 200, 1},  // never below 100 %
      {1, 1, 300, 200, 32},      // never above 32
      {300, 1, 300, 200, 1},
  };
  for (const Case& c : cases) {
    // The smaller of the two whole-number quotients wins and is then held between 1 and 32. A 1000
    // x 800 picture gives 200 / 800 = 0, raised to 1. A 1 x 1 picture gives 200, lowered to 32.
    EXPECT_EQ(FitZoom(c.w, c.h, c.cw, c.ch), c.zoom) << c.w << "x" << c.h;
  }
  // The interval is 1000 ms divided by the rate, cut to whole milliseconds: 1000 / 15 = 66.7
  // becomes 66 and 1000 / 60 = 16.7 becomes 16.
  EXPECT_EQ(PlaybackInterval(20), 50);
  EXPECT_EQ(PlaybackInterval(15), 66);
  EXPECT_EQ(PlaybackInterval(60), 16);
}

TEST_F(CanvasTest, FitModeFollowsWindowUntilManualZoom) {
  // An assertion, because every number below assumes this client size. If the window manager gives
  // another size, the later failures would say nothing about zooming.
  ASSERT_EQ(canvas->GetClientSize(), wxSize(300, 200));
  EXPECT_EQ(canvas->Zoom(), 4);
  canvas->SetFrameImage(fixtures::PatternImage(16, 16));
  EXPECT_EQ(canvas->Zoom(), 12);
  canvas->SetFrameImage(fixtures::PatternImage(64, 40));
  EXPECT_EQ(canvas->Zoom(), 4);
  canvas->SetFrameImage(fixtures::PatternImage(1000, 800));
  EXPECT_EQ(canvas->Zoom(), 1);
  // Zoom stays at 1 for a picture that is too large, and Reduction says how far it is shrunk.
  // Halving once gives 500 x 400, still too large for 300 x 200. Halving twice gives 250 x 200,
  // which fits.
  EXPECT_EQ(canvas->Reduction(), 4) << "a picture larger than the window is reduced to fit";
  EXPECT_EQ(canvas->ShownSize(), wxSize(250, 200));

  canvas->SetFrameImage(fixtures::PatternImage(16, 16));
  window->SetClientSize(600, 400);
  guitest::Pump();
  // min(600 / 16, 400 / 16) = min(37, 25) = 25. The canvas recalculates on the resize alone, with
  // no new picture set.
  EXPECT_EQ(canvas->Zoom(), 25);
  canvas->ZoomIn();
  EXPECT_FALSE(canvas->FitToWindow());
  EXPECT_EQ(canvas->Zoom(), 26);
  window->SetClientSize(300, 200);
  guitest::Pump();
  EXPECT_EQ(canvas->Zoom(), 26) << "a manual zoom survives resizing";
  canvas->SetFrameImage(fixtures::PatternImage(8, 8));
  // An 8 x 8 picture would fit at 200 / 8 = 25, so 26 shows that the zoom was kept and not
  // recalculated. ZoomToFit then brings back the 25.
  EXPECT_EQ(canvas->Zoom(), 26) << "a new picture keeps a manual zoom";
  canvas->ZoomToFit();
  EXPECT_TRUE(canvas->FitToWindow());
  EXPECT_EQ(canvas->Zoom(), 25);
}

TEST_F(CanvasTest, ZoomLimitsAndWheel) {
  canvas->SetFrameImage(fixtures::PatternImage(16, 16));
  // Forty steps are more than the whole range holds, so both loops run into the limit and show
  // that further steps change nothing.
  for (int i = 0; i < 40; ++i) canvas->ZoomIn();
  EXPECT_EQ(canvas->Zoom(), 32);
  EXPECT_EQ(canvas->GetVirtualSize(), wxSize(512, 512));
  for (int i = 0; i < 40; ++i) canvas->ZoomOut();
  // Below 100 % the zoom factor stays at 1 and only the reduction grows, up to 16. A caller needs
  // both values, or Scale, to know the size shown.
  EXPECT_EQ(canvas->Zoom(), 1);
  EXPECT_EQ(canvas->Reduction(), 16);

  canvas->ZoomToFit();
  // The fit zoom for 16 x 16 is 12, so one notch up gives 13 and leaves fit mode. Two notches down
  // from there give 11.
  Wheel(canvas, 120, true, false);
  EXPECT_EQ(canvas->Zoom(), 13);
  EXPECT_FALSE(canvas->FitToWindow());
  Wheel(canvas, -120, true, false);
  Wheel(canvas, -120, true, false);
  EXPECT_EQ(canvas->Zoom(), 11);
  Wheel(canvas, 120, true, true);  // passed on: scrolls
  Wheel(canvas, 120, false, false);
  EXPECT_EQ(canvas->Zoom(), 11);
}

TEST_F(CanvasTest, ZoomOutGoesOnByHalvesToASixteenthAndBack) {
  canvas->SetFrameImage(fixtures::PatternImage(37, 21));
  // Fit is min(300 / 37, 200 / 21) = min(8, 9) = 8. Stepping up to 9 first makes the first ZoomOut
  // below land on 800 %.
  canvas->ZoomIn();  // out of fit mode at 9 (fit 8)
  std::vector<wxString> labels;
  std::vector<wxSize> sizes;
  for (int i = 0; i < 14; ++i) {
    canvas->ZoomOut();
    labels.push_back(canvas->ZoomText());
    sizes.push_back(canvas->ShownSize());
  }
  const std::vector<wxString> expected = {"800 %", "700 %", "600 %", "500 %", "400 %", "300 %",  "200 %",
                                          "100 %", "50 %",  "25 %",  "12.5 %", "6.25 %", "6.25 %", "6.25 %"};
  EXPECT_EQ(labels, expected);
  // A reduced picture keeps its last, partly covered pixels.
  EXPECT_EQ(sizes[7], wxSize(37, 21));
  // Sizes round up: 37 / 2 = 18.5 becomes 19 and 21 / 2 = 10.5 becomes 11. At a sixteenth, 37 / 16
  // = 2.3 becomes 3 and 21 / 16 = 1.3 becomes 2.
  EXPECT_EQ(sizes[8], wxSize(19, 11));
  EXPECT_EQ(sizes[11], wxSize(3, 2));
  // The way back passes through the same steps. The picture is at 6.25 % here, so five steps end
  // at 200 %, where the zoom counts in whole hundreds again.
  for (const char* label : {"12.5 %", "25 %", "50 %", "100 %", "200 %"}) {
    canvas->ZoomIn();
    EXPECT_EQ(canvas->ZoomText(), label);
  }
}

TEST_F(CanvasTest, AReducedPictureAveragesItsPixelsInsteadOfDroppingThem) {
  // Black and white columns, half of them see-through: at 1/2 each shown
  // pixel is the colour of its two opaque halves, half covered.
  wxImage stripes(8, 4);
  stripes.InitAlpha();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const unsigned char v = x % 2 ? 255 : 0;
      stripes.SetRGB(x, y, v, v, v);
      stripes.SetAlpha(x, y, y % 2 ? 255 : 0);
    }
  canvas->SetFrameImage(stripes);
  // Run down to the limit of a sixteenth, then three steps up: an eighth, a quarter, a half.
  // Starting from the limit makes the result independent of the fit zoom the picture began with.
  for (int i = 0; i < 40; ++i) canvas->ZoomOut();
  for (int i = 0; i < 3; ++i) canvas->ZoomIn();
  ASSERT_EQ(canvas->Reduction(), 2);
  const wxImage& shown = canvas->ShownImage();
  ASSERT_EQ(shown.GetSize(), wxSize(4, 2));
  for (int x = 0; x < 4; ++x) {
    // Each 2 x 2 block holds a black and a white opaque pixel over two transparent ones. The
    // colour averages (0 + 255) / 2 = 127.5 and so does the alpha. The tolerance of 1 accepts
    // rounding either way, while a dropped pixel would give 0 or 255.
    EXPECT_NEAR(shown.GetRed(x, 0), 128, 1);
    EXPECT_NEAR(shown.GetAlpha(x, 0), 128, 1);
  }
}

TEST_F(CanvasTest, CtrlWheelZoomsAboutThePointerAndDraggingPans) {
  canvas->SetFrameImage(fixtures::PatternImage(100, 100));
  while (canvas->Scale() < 8) canvas->ZoomIn();  // 800 x 800 in 300 x 200
  canvas->Scroll(100, 100);
  // Picture pixel (20, 15) lies under client (60, 20) at 8x from (100, 100).
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.SetControlDown(true);
  wheel.SetPosition(wxPoint(60, 20));
  canvas->ProcessWindowEvent(wheel);
  ASSERT_EQ(canvas->Zoom(), 9);
  // Picture pixel (20, 15) must still lie under client (60, 20). At 9x it sits at (180, 135) in
  // the scaled picture, so the view has to start at (120, 115).
  EXPECT_EQ(canvas->GetViewStart(), wxPoint(20 * 9 - 60, 15 * 9 - 20));

  // Sends one mouse event with the button state a real one would carry: the button is down during
  // the press and the motion, and up in the release event. Middle is the default button, and the
  // last argument switches to left.
  auto mouse = [this](wxEventType type, wxPoint where, bool left = false) {
    wxMouseEvent event(type);
    event.SetPosition(where);
    event.m_middleDown = !left && type != wxEVT_MIDDLE_UP;
    event.m_leftDown = left && type != wxEVT_LEFT_UP;
    event.SetEventObject(canvas);
    canvas->ProcessWindowEvent(event);
  };
  const wxPoint start = canvas->GetViewStart();
  mouse(wxEVT_MIDDLE_DOWN, wxPoint(150, 100));
  EXPECT_TRUE(canvas->IsPanning());
  mouse(wxEVT_MOTION, wxPoint(110, 70));
  // The picture follows the pointer, so the view moves the opposite way: dragging by (-40, -30)
  // moves the view start by (40, 30).
  EXPECT_EQ(canvas->GetViewStart(), start + wxPoint(40, 30));
  mouse(wxEVT_MIDDLE_UP, wxPoint(110, 70));
  EXPECT_FALSE(canvas->IsPanning());

  // The left button pans only while Space is held.
  wxKeyEvent space(wxEVT_KEY_DOWN);
  space.m_keyCode = WXK_SPACE;
  canvas->ProcessWindowEvent(space);
  mouse(wxEVT_LEFT_DOWN, wxPoint(100, 100), true);
  mouse(wxEVT_MOTION, wxPoint(130, 110), true);
  mouse(wxEVT_LEFT_UP, wxPoint(130, 110), true);
  // The second drag goes by (30, 10) and starts from the view the first one left: (40, 30) - (30,
  // 10) = (10, 20), measured from the original start.
  EXPECT_EQ(canvas->GetViewStart(), start + wxPoint(10, 20));
  space.SetEventType(wxEVT_KEY_UP);
  canvas->ProcessWindowEvent(space);
  // The same press as before, now with Space released, must not start a pan.
  mouse(wxEVT_LEFT_DOWN, wxPoint(100, 100), true);
  EXPECT_FALSE(canvas->IsPanning());
  mouse(wxEVT_LEFT_UP, wxPoint(100, 100), true);
}

TEST_F(CanvasTest, ZoomToFitWithoutPictureDoesNothing) {
  // Zooming out leaves fit mode even with no picture set. This makes the check below meaningful,
  // since the canvas would otherwise still be in fit mode.
  canvas->ZoomOut();
  ASSERT_FALSE(canvas->FitToWindow());
  canvas->ZoomToFit();
  EXPECT_FALSE(canvas->FitToWindow());
}

TEST_F(CanvasTest, LargeFrameAtHighZoomPaints) {
  // 2000 x 2000 at zoom 32 would be 16 GB as one scaled picture.
  PaintCounter counter;
  // The counter lives on the stack, so it has to be popped again before this test returns. That is
  // why the wait below uses EXPECT: a failed ASSERT would leave the test with the handler still in
  // place.
  canvas->PushEventHandler(&counter);
  canvas->SetFrameImage(fixtures::PatternImage(2000, 2000));
  for (int i = 0; i < 40; ++i) canvas->ZoomIn();
  canvas->Scroll(1000, 1000);
  // Drops the paints caused by setting the picture, zooming and scrolling up to here. Refresh only
  // marks the window for painting, so WaitFor has to run the events that carry the paint out.
  counter.paints = 0;
  canvas->Refresh();
  EXPECT_TRUE(guitest::WaitFor([&] { return counter.paints > 0; }));
  canvas->PopEventHandler();
}

TEST_F(PanelTest, RateStepsAndLabels) {
  EXPECT_EQ(Rate(), "20 fps (engine)");
  Press(panel->SlowerButton());
  EXPECT_EQ(Rate(), "15 fps");
  // Three steps down from 15 fps pass 10 and 5 and end at 2, the slowest rate, at index 0.
  for (int i = 0; i < 3; ++i) Press(panel->SlowerButton());
  EXPECT_EQ(Rate(), "2 fps");
  EXPECT_FALSE(panel->SlowerButton()->IsEnabled());
  // The button is disabled by now, but Press still reaches the handler, which must leave the index
  // at 0 and not step below it. The press after 60 fps checks the same at the other end.
  Press(panel->SlowerButton());
  EXPECT_EQ(panel->SpeedIndex(), 0);
  const char* rising[] = {"5 fps", "10 fps", "15 fps", "20 fps (engine)", "30 fps", "40 fps", "60 fps"};
  for (const char* label : rising) {
    Press(panel->FasterButton());
    EXPECT_EQ(Rate(), label);
    EXPECT_TRUE(panel->SlowerButton()->IsEnabled());
  }
  EXPECT_FALSE(panel->FasterButton()->IsEnabled());
  Press(panel->FasterButton());
  EXPECT_EQ(Rate(), "60 fps");
}

TEST_F(PanelTest, EnablingFollowsFrameCount) {
  auto stepping = [this] {
    return std::vector<bool>{panel->PrevButton()->IsEnabled(), panel->PlayButton()->IsEnabled(),
                             panel->NextButton()->IsEnabled()};
  };
  EXPECT_EQ(stepping(), (std::vector<bool>{false, false, false}));
  Fill(1);
  // The panel is asked to show a frame after each Fill, so the button states are read for the new
  // count. One frame is not enough to step or play; two are.
  panel->ShowFrame(0);
  EXPECT_EQ(stepping(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(panel->SlowerButton()->IsEnabled());
  EXPECT_TRUE(panel->FasterButton()->IsEnabled());
  // Play is disabled with a single frame, yet the event arrives, so the handler too has to refuse
  // to start.
  Press(panel->PlayButton());
  EXPECT_FALSE(panel->IsPlaying());
  Fill(1);
  panel->ShowFrame(0);
  EXPECT_EQ(stepping(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(panel->PrevButton()->GetToolTipText(), "Previous frame");
  EXPECT_EQ(panel->NextButton()->GetToolTipText(), "Next frame");
  EXPECT_EQ(panel->SlowerButton()->GetToolTipText(), "Decrease playback speed");
  EXPECT_EQ(panel->FasterButton()->GetToolTipText(), "Increase playback speed");
}

TEST_F(PanelTest, StepsWrapAround) {
  Fill(4);
  struct Case {
    int shown;  // -1: nothing shown
    bool next;
    // With nothing shown, stepping counts from frame 0: next gives 1, and previous wraps from 0 to
    // 3.
    int expected;
  } cases[] = {
      {3, true, 0}, {0, false, 3}, {1, true, 2}, {2, false, 1}, {-1, true, 1}, {-1, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << (c.next ? " next" : " prev"));
    panel->ShowFrame(c.shown);
    // Cleared after ShowFrame, so that the list holds only what the button press reports: exactly
    // one change.
    changes.clear();
    Press(c.next ? panel->NextButton() : panel->PrevButton());
    EXPECT_EQ(panel->CurrentFrame(), c.expected);
    EXPECT_EQ(changes, std::vector<int>{c.expected});
    EXPECT_TRUE(fixtures::SameImage(panel->Canvas()->Image(), document.Frames()[c.expected]));
  }
  panel->ClearFrame();
  EXPECT_EQ(panel->CurrentFrame(), -1);
  EXPECT_FALSE(panel->Canvas()->Image().IsOk());
}

TEST_F(PanelTest, PlaybackTicksAndStops) {
  Fill(3);
  panel->ShowFrame(1);
  // Leaves fit mode on purpose. The checks below can then tell a tick, which keeps the manual
  // zoom, from ShowFrame, which goes back to fitting.
  panel->Canvas()->ZoomIn();
  Press(panel->PlayButton());
  ASSERT_TRUE(panel->IsPlaying());
  EXPECT_EQ(panel->PlayButton()->GetLabel(), "Pause");
  EXPECT_EQ(panel->PlayButton()->GetToolTipText(), "Pause");
  EXPECT_TRUE(panel->PlaybackTimer().IsRunning());
  EXPECT_EQ(panel->PlaybackTimer().GetInterval(), 50);
  EXPECT_EQ(panel->CurrentFrame(), 1) << "starting does not change the frame shown";
  Press(panel->FasterButton());
  // The new rate applies to the running timer without pausing first: 1000 / 30 cut to 33 ms.
  EXPECT_EQ(panel->PlaybackTimer().GetInterval(), 33);

  Tick();
  Tick();
  // Playback began at frame 1, so the first tick shows 2 and the second wraps around to 0. Each
  // tick reports its frame through the callback.
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));
  EXPECT_TRUE(panel->IsPlaying());
  EXPECT_FALSE(panel->Canvas()->FitToWindow()) << "ticks keep the zoom mode";
  EXPECT_TRUE(fixtures::SameImage(panel->Canvas()->Image(), document.Frames()[0]));

  Press(panel->PlayButton());
  EXPECT_FALSE(panel->IsPlaying());
  EXPECT_FALSE(panel->PlaybackTimer().IsRunning());
  EXPECT_EQ(panel->PlayButton()->GetLabel(), "Play");

  Press(panel->PlayButton());
  // Showing a frame from outside counts as the user's choice: it stops playback and returns the
  // canvas to fit mode.
  panel->ShowFrame(2);
  EXPECT_FALSE(panel->IsPlaying());
  EXPECT_TRUE(panel->Canvas()->FitToWindow());

  // A tick that finds fewer than two frames stops by itself.
  Press(panel->PlayButton());
  // Three frames become one while the panel is playing and is told nothing. The next tick has to
  // notice the count itself, stop, put the button label back and report no frame.
  document.DeleteFrames({1, 2});
  changes.clear();
  Tick();
  EXPECT_FALSE(panel->IsPlaying());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(panel->PlayButton()->GetLabel(), "Play");
}

TEST(PreviewLink, PlaybackMovesGridAndSelectionStopsIt) {
  auto* frame = new MainFrame;
  frame->Show();
  guitest::Pump();
  SpriteGridPanel* grid = frame->Grid();
  PreviewPanel* preview = frame->Preview();
  frame->Document().InsertFrames(Frames(4), -1);
  // The frames went straight into the document, so the grid has to be told. Refreshing selects the
  // first frame, and the selection makes the preview show it.
  grid->RefreshFrames(false);
  EXPECT_EQ(preview->CurrentFrame(), 0) << "the selection is shown";

  Press(preview->PlayButton());
  wxTimerEvent tick(preview->PlaybackTimer());
  preview->ProcessWindowEvent(tick);
  // The tick travels from the preview through the main window to the grid, which moves its
  // selection. That change must not come back as a user's selection, which would stop playback
  // after one frame.
  EXPECT_EQ(grid->Selection(), std::vector<uint64_t>{1});
  EXPECT_EQ(grid->Current(), 1);
  EXPECT_TRUE(preview->IsPlaying()) << "the grid following playback does not stop it";
  EXPECT_NE(frame->GetStatusBar()->GetStatusText(2).Find("frame 1"), wxNOT_FOUND);

  // Turns frame 3 into a point 40 pixels inside its cell, whatever the number of columns. With two
  // columns it is in column 1 of row 1. CalcScrolledPosition then converts from grid to client
  // coordinates, which mouse events use.
  const wxPoint cell3 = grid->CalcScrolledPosition(
      wxPoint((3 % grid->Columns()) * grid->CellWidth() + 40, (3 / grid->Columns()) * grid->CellHeight() + 40));
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent click(type);
    click.SetPosition(cell3);
    click.SetLeftDown(type == wxEVT_LEFT_DOWN);
    grid->ProcessWindowEvent(click);
  }
  EXPECT_FALSE(preview->IsPlaying());
  EXPECT_EQ(preview->CurrentFrame(), 3);
  EXPECT_TRUE(preview->Canvas()->FitToWindow());

  // Selecting -1 leaves nothing selected, and the preview empties with it.
  grid->SetSingleSelection(-1, true);
  EXPECT_EQ(preview->CurrentFrame(), -1);
  frame->Destroy();
  guitest::Pump();
}

TEST(PreviewLink, AWholeCreatures1RoomFitsThePreviewAndPansToItsFarCorner) {
  auto* frame = new MainFrame;
  frame->Show();
  guitest::Pump();
  frame->Document().InsertFrames({fixtures::PatternImage(8352, 1200)}, -1);
  frame->Grid()->RefreshFrames(false);
  guitest::Pump();
  PreviewCanvas* canvas = frame->Preview()->Canvas();
  const wxSize client = canvas->GetClientSize();
  ASSERT_GT(client.x, 100);
  // The whole room in view, at the largest reduction that shows it whole.
  EXPECT_GT(canvas->Reduction(), 1);
  EXPECT_LE(canvas->ShownSize().x, client.x);
  EXPECT_LE(canvas->ShownSize().y, client.y);
  // Half the reduction, rounded up to whole pixels, must be too wide, or the picture would be
  // shown smaller than necessary. For a client 600 wide, 16 gives 522 and fits, while 8 gives 1044
  // and does not.
  EXPECT_GT((8352 + canvas->Reduction() / 2 - 1) / (canvas->Reduction() / 2), client.x);
  EXPECT_EQ(frame->Preview()->ZoomLabel()->GetLabel(), canvas->ZoomText());

  // At 100 % a middle-button drag to the left reaches the room's right end.
  guitest::SendCommand(frame, ID_ZOOM_FIT);
  while (canvas->Scale() < 1) guitest::SendCommand(frame, ID_ZOOM_IN);
  EXPECT_EQ(canvas->GetVirtualSize(), wxSize(8352, 1200));
  // The press is at the right edge and the motion goes more than 20000 pixels left, further than
  // the room is wide. The view must stop at the picture's end and not follow the pointer past it.
  for (wxEventType type : {wxEVT_MIDDLE_DOWN, wxEVT_MOTION, wxEVT_MIDDLE_UP}) {
    wxMouseEvent event(type);
    event.SetPosition(type == wxEVT_MIDDLE_DOWN ? wxPoint(client.x - 1, 10) : wxPoint(-20000, 10));
    event.m_middleDown = type != wxEVT_MIDDLE_UP;
    canvas->ProcessWindowEvent(event);
  }
  // The client size is read again here, because scrollbars that appear at 100 % can make it
  // smaller than the value taken in fit mode.
  EXPECT_EQ(canvas->GetViewStart().x, 8352 - canvas->GetClientSize().x);
  frame->Destroy();
  guitest::Pump();
}

TEST(PreviewLink, PlaybackCommandsOnionSkinAndBackgroundsFromTheMenus) {
  auto* frame = new MainFrame;
  frame->Show();
  guitest::Pump();
  SpriteGridPanel* grid = frame->Grid();
  PreviewPanel* preview = frame->Preview();
  frame->Document().InsertFrames(Frames(5), -1);
  grid->RefreshFrames(false);
  // Checking a menu item from code sends no event, so the command is sent by hand. Its integer
  // carries the new state, which is where a handler reads whether the item is checked.
  auto check = [frame](int id, bool on) {
    frame->GetMenuBar()->Check(id, on);
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(on);
    frame->GetEventHandler()->ProcessEvent(event);
  };

  // The Playback menu, and Space in the grid.
  guitest::SendCommand(frame, ID_NEXT_FRAME);
  EXPECT_EQ(preview->CurrentFrame(), 1);
  EXPECT_EQ(grid->Current(), 1);
  guitest::SendCommand(frame, ID_PREVIOUS_FRAME);
  guitest::SendCommand(frame, ID_PREVIOUS_FRAME);
  // From frame 1 the first step back gives 0 and the second wraps to the last of five frames, 4.
  EXPECT_EQ(preview->CurrentFrame(), 4);
  guitest::SendCommand(frame, ID_PLAY_SLOWER);
  EXPECT_EQ(preview->RateLabel()->GetLabel(), "15 fps");
  guitest::SendCommand(frame, ID_PLAY_FASTER);
  guitest::SendCommand(frame, ID_PLAY_FASTER);
  EXPECT_EQ(preview->RateLabel()->GetLabel(), "30 fps");
  guitest::SendCommand(frame, ID_PLAY_PAUSE);
  EXPECT_TRUE(preview->IsPlaying());
  // Updates the menu items now, without waiting for the menu to be opened or for idle time, so the
  // label can be read in its playing state.
  frame->GetMenuBar()->UpdateMenus();
  EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_PLAY_PAUSE)->GetItemLabel(), "&Pause\tCtrl+P");
  wxKeyEvent space(wxEVT_KEY_DOWN);
  space.m_keyCode = WXK_SPACE;
  grid->ProcessWindowEvent(space);
  EXPECT_FALSE(preview->IsPlaying());

  // With frames 1 and 3 chosen, Play plays those two and keeps them chosen.
  grid->SetSingleSelection(1, true);
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent click(type);
    click.SetPosition(grid->CalcScrolledPosition(wxPoint((3 % grid->Columns()) * grid->CellWidth() + 40,
                                                         (3 / grid->Columns()) * grid->CellHeight() + 40)));
    click.SetControlDown(true);
    click.SetLeftDown(type == wxEVT_LEFT_DOWN);
    grid->ProcessWindowEvent(click);
  }
  ASSERT_EQ(grid->Selection(), (std::vector<uint64_t>{1, 3}));
  guitest::SendCommand(frame, ID_PLAY_PAUSE);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    wxTimerEvent tick(preview->PlaybackTimer());
    preview->ProcessWindowEvent(tick);
    shown.push_back(preview->CurrentFrame());
  }
  // Frame 2 lies between the chosen two and is skipped, and 3 wraps to 1, not to 4 or 0. The
  // selection must come through unchanged, while the current frame follows playback and ends on
  // the last one shown.
  EXPECT_EQ(shown, (std::vector<int>{1, 3, 1, 3}));
  EXPECT_EQ(grid->Selection(), (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(grid->Current(), 3);
  guitest::SendCommand(frame, ID_PLAY_PAUSE);

  // Onion skin: the neighbours of the frame shown, none past the ends.
  PreviewCanvas* canvas = preview->Canvas();
  check(ID_ONION_SKIN, true);
  grid->SetSingleSelection(2, true);
  // IsSameAs compares the shared image data, not the pixels, so the canvas must hold the
  // document's own picture and not an equal copy.
  EXPECT_TRUE(canvas->OnionBefore().IsSameAs(frame->Document().Frames()[1]));
  EXPECT_TRUE(canvas->OnionAfter().IsSameAs(frame->Document().Frames()[3]));
  grid->SetSingleSelection(0, true);
  EXPECT_FALSE(canvas->OnionBefore().IsOk());
  check(ID_ONION_SKIN, false);
  // Frame 0 is still shown and does have a next frame, so the empty picture comes from switching
  // the onion skin off.
  EXPECT_FALSE(canvas->OnionAfter().IsOk());

  // A solid colour behind the frame; a cancelled choice keeps the one before.
  class ChooseColour : public wxExpectModalBase<wxColourDialog, ChooseColour> {
   public:
    explicit ChooseColour(int answer) : answer(answer) {}

   protected:
    // Runs in place of showing the dialog. It sets the colour whichever answer it returns, so a
    // cancelled dialog also carries a new colour, as when a user picks one and then backs out.
    int OnInvoked(wxColourDialog* dialog) const override {
      dialog->GetColourData().SetColour(wxColour(10, 20, 30));
      return answer;
    }
    int answer;
  };
  wxTEST_DIALOG(check(ID_BACKGROUND_COLOUR, true), ChooseColour(wxID_OK));
  EXPECT_EQ(canvas->Background(), PreviewBackground::Colour);
  wxTEST_DIALOG(check(ID_BACKGROUND_COLOUR, true), ChooseColour(wxID_CANCEL));
  EXPECT_EQ(canvas->Background(), PreviewBackground::Colour);
  check(ID_BACKGROUND_CHECKERBOARD, true);
  EXPECT_EQ(canvas->Background(), PreviewBackground::Checkerboard);
  frame->Destroy();
  guitest::Pump();
}

TEST(PreviewLink, AppearanceSwitchRethemesGridAndPreview) {
  auto* frame = new MainFrame;
  frame->Show();
  guitest::Pump();
  // Taken before the first switch, as the reference for both rounds of the loop.
  const wxColour nativeBar = frame->Preview()->RateLabel()->GetParent()->GetBackgroundColour();
  for (bool dark : {true, false}) {
    {
      // The restart notice, when native parts cannot follow, is beside the point.
      guitest::AnswerAnyDialog anyNotice;
      // Dark comes first and light second, so at least one of the two is a real change whichever
      // theme the program started in.
      guitest::SendCommand(frame, dark ? ID_THEME_DARK : ID_THEME_LIGHT);
    }
    const wxColour background = PaletteFor(dark).background;
    EXPECT_EQ(frame->Grid()->GetBackgroundColour(), background);
    EXPECT_EQ(frame->Preview()->Canvas()->GetBackgroundColour(), background);
    // The bar of native buttons and labels keeps the toolkit's colours.
    EXPECT_EQ(frame->Preview()->RateLabel()->GetParent()->GetBackgroundColour(), nativeBar);
  }
  frame->Destroy();
  guitest::Pump();
}

TEST_F(CanvasTest, ASmallFrameIsCentredAndALargeOneStartsAtTheCorner) {
  // 16 x 16 in 300 x 200 fits at zoom 12: 192 x 192, centred.
  canvas->SetFrameImage(fixtures::PatternImage(16, 16));
  const wxSize client = canvas->GetClientSize();
  ASSERT_EQ(canvas->Zoom(), FitZoom(16, 16, client.x, client.y));
  const int side = 16 * canvas->Zoom();
  // With a client of 300 x 200 the margins are (300 - 192) / 2 = 54 and (200 - 192) / 2 = 4.
  EXPECT_EQ(canvas->ImageOrigin(), wxPoint((client.x - side) / 2, (client.y - side) / 2));
  while (canvas->Scale() > 1) canvas->ZoomOut();  // a manual 100 %, kept for the next picture
  canvas->SetFrameImage(fixtures::PatternImage(1000, 50));
  EXPECT_EQ(canvas->ImageOrigin().x, 0) << "wider than the window: scrolled from the left edge";
  // Each direction is placed on its own: 1000 is wider than the window and starts at 0, while 50
  // is lower and is centred. The height is read again because a horizontal scrollbar can take part
  // of it.
  EXPECT_EQ(canvas->ImageOrigin().y, (canvas->GetClientSize().y - 50) / 2);
}

TEST_F(PanelTest, TheZoomLevelIsShownBesideTheRate) {
  EXPECT_EQ(panel->ZoomLabel()->GetLabel(), "") << "no frame, no zoom";
  Fill(2);
  panel->ShowFrame(0);
  PreviewCanvas* canvas = panel->Canvas();
  EXPECT_EQ(panel->ZoomLabel()->GetLabel(), wxString::Format("%d %%", canvas->Zoom() * 100));
  // The canvas is zoomed directly here, not through the panel, so the label has to follow the
  // canvas's own changes. Forty steps cover the way from either limit to the other: 31 whole steps
  // and 4 halvings.
  for (int i = 0; i < 40; ++i) canvas->ZoomIn();
  EXPECT_EQ(panel->ZoomLabel()->GetLabel(), "3200 %");
  for (int i = 0; i < 40; ++i) canvas->ZoomOut();
  EXPECT_EQ(panel->ZoomLabel()->GetLabel(), "6.25 %");
  panel->ClearFrame();
  EXPECT_EQ(panel->ZoomLabel()->GetLabel(), "");
}
