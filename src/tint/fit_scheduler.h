// SPDX-License-Identifier: GPL-3.0-or-later
// When the TINT fit search runs: at most one search at a time on a worker
// thread, started once the inputs have rested for the debounce, its result
// taken only if no newer request came since (a generation counter), and a
// superseded search cancelled through its own flag. No timers or windows:
// the owner calls Poll periodically (the dialog from a 30 ms timer).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "tint/fit.h"

namespace tint {

class FitScheduler {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Search = std::function<FitResult(std::vector<ColourSample>, HslAdjust, const std::atomic<bool>*)>;

  // The steady clock and FindClosestTint unless replaced.
  explicit FitScheduler(std::chrono::milliseconds debounce);
  // Cancels a search in flight and waits for it (it checks its flag often).
  ~FitScheduler();
  FitScheduler(const FitScheduler&) = delete;
  FitScheduler& operator=(const FitScheduler&) = delete;

  void SetClock(Clock newClock) { clock = std::move(newClock); }
  void SetSearch(Search newSearch) { search = std::move(newSearch); }

  // A search for these inputs, once debounce has passed without another
  // request. Supersedes whatever waited or ran.
  void Request(std::vector<ColourSample> samples, HslAdjust adjust);
  // Makes a search in flight stale and cancels it; nothing stays pending.
  void Supersede();

  // What one poll saw: the current request's search finished (found, with
  // its values), or a search of the current request could not run or threw
  // a std::exception (failed); anything else thrown is no failure of the
  // search and goes on to the caller. Both may be set when a result came in and the next search
  // could not start.
  struct Report {
    bool found = false;
    TintValues values = kNeutralTint;
    bool failed = false;
  };
  // Takes a finished search's result and starts the pending one when its
  // time has come.
  Report Poll();

  bool Pending() const { return pending; }
  bool InFlight() const { return task.valid(); }
  // No request waits and no search runs: the owner may stop polling.
  bool Idle() const { return !pending && !task.valid(); }
  // True while the values shown may still change: a request waits, or the
  // search of the current request runs.
  bool Busy() const { return pending || (task.valid() && running == requested); }
  int Started() const { return started; }

 private:
  bool Start();

  const std::chrono::milliseconds debounce;
  Clock clock;
  Search search;
  std::vector<ColourSample> samples;
  HslAdjust adjust;
  bool pending = false;
  std::chrono::steady_clock::time_point deadline;
  uint64_t requested = 0;  // generation of the latest request
  uint64_t running = 0;    // generation the search in flight belongs to
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::future<FitResult> task;
  int started = 0;
};

}  // namespace tint
