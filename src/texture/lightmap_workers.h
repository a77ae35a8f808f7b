#pragma once

// The worker threads of a lightmap bake. A long stage (the texel walk, the lighting, the writing
// and the edge fill) is cut into chunks that worker threads take one after the other, while the
// calling thread, the user-interface thread, only keeps the lightmap window served: its progress
// and its "Cancel". Each stage writes its results by chunk, so they do not depend on which thread
// took which chunk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "texture/lightmap_options.h"

// The threads a stage of Chunks chunks runs on: Wanted when positive, else one per core; at
// least one and at most one per chunk.
int32_t LightmapThreadCount(int32_t Wanted, size_t Chunks);

// Runs Body(Chunk, Worker) for every chunk 0 .. Chunks - 1 on Threads worker threads (Worker is
// the thread's number, 0 .. Threads - 1; a chunk runs on one thread only). Meanwhile the calling
// thread calls Serve about every 20 ms, at least once. False once Serve returned false: the
// workers then stop after their current chunk and not every chunk has run. An exception in Body
// stops the others and is thrown again here.
bool RunLightmapChunks(size_t Chunks, int32_t Threads, const std::function<bool()>& Serve,
                       const std::function<void(size_t Chunk, int32_t Worker)>& Body);
// The same, serving the lightmap window: UpdateProgress with Position() when Position is given
// (the window moves its bar at most once a second), and ServeWhileWaiting; false on "Cancel".
bool RunLightmapChunks(size_t Chunks, int32_t Threads, TLightMapCalls& Calls,
                       const std::function<void(size_t Chunk, int32_t Worker)>& Body,
                       const std::function<int32_t()>& Position);

// An allocator whose lists leave the items a resize adds unmade and unwritten, for the big lists
// of a stage whose worker threads then make every item in place (placement new or
// std::uninitialized_copy): fresh memory is first touched, page by page, on the threads that fill
// it rather than all on one thread beforehand. Items given a value (copies, push_back, resize with
// a value) are made as usual. Only for plain items that need no destruction.
template <class T>
struct TUnfilledAllocator : std::allocator<T> {
  using value_type = T;
  TUnfilledAllocator() noexcept = default;
  template <class U>
  TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept {}
  template <class U>
  void construct(U*) noexcept {
    static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
  }
  template <class U, class A, class... B>
  void construct(U* Item, A&& First, B&&... Rest) {
    ::new (static_cast<void*>(Item)) U(std::forward<A>(First), std::forward<B>(Rest)...);
  }
};
