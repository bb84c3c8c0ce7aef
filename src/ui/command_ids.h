// SPDX-License-Identifier: GPL-3.0-or-later
// Command identifiers of the main window. The toolkit's standard ids are used
// where one exists (wxID_NEW, wxID_OPEN, ...); these are the program's own. A
// menu item and the grid's context-menu item of one command share its id;
// what the id stands for is its entry in the table of commands (commands.cpp).
#pragma once

enum CommandId {
  ID_EXPORT_SELECTED = 6001,
  ID_EXPORT_ALL = 6002,
  ID_IMPORT_FRAMES = 6003,
  ID_REPLACE_FRAME = 6004,
  ID_DUPLICATE = 6005,
  ID_MOVE_UP = 6006,
  ID_MOVE_DOWN = 6007,
  ID_SLICE = 6008,
  ID_ZOOM_IN = 6009,
  ID_ZOOM_OUT = 6010,
  ID_ZOOM_FIT = 6011,
  ID_PIXEL_565 = 6012,
  ID_PIXEL_555 = 6013,
  ID_USER_GUIDE = 6014,
  ID_THEME_SYSTEM = 6015,  // + ThemeMode: System 0, Light 1, Dark 2
  ID_THEME_LIGHT = 6016,
  ID_THEME_DARK = 6017,
  ID_CLEAR_RECENT = 6018,
  ID_NO_RECENT = 6019,
  ID_HSL_TO_TINT = 6020,
  ID_REVERSE_ORDER = 6021,
  ID_SPR_PALETTE_FILE = 6060,      // Options > Choose SPR Palette...
  ID_SPR_PALETTE_STANDARD = 6061,  // Options > Standard SPR Palette
  // Sharing and whole-frame geometry (Cut, Copy and Paste use wxID_CUT, ...).
  ID_EXPORT_ANIMATION = 6040,
  ID_EXPORT_SHEET = 6041,
  ID_FLIP_HORIZONTAL = 6042,
  ID_FLIP_VERTICAL = 6043,
  ID_ROTATE_CLOCKWISE = 6044,
  ID_ROTATE_ANTICLOCKWISE = 6045,
  ID_TRIM = 6046,
  ID_TRIM_COMMON = 6047,
  ID_SHOW_POINTS = 6080,       // View > Attachment Points
  ID_CREATURE_PREVIEW = 6081,  // View > Creature Preview
  // The preview: what a save would show, playback, onion skin, background.
  ID_PREVIEW_AS_SAVED = 6070,
  ID_PLAY_PAUSE = 6071,
  ID_PREVIOUS_FRAME = 6072,
  ID_NEXT_FRAME = 6073,
  ID_PLAY_SLOWER = 6074,
  ID_PLAY_FASTER = 6075,
  ID_ONION_SKIN = 6076,
  ID_BACKGROUND_CHECKERBOARD = 6077,
  ID_BACKGROUND_COLOUR = 6078,
  ID_BACKGROUND_PICTURE = 6079,
  ID_RECENT_FIRST = 6100,  // Open Recent entry i has ID_RECENT_FIRST + i
  ID_RECENT_LAST = 6131,
};
