// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a call that returns a Failure succeeded. ASSERT_TRUE(Succeeded(
// WriteS16(...))): a failure shows its code and its text in the test's
// output; Succeeded(failure, text) also hands the text on.
#pragma once

#include <gtest/gtest.h>

#include "formats/errors.h"

inline ::testing::AssertionResult Succeeded(const Failure& failure) {
  if (!failure) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed with code " << static_cast<int>(failure.code) << ": "
                                       << failure.Text().ToStdString();
}

inline bool Succeeded(const Failure& failure, wxString& text) {
  text = failure.Text();
  return !failure;
}
