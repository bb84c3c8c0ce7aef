// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/text_input.h"

#include <charconv>
#include <string>

// std::from_chars must consume the whole string, so "5x" returns false, though 5 has by then been
// stored in value.
bool ParseWholeNumber(const wxString& text, long long& value) {
  const std::string s = text.ToStdString();
  if (s.empty()) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  return error == std::errc() && end == s.data() + s.size();
}

bool ParseWholeNumber(const wxString& text, long long lowest, long long highest, long long& value) {
  // Parsing into a local leaves the caller's value untouched on failure, out of range included.
  long long parsed = 0;
  if (!ParseWholeNumber(text, parsed) || parsed < lowest || parsed > highest) return false;
  value = parsed;
  return true;
}
