#include "texture/lightmap_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr auto kWorkersServeEvery = std::chrono::milliseconds(20);

// A stage's part for one pool thread: Run does the work, Done is its last touch of the stage's
// objects (the stage may end and free them right after).
class TLightmapPoolTask {
 public:
  virtual void Run(int32_t Worker) = 0;
  virtual void Done() = 0;

 protected:
  ~TLightmapPoolTask() = default;
};

// Worker threads kept from stage to stage: starting a thread costs about as much as a small
// stage's work, and a bake runs a few dozen stages. A thread that has done its part of a stage
// waits for the next one; stages that run at the same time (the packing's padding pass beside
// its other passes) each take threads of their own, and more are made when none is waiting. The
// threads live as long as the program.
class TLightmapWorkerPool {
 public:
  // Task.Run(Worker) and then Task.Done() for Worker 0 .. Count - 1, each on a thread of its
  // own; the number of threads that took a part (fewer when no more threads could be made).
  int32_t Start(int32_t Count, TLightmapPoolTask& Task) {
    int32_t Started = 0;
    {
      std::lock_guard<std::mutex> G(FLock);
      // The threads that waited last first: a run of stages keeps to the same few threads.
      for (; Started < Count && !FIdle.empty(); ++Started) {
        TThread* T = FIdle.back();
        FIdle.pop_back();
        Give(*T, Task, Started);
      }
    }
    // No more threads to be had (the system's limit, or no memory for one more): those
    // started take the chunks.
    try {
      for (; Started < Count; ++Started) {
        auto T = std::make_unique<TThread>();
        T->Task = &Task;
        T->Worker = Started;
        {
          // Room for every thread in the idle list, so that a thread going back to it never
          // needs memory: a failure there would end the program.
          std::lock_guard<std::mutex> G(FLock);
          FIdle.reserve(FThreads + 1);
          ++FThreads;
        }
        try {
          std::thread([this, T = T.get()] { Serve(*T); }).detach();
        } catch (...) {
          std::lock_guard<std::mutex> G(FLock);
          --FThreads;
          throw;
        }
        T.release();
      }
    } catch (...) {
    }
    return Started;
  }

 private:
  struct TThread {
    std::mutex Lock;
    std::condition_variable Wake;
    TLightmapPoolTask* Task = nullptr;
    int32_t Worker = 0;
  };
  static void Give(TThread& T, TLightmapPoolTask& Task, int32_t Worker) {
    {
      std::lock_guard<std::mutex> G(T.Lock);
      T.Task = &Task;
      T.Worker = Worker;
    }
    T.Wake.notify_one();
  }
  [[noreturn]] void Serve(TThread& T) {
    for (;;) {
      TLightmapPoolTask* Task;
      int32_t Worker;
      {
        std::unique_lock<std::mutex> G(T.Lock);
        T.Wake.wait(G, [&] { return T.Task != nullptr; });
        Task = std::exchange(T.Task, nullptr);
        Worker = T.Worker;
      }
      Task->Run(Worker);
      // Waiting again before the stage learns that this part is done, so that the stage after
      // it finds this thread.
      {
        std::lock_guard<std::mutex> G(FLock);
        FIdle.push_back(&T);
      }
      Task->Done();
    }
  }

  std::mutex FLock;
  std::vector<TThread*> FIdle;
  size_t FThreads = 0;  // made so far
};

TLightmapWorkerPool& LightmapWorkerPool() {
  // Never destroyed: its threads still wait on it when the program ends.
  static TLightmapWorkerPool* const Pool = new TLightmapWorkerPool;
  return *Pool;
}

}  // namespace

int32_t LightmapThreadCount(int32_t Wanted, size_t Chunks) {
  int32_t n = Wanted > 0 ? Wanted : static_cast<int32_t>(std::thread::hardware_concurrency());
  n = std::max(n, 1);
  return static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(n), std::max<size_t>(Chunks, 1)));
}

bool RunLightmapChunks(size_t Chunks, int32_t Threads, TLightmapChunkWork& Job) {
  struct TStage final : TLightmapPoolTask {
    TStage(size_t C, int32_t n, TLightmapChunkWork& J) : Chunks(C), Running(n), Job(J) {}
    void Run(int32_t w) override {
      try {
        while (!Cancel.load(std::memory_order_relaxed)) {
          const size_t Chunk = Next.fetch_add(1);
          if (Chunk >= Chunks) break;
          Job.Run(Chunk, w);
        }
      } catch (...) {
        // Out of memory, most likely: the others stop and the caller gets the exception.
        Cancel.store(true);
        std::lock_guard<std::mutex> G(Lock);
        if (!Failure) Failure = std::current_exception();
      }
    }
    void Done() override {
      std::lock_guard<std::mutex> G(Lock);
      if (--Running == 0) Finished.notify_all();
    }
    const size_t Chunks;
    std::atomic<bool> Cancel{false};
    std::atomic<size_t> Next{0};
    std::mutex Lock;
    std::condition_variable Finished;
    int32_t Running;
    std::exception_ptr Failure;
    TLightmapChunkWork& Job;
  };
  const int32_t n = std::max(Threads, 1);
  TStage Stage(Chunks, n, Job);
  const int32_t Started = LightmapWorkerPool().Start(n, Stage);
  if (Started < n) {
    // No more threads to be had: those started share the chunks; without any, this thread works.
    {
      std::lock_guard<std::mutex> G(Stage.Lock);
      Stage.Running -= n - Started;
    }
    if (Started == 0) {
      Stage.Running = 1;
      Stage.Run(0);
      Stage.Done();
    }
  }
  // Even a stage that is through before the first look asks once, so a "Cancel" never depends on
  // the timing.
  bool Cancelled = false;
  std::exception_ptr ServeFailure;
  for (;;) {
    bool Served = true;
    try {
      Served = Job.Serve();
    } catch (...) {
      // The workers still use the stage: they stop, and the error is thrown once they have.
      ServeFailure = std::current_exception();
      Served = false;
    }
    if (!Served && !Cancelled) {
      Stage.Cancel.store(true);
      Cancelled = true;
    }
    std::unique_lock<std::mutex> G(Stage.Lock);
    if (Stage.Finished.wait_for(G, kWorkersServeEvery, [&] { return Stage.Running == 0; })) break;
    if (Cancelled) {
      Stage.Finished.wait(G, [&] { return Stage.Running == 0; });
      break;
    }
  }
  if (ServeFailure) std::rethrow_exception(ServeFailure);
  if (Stage.Failure) std::rethrow_exception(Stage.Failure);
  return !Cancelled;
}
