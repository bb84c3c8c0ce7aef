// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/fit_scheduler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tint::FitScheduler;

// A clock the test moves by hand, and a search that runs until the test lets
// it finish (or its cancel flag is set), answering with red = the hue asked.
class FitSchedulerTest : public ::testing::Test {
 protected:
  // The clock and the search are both replaced before a test makes a request, so timing depends on
  // now and the end of a search on Release().
  void SetUp() override {
    scheduler.SetClock([this] { return now; });
    scheduler.SetSearch(
        [this](std::vector<tint::ColourSample>, tint::HslAdjust adjust, const std::atomic<bool>* cancel) {
          std::unique_lock<std::mutex> lock(mutex);
          ++calls;
          changed.notify_all();
          // The cancel flag is set without a notification: look at it often.
          while (released == 0 && !cancel->load()) changed.wait_for(lock, 1ms);
          // Each Release() lets one search through. Counting them means a Release() made before
          // the search has started is not lost, and a cancelled search leaves the count at 0.
          if (released > 0) --released;
          if (fail) throw std::runtime_error("search failed");
          tint::FitResult result;
          result.cancelled = cancel->load();
          result.values[0] = adjust.hue;
          return result;
        });
  }
  // A search still blocked when a test ends is let go here, before the members it uses are
  // destroyed.
  void TearDown() override { Release(); }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    ++released;
    changed.notify_all();
  }
  // Polls until a search finished (its result taken) or the limit passes.
  FitScheduler::Report PollUntilDone() {
    // A cancelled search ends the loop through InFlight() with neither found nor failed set, so
    // the caller gets a report without a result. The limit is real time, at least 2000 sleeps of 1
    // ms, and does not depend on now.
    FitScheduler::Report report;
    for (int i = 0; i < 2000 && scheduler.InFlight(); ++i) {
      report = scheduler.Poll();
      if (report.found || report.failed) return report;
      std::this_thread::sleep_for(1ms);
    }
    return report;
  }
  void WaitForCalls(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    // A timeout is not reported here; the checks that follow in the test have to show it.
    changed.wait_for(lock, 5s, [&] { return calls >= n; });
  }
  static tint::HslAdjust Hue(int32_t hue) {
    tint::HslAdjust a;
    a.hue = hue;
    return a;
  }

  std::chrono::steady_clock::time_point now{};
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0, released = 0;
  bool fail = false;
  // Declared after the clock, mutex, condition variable and counters, so it is destroyed before
  // them; the search callback uses them until it ends.
  FitScheduler scheduler{100ms};
  const std::vector<tint::ColourSample> samples{{10, 20, 30, 1.0}};
};

TEST_F(FitSchedulerTest, StartsOnlyAfterTheInputsRestedAndReportsTheResult) {
  scheduler.Request(samples, Hue(30));
  EXPECT_TRUE(scheduler.Pending());
  EXPECT_TRUE(scheduler.Busy());
  now += 60ms;
  scheduler.Request(samples, Hue(40));  // a newer request restarts the wait
  // 120 ms have passed since the first request but only 60 ms since the second, so nothing may
  // start yet.
  now += 60ms;
  scheduler.Poll();
  EXPECT_EQ(scheduler.Started(), 0);
  // Now exactly 100 ms after the second request: reaching the delay is enough, it need not be
  // exceeded.
  now += 40ms;
  scheduler.Poll();
  EXPECT_EQ(scheduler.Started(), 1);
  EXPECT_FALSE(scheduler.Pending());
  Release();
  const FitScheduler::Report report = PollUntilDone();
  EXPECT_TRUE(report.found);
  EXPECT_EQ(report.values[0], 40) << "the latest request's inputs";
  EXPECT_TRUE(scheduler.Idle());
  EXPECT_FALSE(scheduler.Busy());
}

TEST_F(FitSchedulerTest, ASupersededSearchIsCancelledAndItsResultDropped) {
  scheduler.Request(samples, Hue(10));
  now += 100ms;
  scheduler.Poll();
  // Without this wait the next request could arrive before the search is running, and the cancel
  // flag would not be tested on a search in progress.
  WaitForCalls(1);
  scheduler.Request(samples, Hue(20));  // cancels the first
  EXPECT_TRUE(scheduler.InFlight());
  // Nothing was released, so the cancel flag is the only way out of the stub search.
  const FitScheduler::Report stale = PollUntilDone();
  EXPECT_FALSE(stale.found) << "a result of an older request is never shown";
  EXPECT_FALSE(scheduler.InFlight());
  EXPECT_TRUE(scheduler.Pending());
  now += 100ms;
  scheduler.Poll();
  EXPECT_EQ(scheduler.Started(), 2) << "one search at a time, the next once the first ended";
  Release();
  const FitScheduler::Report report = PollUntilDone();
  EXPECT_TRUE(report.found);
  EXPECT_EQ(report.values[0], 20);
}

TEST_F(FitSchedulerTest, SupersedeLeavesNothingPendingAndAFailureIsReported) {
  scheduler.Request(samples, Hue(10));
  scheduler.Supersede();
  EXPECT_TRUE(scheduler.Idle());
  now += 1s;
  scheduler.Poll();
  EXPECT_EQ(scheduler.Started(), 0);

  // Set while no search is in flight, since the search reads it on its own thread.
  fail = true;
  scheduler.Request(samples, Hue(10));
  now += 1s;
  scheduler.Poll();
  Release();
  EXPECT_TRUE(PollUntilDone().failed);
  EXPECT_TRUE(scheduler.Idle());
}

TEST_F(FitSchedulerTest, DestroyingTheSchedulerCancelsTheSearchInFlight) {
  // With no delay the request is due at once, so a single Poll() starts it without a clock moved
  // by hand.
  auto owned = std::make_unique<FitScheduler>(0ms);
  std::atomic<bool> sawCancel{false};
  owned->SetSearch([&](std::vector<tint::ColourSample>, tint::HslAdjust, const std::atomic<bool>* cancel) {
    while (!cancel->load()) std::this_thread::sleep_for(1ms);
    sawCancel = true;
    tint::FitResult r;
    r.cancelled = true;
    return r;
  });
  owned->Request(samples, Hue(10));
  owned->Poll();
  ASSERT_TRUE(owned->InFlight());
  owned.reset();  // returns only once the search has stopped
  EXPECT_TRUE(sawCancel);
}

}  // namespace
