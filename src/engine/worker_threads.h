#pragma once

// Work spread over a few threads for the caller's sake. The caller waits for every thread, and
// what a thread throws (running out of memory above all) is thrown again on the caller once all
// of them have ended: the caller's own handling reports it as it would without threads, and no
// thread is left running on data that the unwinding frees. Every section of the program that
// starts threads and waits for them goes through here.

#include <cstddef>

// The items of RunOnThreads: Run(Item) does one of them.
class TThreadItems {
 public:
  virtual void Run(size_t Item) const = 0;

 protected:
  ~TThreadItems() = default;
};

// Runs Items.Run(I) for each I in [0, Count) on up to Threads threads, this one included; each
// thread takes the lowest item not taken yet, and the call returns when every item has run and
// every thread has ended. When threads cannot be started, those running take their items (this
// thread all of them, if need be). Once an item throws, no further item is taken; when all
// threads have ended, the exception of the lowest item that threw is thrown here.
void RunOnThreadsWith(size_t Count, size_t Threads, const TThreadItems& Items);

// The same with Work(I) doing item I.
template <class F>
void RunOnThreads(size_t Count, size_t Threads, const F& Work) {
  class TItems final : public TThreadItems {
   public:
    explicit TItems(const F& Fn) : FFn(Fn) {}
    void Run(size_t Item) const override { FFn(Item); }

   private:
    const F& FFn;
  };
  RunOnThreadsWith(Count, Threads, TItems(Work));
}
