/*
 * Exercises the handle registry through real CMessageQueue objects and a small direct target. The
 * tests cover delivery order under concurrent posting, who frees a payload, what happens to
 * handles whose window has gone, and the send, error and clock calls.
 */
#include "CMessageQueue.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(PostMessage, EveryMessageArrivesOnceInPerThreadOrder) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 100000;
  CMessageQueue queue;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        ASSERT_TRUE(PostMessage(queue.Handle(), WM_MAIN_COMMAND, t, i));
    });
  }
  // The next counter value expected from each poster. wParam carries the thread number and lParam
  // its counter, so a lost, repeated or reordered message breaks the match, while threads may
  // interleave freely.
  std::vector<LPARAM> next(kThreads, 0);
  for (int received = 0; received < kThreads * kPerThread; ++received) {
    auto message = queue.Pop(std::chrono::seconds(30));
    ASSERT_TRUE(message) << "after " << received << " messages";
    ASSERT_EQ(message->msg, WM_MAIN_COMMAND);
    ASSERT_LT(message->wParam, static_cast<WPARAM>(kThreads));
    ASSERT_EQ(message->lParam, next[message->wParam]) << "thread " << message->wParam;
    ++next[message->wParam];
  }
  for (auto& poster : posters)
    poster.join();
  // All expected messages were popped, so anything left would be a duplicate.
  EXPECT_TRUE(queue.TakeAll().empty());
}

TEST(PostMessage, DestroyedWindowRefusesAndLeavesPayloadWithPoster) {
  HWND stale;
  {
    CMessageQueue queue;
    stale = queue.Handle();
    EXPECT_TRUE(IsWindow(stale));
  }
  auto payload = std::make_unique<int>(42);
  // The cast selects the plain lParam overload, which takes no ownership; the unique_ptr still
  // owns the int after the refusal.
  bool accepted = PostMessage(stale, WM_CLASS_COMMAND, 1, reinterpret_cast<LPARAM>(payload.get()));
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(*payload, 42);
  EXPECT_FALSE(PostMessage(nullptr, WM_CLASS_COMMAND, 0, 0));
}

// Counts its own destruction, so a test sees a payload freed, and freed once.
struct CountedPayload {
  // Holds the counter by reference, so the count outlives the payload.
  explicit CountedPayload(std::atomic<int>& freed) : freed(freed) {}
  ~CountedPayload() { ++freed; }
  std::atomic<int>& freed;
};

TEST(PostMessage, APayloadIsFreedOnceWhetherTakenDroppedWithTheQueueOrRefused) {
  std::atomic<int> freed{0};
  HWND stale;
  {
    CMessageQueue queue;
    stale = queue.Handle();
    ASSERT_TRUE(PostMessage(queue.Handle(), WM_MAIN_COMMAND, 1, std::make_unique<CountedPayload>(freed)));
    ASSERT_TRUE(PostMessage(queue.Handle(), WM_MAIN_COMMAND, 2, std::make_unique<CountedPayload>(freed)));
    ASSERT_TRUE(PostMessage(queue.Handle(), WM_MAIN_COMMAND, 3, std::make_unique<CountedPayload>(freed)));
    {
      // A zero timeout is enough because the messages are already queued. The inner scope ends the
      // entry's life, and with it the first payload's.
      auto taken = queue.Pop(std::chrono::seconds(0));
      ASSERT_TRUE(taken);
      // Reads through lParam to show that it still points at the live object after the entry was
      // moved out of the queue.
      EXPECT_EQ(&reinterpret_cast<CountedPayload*>(taken->lParam)->freed, &freed) << "alive while the entry lives";
      EXPECT_EQ(freed, 0);
    }
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 3) << "the two still queued go with the queue";
  // Both refusals destroy the payload before PostMessage returns, taking the count from 3 to 5.
  EXPECT_FALSE(PostMessage(stale, WM_MAIN_COMMAND, 4, std::make_unique<CountedPayload>(freed)));
  EXPECT_FALSE(PostMessage(nullptr, WM_MAIN_COMMAND, 5, std::make_unique<CountedPayload>(freed)));
  EXPECT_EQ(freed, 5) << "a refused post frees its payload at once";
}

TEST(PostMessage, HandlesAreNotReused) {
  HWND first;
  {
    CMessageQueue queue;
    first = queue.Handle();
  }
  // Created after the first queue has gone, so a registry that recycled ids could hand out the
  // same handle again.
  CMessageQueue later;
  EXPECT_NE(later.Handle(), first);
  EXPECT_FALSE(PostMessage(first, WM_USER_COMMAND, 0, 0));
  EXPECT_TRUE(later.TakeAll().empty());
}

TEST(PostMessage, PostersRacingDestructionNeverReachAFreedTarget) {
  for (int round = 0; round < 200; ++round) {
    auto queue = std::make_unique<CMessageQueue>();
    HWND hwnd = queue->Handle();
    std::atomic<bool> stop{false};
    std::thread poster([&] {
      while (!stop)
        PostMessage(hwnd, WM_USER, 0, 0);
    });
    // Destroys the queue while the poster may be in mid-call: the destructor waits for a running
    // post, and later ones are refused by handle. The poster is stopped only afterwards, so the
    // two can overlap.
    queue.reset();
    stop = true;
    poster.join();
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

// Answers a send with the sum of its arguments, so the result proves that all three arrived: 100 +
// 20 + 3 = 123. Posts are dropped, along with their payloads.
class CountingTarget : public IMessageTarget {
public:
  void Post(UINT, WPARAM, LPARAM, CPostedPayload) override {}
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) override {
    return static_cast<LRESULT>(msg + wParam + lParam);
  }
  bool IsVisible() const override { return true; }
};

TEST(SendMessage, CallsTheTargetDirectlyAndReportsVisibility) {
  CountingTarget target;
  HWND hwnd = RegisterMessageTarget(&target);
  EXPECT_EQ(SendMessage(hwnd, 100, 20, 3), 123);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // The target lives on the stack, so its handle must go before it does.
  UnregisterMessageTarget(hwnd);
  EXPECT_EQ(SendMessage(hwnd, 100, 20, 3), 0);
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST(LastError, MapsToErrnoOfTheCallingThread) {
  SetLastError(5);
  EXPECT_EQ(GetLastError(), 5u);
  EXPECT_EQ(errno, 5);
  // errno is per thread and starts at 0 in a new one, so the 5 set above must not show here.
  std::thread([] { EXPECT_EQ(GetLastError(), 0u); }).join();
  SetLastError(0);
}

TEST(GetTickCount, IsMonotonic) {
  DWORD first = GetTickCount();
  Sleep(2);
  // Cast back to DWORD so that the difference holds even if the counter wraps between the two
  // readings.
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - first), 2u);
}

}  // namespace
