// SPDX-License-Identifier: GPL-3.0-or-later
// A small layer over the few calls that only Windows has, with the same
// contract everywhere. On Linux: GTK for the message box, GIO for opening a
// web address, POSIX for moving files.
//
// Compiled for baseline x86-64: the processor check calls it on machines
// that cannot run the rest of the program. Plain C strings, so that no inline
// library code is shared with units built for newer processors.
#pragma once

namespace platform {

enum class MessageAnswer { Yes, No, Unavailable };

// A modal Yes/No error question with no owner window, kept above other
// windows. Unavailable when no display can be reached.
MessageAnswer AskErrorQuestion(const char* caption, const char* text);

// Hands a web address to the desktop's default handler (no shell involved).
bool OpenUrl(const char* url);

}  // namespace platform
