#include "texture/lightmap_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(LightmapWorkersTest, EveryChunkRunsOnceAndTheCallerIsServedAtLeastOnce) {
  for (int32_t Threads : {1, 3, 8}) {
    std::vector<std::atomic<int>> Runs(1000);
    std::atomic<int> BadWorker{0};
    int Served = 0;
    EXPECT_TRUE(RunLightmapChunks(
        Runs.size(), Threads,
        [&] {
          ++Served;
          return true;
        },
        [&](size_t Chunk, int32_t Worker) {
          ++Runs[Chunk];
          if (Worker < 0 || Worker >= Threads) ++BadWorker;
        }));
    for (size_t i = 0; i < Runs.size(); ++i) ASSERT_EQ(Runs[i].load(), 1) << Threads << " " << i;
    EXPECT_EQ(BadWorker.load(), 0);
    EXPECT_GE(Served, 1);
  }
}

TEST(LightmapWorkersTest, CancelAndFailuresStopTheWorkers) {
  // A refusal on the first look stops the stage, however quick it was.
  std::atomic<int> Ran{0};
  EXPECT_FALSE(RunLightmapChunks(
      4, 2, [] { return false; }, [&](size_t, int32_t) { ++Ran; }));
  EXPECT_LE(Ran.load(), 4);

  // A chunk's exception reaches the caller (instead of ending the program) after every worker
  // stopped; the others stop early (all chunks would take them a quarter of a second).
  std::atomic<int> After{0};
  EXPECT_THROW(RunLightmapChunks(
                   10000, 4, [] { return true; },
                   [&](size_t Chunk, int32_t) {
                     if (Chunk == 3) throw std::runtime_error("no memory");
                     std::this_thread::sleep_for(std::chrono::microseconds(100));
                     ++After;
                   }),
               std::runtime_error);
  EXPECT_LT(After.load(), 9999);

  // The same for an exception of the calling thread's own work (serving the window runs out of
  // memory): the workers, which use the stage, stop before it reaches the caller.
  std::atomic<bool> ServeThrew{false};
  std::atomic<int> Started{0}, Finished{0};
  EXPECT_THROW(RunLightmapChunks(
                   100, 4,
                   [&]() -> bool {
                     ServeThrew = true;
                     ServeThrew.notify_all();
                     throw std::bad_alloc();
                   },
                   [&](size_t, int32_t) {
                     ++Started;
                     ServeThrew.wait(false);
                     ++Finished;
                   }),
               std::bad_alloc);
  EXPECT_EQ(Started.load(), Finished.load());
}

// Stages one after the other keep to the same threads; stages run at the same time from
// several callers each get every chunk run once, on threads of their own.
TEST(LightmapWorkersTest, StagesReuseTheirThreadsAndRunSideBySide) {
  std::set<std::thread::id> Seen;
  std::mutex SeenLock;
  for (int Stage = 0; Stage < 30; ++Stage)
    ASSERT_TRUE(RunLightmapChunks(
        64, 4, [] { return true; },
        [&](size_t, int32_t) {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
          std::lock_guard<std::mutex> G(SeenLock);
          Seen.insert(std::this_thread::get_id());
        }));
  EXPECT_LE(Seen.size(), 4u);
  EXPECT_EQ(Seen.count(std::this_thread::get_id()), 0u);

  std::atomic<int> Wrong{0};
  std::vector<std::thread> Callers;
  for (int c = 0; c < 3; ++c)
    Callers.emplace_back([&, c] {
      for (int Stage = 0; Stage < 40; ++Stage) {
        std::vector<std::atomic<int>> Runs(100 + static_cast<size_t>(c));
        std::vector<std::set<std::thread::id>> Workers(3);
        std::mutex Lock;
        if (!RunLightmapChunks(
                Runs.size(), 3, [] { return true; },
                [&](size_t Chunk, int32_t Worker) {
                  ++Runs[Chunk];
                  std::lock_guard<std::mutex> G(Lock);
                  Workers[static_cast<size_t>(Worker)].insert(std::this_thread::get_id());
                }))
          ++Wrong;
        for (const std::atomic<int>& r : Runs)
          if (r.load() != 1) ++Wrong;
        // A worker number is one thread for the whole stage.
        for (const auto& W : Workers)
          if (W.size() > 1) ++Wrong;
      }
    });
  for (std::thread& T : Callers) T.join();
  EXPECT_EQ(Wrong.load(), 0);
}

TEST(LightmapWorkersTest, ThreadCountFollowsTheWishAndTheWork) {
  EXPECT_EQ(LightmapThreadCount(4, 100), 4);
  EXPECT_EQ(LightmapThreadCount(4, 2), 2);
  EXPECT_EQ(LightmapThreadCount(4, 0), 1);
  // Not positive: one per core.
  EXPECT_EQ(LightmapThreadCount(-3, 100), LightmapThreadCount(0, 100));
  EXPECT_GE(LightmapThreadCount(0, 100), 1);
}

}  // namespace
