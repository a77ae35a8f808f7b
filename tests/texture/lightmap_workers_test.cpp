#include "texture/lightmap_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
