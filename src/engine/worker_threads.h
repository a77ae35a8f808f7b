#pragma once

// Work spread over a few threads for the caller's sake. The caller waits for every thread, and
// what a thread throws (running out of memory above all) is thrown again on the caller once all
// of them have ended: the caller's own handling reports it as it would without threads, and no
// thread is left running on data that the unwinding frees. Every section of the program that
// starts threads and waits for them goes through here.

#include <cstddef>
#include <string>
#include <vector>

// Where a section is in the source: the file, line and function of the call that ran it, for
// TThreadedSectionsForTests. As a default argument it names the caller's call.
struct TSectionPlace {
  TSectionPlace(const char* File = __builtin_FILE(), int Line = __builtin_LINE(),
                const char* Function = __builtin_FUNCTION())
      : File(File), Line(Line), Function(Function) {}
  const char* File;
  int Line;
  const char* Function;
};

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
void RunOnThreadsWith(size_t Count, size_t Threads, const TThreadItems& Items,
                      TSectionPlace Place = {});

// The same with Work(I) doing item I.
template <class F>
void RunOnThreads(size_t Count, size_t Threads, const F& Work, TSectionPlace Place = {}) {
  class TItems final : public TThreadItems {
   public:
    explicit TItems(const F& Fn) : FFn(Fn) {}
    void Run(size_t Item) const override { FFn(Item); }

   private:
    const F& FFn;
  };
  RunOnThreadsWith(Count, Threads, TItems(Work), Place);
}

// How many threads a section spreads its work over at most: one a core, up to 8.
size_t WorkerThreads();

// The size of work (items, lines, bytes) from which a section spreads it over threads, for a
// section that does so from Size on: Size, but smaller under a TThreadedSectionsForTests.
size_t ThreadedWorkSize(size_t Size);

// For the tests and the fuzz harnesses: while one lives, every section takes WorkerThreads()
// = Threads, however many cores the machine has, and spreads work from a Divisor times smaller
// size on (ThreadedWorkSize), so that small inputs run the threaded paths that otherwise only
// large files reach, and their results can be compared with the paths of one thread. Made and
// ended while no section runs; one at a time.
class TThreadedSectionsForTests {
 public:
  TThreadedSectionsForTests(size_t Threads, size_t Divisor);
  ~TThreadedSectionsForTests();
  TThreadedSectionsForTests(const TThreadedSectionsForTests&) = delete;
  TThreadedSectionsForTests& operator=(const TThreadedSectionsForTests&) = delete;

  // The sections ("file:line function" of the call) that ran on more than one thread while this
  // lived, each once, in the order they first did.
  std::vector<std::string> Reached() const;
};

// Sections of their own threads (not RunOnThreads) report a run on Threads threads here.
void NoteThreadedSection(size_t Threads, TSectionPlace Place = {});
