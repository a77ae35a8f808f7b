#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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
