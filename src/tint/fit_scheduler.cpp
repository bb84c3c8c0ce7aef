// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/fit_scheduler.h"

#include <exception>

namespace tint {

FitScheduler::FitScheduler(std::chrono::milliseconds debounce)
    : debounce(debounce),
      clock([] { return std::chrono::steady_clock::now(); }),
      search([](std::vector<ColourSample> s, HslAdjust a, const std::atomic<bool>* flag) {
        return FindClosestTint(s, a, flag);
      }) {}

FitScheduler::~FitScheduler() {
  Supersede();
  if (task.valid()) task.wait();
}

void FitScheduler::Supersede() {
  ++requested;
  cancel->store(true);
  pending = false;
}

void FitScheduler::Request(std::vector<ColourSample> newSamples, HslAdjust newAdjust) {
  Supersede();
  samples = std::move(newSamples);
  adjust = newAdjust;
  pending = true;
  deadline = clock() + debounce;
}

FitScheduler::Report FitScheduler::Poll() {
  using namespace std::chrono_literals;
  Report report;
  if (task.valid() && task.wait_for(0s) == std::future_status::ready) {
    const bool current = running == requested;
    try {
      const FitResult result = task.get();
      if (current && !result.cancelled) {
        report.found = true;
        report.values = result.values;
      }
    } catch (const std::exception&) {
      // The search ran out of memory or failed in its own way: the values
      // stay and the owner says so.
      task = {};
      if (current) report.failed = true;
    }
  }
  if (pending && !task.valid() && clock() >= deadline && !Start()) report.failed = true;
  return report;
}

bool FitScheduler::Start() {
  pending = false;
  running = requested;
  cancel = std::make_shared<std::atomic<bool>>(false);
  try {
    // The task keeps its own reference to the flag, so the flag outlives it.
    task = std::async(std::launch::async, [function = search, s = samples, a = adjust, flag = cancel] {
      return function(s, a, flag.get());
    });
    ++started;
    return true;
  } catch (const std::exception&) {
    // No thread (std::system_error) or no memory for the task.
    task = {};
    return false;
  }
}

}  // namespace tint
