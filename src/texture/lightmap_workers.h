#pragma once

// The worker threads of a lightmap bake. A long stage (the texel walk, the lighting, the writing
// and the edge fill) is cut into chunks that worker threads take one after the other, while the
// calling thread, the user-interface thread, only keeps the lightmap window served: its progress
// and its "Cancel". Each stage writes its results by chunk, so they do not depend on which thread
// took which chunk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "texture/lightmap_options.h"
#include "texture/lightmap_unfilled_allocator.h"

// The threads a stage of Chunks chunks runs on: Wanted when positive, else one per core; at
// least one and at most one per chunk.
int32_t LightmapThreadCount(int32_t Wanted, size_t Chunks);

// What a stage's worker threads run, chunk by chunk, and how the calling thread keeps the window
// served meanwhile.
class TLightmapChunkWork {
 public:
  virtual void Run(size_t Chunk, int32_t Worker) = 0;
  // False stops the stage ("Cancel").
  virtual bool Serve() = 0;

 protected:
  ~TLightmapChunkWork() = default;
};

// Runs Work.Run(Chunk, Worker) for every chunk 0 .. Chunks - 1 on Threads worker threads (Worker
// is the thread's number, 0 .. Threads - 1; a chunk runs on one thread only). The threads are
// kept from stage to stage and only made when none is waiting. Meanwhile the
// calling thread calls Work.Serve about every 20 ms, at least once. False once Serve returned
// false: the workers then stop after their current chunk and not every chunk has run. An
// exception in Run stops the others and is thrown again here.
bool RunLightmapChunks(size_t Chunks, int32_t Threads, TLightmapChunkWork& Work);

// The same with Serve() and Body(Chunk, Worker) as callables.
template <class TServe, class TBody>
bool RunLightmapChunks(size_t Chunks, int32_t Threads, TServe&& Serve, TBody&& Body) {
  struct TWork final : TLightmapChunkWork {
    TWork(TServe& S, TBody& B) : FServe(S), FBody(B) {}
    void Run(size_t Chunk, int32_t Worker) override { FBody(Chunk, Worker); }
    bool Serve() override { return FServe(); }
    TServe& FServe;
    TBody& FBody;
  } Work(Serve, Body);
  return RunLightmapChunks(Chunks, Threads, static_cast<TLightmapChunkWork&>(Work));
}

// How often, in ms, the lightmap window's bar moves at most while workers run.
inline constexpr int32_t kLightmapWorkersProgressMs = 1000;

// The same, serving the lightmap window: UpdateProgress with Position() unless Position is
// nullptr (the window moves its bar at most once a second), and ServeWhileWaiting; false on
// "Cancel".
template <class TBody, class TPosition>
bool RunLightmapChunks(size_t Chunks, int32_t Threads, TLightMapCalls& Calls, TBody&& Body,
                       TPosition&& Position) {
  const auto Serve = [&] {
    if constexpr (!std::is_null_pointer_v<std::decay_t<TPosition>>) {
      if (!Calls.UpdateProgress(kLightmapWorkersProgressMs, Position())) return false;
    }
    return Calls.ServeWhileWaiting();
  };
  return RunLightmapChunks(Chunks, Threads, Serve, Body);
}
