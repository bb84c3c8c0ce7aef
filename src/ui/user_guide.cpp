// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in user guide: plain ASCII laid out for a monospaced font. Every
// menu path and label it names must match the program, so edit it together
// with the menus and dialogs it describes; its format table comes from the
// registry and its shortcut table from the table of commands.
#include "ui/user_guide.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/registry.h"
#include "ui/commands.h"

namespace {

// This part ends with a line break straight after the conversion section, and FormatTableText
// supplies the blank line that follows. The raw string needs its guide delimiter: the text holds a
// closing parenthesis followed by a quote, as after *.blk32, which would end a raw string without
// one. Line breaks and spaces are shown as typed here, and a backslash would appear as a
// backslash, so wrap lines by hand and keep the hyphens under a heading as long as the heading.
const char* const kBeforeFormats = R"guide(SPRITES AND BACKGROUNDS
-----------------------
  - A sprite has one frame or several. It is saved as S32, C16, S16 or a
    BMP sheet (with its .hed file), or as SPR for Creatures 1.
  - A background uses one image. Saving it as BLK or BLK32 divides it into
    128 x 128 pixel tiles.

The frame grid on the left shows the frames in order, numbered from 0; the
preview on the right shows the selected frame, and Play animates them.


MAKE A BACKGROUND FROM AN IMAGE
-------------------------------
  1. Drag the image onto the frame grid, or use File > Open... or
     File > Import Frames...
  2. Keep only the frame you want: delete any other frames.
  3. Choose File > Save As... and pick
     "BLK32 background - 32-bit RGBA, lossless (*.blk32)" (recommended) or
     "BLK background - 16-bit (*.blk)".

Sizes that are not multiples of 128 are padded with transparency at the
right and bottom edges. BLK32 keeps full color and alpha. 16-bit BLK is
smaller and uses a transparent color key, so each pixel is either opaque
or transparent. Opening a BLK or BLK32 file shows the whole background.


BUILD AN ANIMATED SPRITE FROM SEVERAL IMAGES
--------------------------------------------
  1. Choose File > Import Frames... with several images, or drag several
     files onto the grid. Each image becomes a frame.
  2. Reorder the frames by dragging them in the grid, or with
     Frame > Move Up and Frame > Move Down. Frame > Reverse Order turns
     the selected frames round, or all when one or none is selected.
  3. Duplicate or delete frames with Edit > Duplicate and Edit > Delete.
  4. Choose File > Save As...

Edit > Undo takes back up to 100 changes.


SLICE A SPRITE SHEET
--------------------
  1. Select the frame that holds the sheet.
  2. Choose Frame > Slice Into Frames...
  3. Enter the frame size, or the number of columns and rows.
  4. Check the frame count; cells are taken row by row.
  5. Click OK. The slices replace the sheet; Undo brings it back.


CONVERT BETWEEN FORMATS
-----------------------
Open any supported format and use File > Save As... to save it as another.
Converting S32 to a 16-bit format (C16, S16, BLK) reduces color precision.
The 16-bit layout, 565 or 555, is chosen under Frame > 16-bit Pixel Format.
)guide";

// The two line breaks at the start give the two blank lines between sections, because the text
// from Wrap already ends its own line. The last heading stands at the end so that the shortcut
// table can follow directly under its hyphens. Figures in the text depend on each other and must
// change together: 8352 / 144 is 58 columns, and 58 x 8 rows makes 464 tiles while 58 x 16 makes
// 928; 256 colors of 3 bytes make the 768 bytes of a palette file; four halvings take 100 % down
// to 6.25 %.
const char* const kAfterFormats = R"guide(

FIND A TINT COMMAND OR RECOLOR FRAMES
-------------------------------------
  1. Choose Frame > HSL to TINT... (also in the grid's right-click menu).
  2. Preview a document frame or the color chart.
  3. Move Hue, Saturation and Lightness.
  4. Compare the previews "Original", "HSL target" and "Engine TINT"; the
     last shows what the game does with the TINT values found.
  5. Copy command copies the CAOS command, such as tint 128 128 128 128 128.

  - The five TINT values can be edited; an HSL change recalculates them.
  - Apply TINT recolors the selected frames or all frames, keeping their
    resolution and transparency. One Undo restores them.
  - The score compares visible colors: lower is closer, zero is an exact
    match. Changing the preview frame recalculates.
  - Preview images are limited to 640 pixels per side.
  - Running the copied command on frames already recolored with Apply TINT
    applies the tint twice.


EXPORT FRAMES AS IMAGES
-----------------------
  - File > Export Selected Frames... writes one frame as PNG, BMP or TIFF,
    or several frames as numbered PNGs in a folder.
  - File > Export All Frames... writes every frame as a numbered PNG.


CREATURES 1 SPR SPRITES AND PALETTES
------------------------------------
An SPR file stores each pixel as one of 256 palette colors; color 0 is
transparent. The palette is not in the file: SPR files are read and saved
with the game's standard palette, built into Tessaloom, unless you choose
another one.
  - Options > Choose SPR Palette... uses a palette.dta file (768 bytes,
    256 colors of red, green and blue from 0 to 63). Options > Standard
    SPR Palette goes back to the built-in one. The choice is remembered and
    applies to SPR files opened and saved afterwards.
  - Saving as SPR makes pixels with alpha below 128 transparent and gives
    every other pixel the nearest palette color (by perceived difference).
    When some colors were not in the palette, the status bar says how many
    were mapped.
  - An SPR file opened and saved unchanged is written back byte for byte.
  - tessaloom-cli takes the palette as --palette FILE.


THE GAMES' BACKGROUNDS IN SPRITE FILES
--------------------------------------
The backgrounds of Creatures 1 are SPR files of 464 frames of 144 x 150;
those of Creatures 2 are S16 files of 928 such frames. Both are one picture
cut into columns of tiles, 8 rows high for SPR (8352 x 1200) and 16 rows
for S16 (8352 x 2400).
  - Opening such a file asks "This file looks like a background. Open it as
    one picture?" Yes shows the whole picture as one frame; No shows the
    tiles as frames.
  - Saving one 8352 x 1200 frame as SPR, or one 8352 x 2400 frame as S16,
    writes the tiles again, and the status bar says so. Any other frames
    are saved as frames.
  - tessaloom-cli info names the background, and export --background writes
    it as one PNG.


AGENTS AND COBS
---------------
File > Open... opens agents (.agents, .agent, .creature, .family) and COBs
(.cob, .rcb, .cob.gz): a list shows the pictures inside; Enter opens the
first.
File > Save writes the picture back in its own format and keeps every
other byte of the file; File > Save As... writes a separate sprite file,
or, with the "Agents and COBs" type or an agent or COB chosen, lists that
file's pictures: the one chosen is replaced and the rest of the file is
kept, and File > Save writes there from then on. The picture keeps the
entry's format; a C2 thumbnail or a C1 COB picture holds one frame.
Save As replaces pictures already inside; new ones are added with the
game's own tools.
In tessaloom-cli, toy.agents::ball.c16 names one picture.


SHARE AN ANIMATION OR A SPRITE SHEET
------------------------------------
  - File > Export Animation... (Ctrl+Shift+E) writes the frames as one
    looping animated GIF at the preview's playback rate. Frames smaller
    than the largest sit at its top left; pixels less than half opaque
    become transparent. A frame with more than 255 colors is reduced to
    255.
  - File > Export Sheet... (Ctrl+Alt+E) asks for the number of columns and
    writes one PNG of all frames in a grid with a .json frame list of the
    same name beside it, as other engines and sheet tools read them.
  - Both take the selected frames, or all frames when one or none is
    selected.
  - Opening or importing a PNG that has such a .json beside it offers to
    cut the picture into the listed frames. A list that does not fit the
    picture is refused, and the picture opens as one frame.


COPY AND PASTE WITH A PAINT PROGRAM
-----------------------------------
  - Edit > Copy (Ctrl+C) puts the current frame on the clipboard as a PNG
    with its transparency; Edit > Cut (Ctrl+X) also removes it.
  - Edit > Paste (Ctrl+V) inserts the clipboard's picture as a new frame
    after the current one. It is available only while the clipboard holds
    a picture.


FLIP, ROTATE AND TRIM
---------------------
  - Frame > Flip Horizontal (Ctrl+Shift+H), Frame > Flip Vertical
    (Ctrl+Shift+V) and the Frame menu's two Rotate 90 degrees commands,
    Clockwise (Ctrl+R) and Anticlockwise (Ctrl+Shift+R), change the
    selected frames.
  - Frame > Trim (Ctrl+T) removes fully transparent rows and columns at the
    edges of each selected frame. Frame > Trim to Common Bounds
    (Ctrl+Shift+T) trims them all to the area any of them covers, so they
    stay one size and keep their places relative to each other.
  - Each command is one Undo step.


BODY PARTS AND ATTACHMENT POINTS
--------------------------------
A creature is drawn from body parts, one sprite each, named by part,
species and sex, life stage and breed slot: a04a.c16 is a head, b04a.c16
its body. Beside each stands an ATT file of the same name with one line per
frame: the points where the part joins the others, as "x y" pairs. The body
(b) has six (head, thighs, upper arms, tail); a head (a) has two (neck,
mouth) or five; each limb part has two. A part's first point is put on the
point of the part it hangs from.
  - Opening a sprite reads its ATT file. Wrong line counts, points outside
    their frame and non-numbers are reported once; the sprite opens anyway.
  - View > Attachment Points shows the numbered points. Drag a point, or
    click it and use the arrow keys (Shift+arrow: 10 pixels); each move is
    one Undo step. The status bar names the point under the pointer.
  - File > Save writes the ATT file beside the sprite in the game's layout,
    only when the points changed. Frame edits keep each frame's points;
    flips, rotations and trims move them with the pixels.
  - View > Creature Preview (when the other parts are in the same folder)
    shows the creature standing, facing right, left, out and away, the open
    part outlined; missing parts are named. tessaloom-cli info --att prints
    the points.


WATCH AND INSPECT THE FRAMES
----------------------------
  - View > Zoom In and Zoom Out go in whole steps from 100 % to 3200 %;
    below 100 % Zoom Out halves the picture down to 6.25 %, drawn smoothly.
    View > Zoom to Fit shows the whole frame, however large, such as a
    Creatures 1 room opened as one picture. Ctrl and the mouse wheel zoom
    about the pointer.
  - Drag with the middle button, or hold Space and drag, to pan.
  - The Playback menu plays and pauses (Space in the frame grid), steps to
    the previous or next frame and plays slower or faster. With several
    frames selected, Play plays only those.
  - View > Onion Skin shows the previous and the next frame faintly behind
    the current one.
  - View > Preview Background puts the checkerboard, a solid colour or a
    picture (a game background, for one) behind the frame.


SEE WHAT A SAVE WRITES
----------------------
16-bit files round colors to 5 or 6 bits and make each pixel opaque or
transparent; SPR files take the nearest of their 256 palette colors. After
such a save the window shows the frames as the file holds them, and the
status bar says how many pixels changed; Edit > Undo brings back the
colors from before. View > Preview as Saved shows this in the preview
before saving, for the document's format.

Save As offers "Dither colours (SPR)": colors not in the palette are then
made of neighbouring palette colors, the difference of each pixel spread
over the pixels after it, instead of one flat nearest color.
tessaloom-cli takes --dither for the same.

Closing the window, New, Open or a recent file with unsaved changes asks
"Save changes to NAME before closing?". Save saves first (asking for a name
when the document has none), Don't Save goes on without saving, Cancel
stops; a save that fails or is cancelled stops too. Undoing back to the
state last saved clears the unsaved mark.


REOPEN A RECENT FILE
--------------------
File > Open Recent lists up to 12 files opened or saved, newest first.
Choosing a missing file removes it from the list; Clear Recent Files
empties it.


LIGHT AND DARK
--------------
View > Appearance: Match System follows the system; Light or Dark override
it. The choice is remembered. On Windows a restart updates menus, dialogs
and window borders, while the frame grid and preview update at once.


KEYBOARD SHORTCUTS
------------------
)guide";

// After the shortcut table, which is made from the table of commands.
const char* const kAfterShortcuts = R"guide(
In the frame grid, Space also plays and pauses.

(On macOS, use Cmd in place of Ctrl.)
)guide";

// What a file of the format holds, from its capabilities.
std::string Holds(const FileFormat& f) {
  // Tested first and returned alone, so a format with this flag gets no pixel description,
  // whatever its other flags say.
  if (f.caps.hedSheet) return "frames in a sheet with a .hed file";
  // The order of the tests decides when several flags are set: tiles win over frames, and a format
  // with neither is described as a single image. Tiles together with pixels16 give "one background
  // in tiles, 16-bit".
  std::string what = f.caps.tiles ? "one background in tiles" : f.caps.frames ? "frames" : "one image";
  // The parentheses are needed because + binds tighter than ?:. A format with neither flag is
  // described as 32-bit RGBA, so a new pixel layout needs its own case here.
  return what + (f.caps.pixels16 ? ", 16-bit" : f.caps.palette8 ? ", 256-color palette" : ", 32-bit RGBA");
}

// Fills text with spaces on the right up to width. Taking the larger of the two sizes keeps resize
// from cutting a longer text: "Files" padded to 8 gains three spaces, while padded to 3 it stays
// as it is.
std::string Pad(std::string text, size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// Words broken into lines of at most 76 characters.
std::string Wrap(const std::vector<std::string>& words) {
  // Finished lines collect in out, each with its line break, while line holds the one still being
  // filled. Words are taken greedily in order and are not split.
  std::string out, line;
  for (const std::string& word : words) {
    // The 1 counts the space before the word. With 70 characters in the line, a word of 5 makes
    // exactly 76 and still fits; a word of 6 starts a new line. The test for an empty line keeps a
    // word longer than 76 from putting a blank line before itself; such a word simply overruns.
    if (!line.empty() && line.size() + 1 + word.size() > 76) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The loop leaves the last line unfinished, so it is added here. The result ends in one line
  // break, which the start of kAfterFormats relies on for its spacing.
  return out + line + "\n";
}

// The table of game formats and a line on pictures, from the registry.
std::string FormatTableText() {
  struct Row {
    std::string name, files, holds, saved;
  };
  // The headings are an ordinary first row, so they are measured and padded like the data and a
  // column cannot become narrower than its heading.
  std::vector<Row> rows{{"Format", "Files", "Holds", "Saved by"}};
  for (const FileFormat* f : FormatsOf(FormatFamily::Game)) {
    std::string files;
    // Extensions are stored without a dot. The separator goes before every one but the first, so
    // "a" and "b" become ".a .b" with no space at the end.
    for (const std::string& ext : f->extensions) files += (files.empty() ? "." : " .") + ext;
    // Both conditions are needed: a format that can be written but has a negative offerOrder is
    // still listed as open only.
    const bool offered = f->Writable() && f->offerOrder >= 0;
    rows.push_back({f->displayName, files, Holds(*f), offered ? "Save As" : "(open only)"});
  }
  // Three widths serve four columns: the last one ends the line and needs no padding. The sizes
  // count bytes, so the columns line up only while names and extensions are plain ASCII.
  size_t widths[3] = {0, 0, 0};
  for (const Row& r : rows) {
    widths[0] = std::max(widths[0], r.name.size());
    widths[1] = std::max(widths[1], r.files.size());
    widths[2] = std::max(widths[2], r.holds.size());
  }
  // Leaves one blank line between the last sentence of kBeforeFormats and the table.
  std::string text = "\n";
  // Each row is indented by two spaces, and the + 2 keeps a gap of two after the longest entry of
  // a column. If the longest name has 10 characters, names are padded to 12, so with the indent
  // the second column starts after 14 characters.
  for (const Row& r : rows)
    text +=
        "  " + Pad(r.name, widths[0] + 2) + Pad(r.files, widths[1] + 2) + Pad(r.holds, widths[2] + 2) + r.saved + "\n";

  // From here on the sentence about pictures is built as single words, so that Wrap can break it
  // anywhere however many formats are registered.
  std::vector<std::string> words{"Pictures"};
  std::vector<std::string> extensions;
  // Formats may share an extension. The search keeps the first occurrence of each and so the order
  // of the registry, which sorting would lose.
  for (const FileFormat* f : FormatsOf(FormatFamily::Picture))
    for (const std::string& ext : f->extensions)
      if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) extensions.push_back(ext);
  // Brackets and commas are joined to the extensions so that a line break cannot separate them.
  // With png and bmp the words are "(.png," and ".bmp)"; a single extension gets both brackets,
  // and an empty list adds nothing.
  for (size_t i = 0; i < extensions.size(); ++i)
    words.push_back((i == 0 ? "(." : ".") + extensions[i] + (i + 1 == extensions.size() ? ")" : ","));
  // The second "as" leads into the list of export formats added below, so the sentence is complete
  // only after both loops.
  for (const char* w : {"open", "as", "one", "frame;", "frames", "are", "exported", "as"}) words.push_back(w);
  std::vector<wxString> exported;
  for (const FileFormat* f : ExportFormats()) exported.push_back(f->displayName);
  // The full stop is added before splitting, so it stays on the last word. Splitting at spaces
  // also divides display names of several words, which lets a line break fall inside them. The
  // '\0' switches off wxSplit's escape character; otherwise a backslash could be taken as an
  // escape.
  for (const wxString& w : wxSplit(JoinWords(exported, "or") + ".", ' ', '\0')) words.push_back(w.ToStdString());
  // Each table row ends its own line, so this line break makes one blank line before the sentence
  // on pictures.
  return text + "\n" + Wrap(words);
}

}  // namespace

// The returned pointer refers to the static string, so the caller must not free it, and the next
// call may move or overwrite the characters. Copy the text to keep it longer. The assignment has
// no lock, so calls must not overlap on different threads.
const char* UserGuideText() {
  // Rebuilt on each call, so a format added to the registry appears at once.
  static std::string text;
  // The order is fixed by the pieces: each constant begins or ends with the line breaks or the
  // heading that its neighbouring table needs.
  text = std::string(kBeforeFormats) + FormatTableText() + kAfterFormats + ShortcutTableText().ToStdString() +
         kAfterShortcuts;
  // Points into the static string, which outlives the call; a local string would be destroyed on
  // return.
  return text.c_str();
}
