#include "formats/text_slices.h"

#include <algorithm>
#include <condition_variable>
#include <utility>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

TTextBlockWriter::TTextBlockWriter(TTextSink& Sink) : FSink(Sink) {
  // A line or two beyond a block fit without growing.
  FText.reserve(kBlockBytes + 4096);
}

void TTextBlockWriter::Append(std::string_view Text) {
  if (Text.size() < kBlockBytes / 4) {
    FText.append(Text);
    Written();
    return;
  }
  Flush();
  FSink.WriteBlock(Text);
}

void TTextBlockWriter::Flush() {
  if (FText.empty()) return;
  FSink.WriteBlock(FText);
  FText.clear();
}

namespace {

// The slices being made: a ring of texts, each slice in the place of its number modulo the
// ring's size; a place is taken again only after its slice was handed on.
class TTextSliceRing {
 public:
  TTextSliceRing(size_t Count, size_t PerSlice, size_t Slices, size_t Places,
                 const TTextSliceMaker& Maker)
      : FCount(Count),
        FPerSlice(PerSlice),
        FSlices(Slices),
        FMaker(Maker),
        FTexts(Places),
        FReady(Places, 0) {}

  // A worker thread: makes the next free slice until none is left or the work stops.
  void Work() {
    for (;;) {
      size_t slice = 0;
      {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [&] { return FStop || FNext >= FSlices || CanTake(); });
        if (FStop || FNext >= FSlices) return;
        slice = FNext++;
      }
      if (!Make(slice)) return;
    }
  }

  // The calling thread: hands the slices to Out in order as they are finished, and makes the
  // next free one itself while the one to hand on is not ready.
  void HandOn(TTextBlockWriter& Out) {
    for (size_t slice = 0; slice < FSlices; ++slice) {
      const size_t place = slice % FTexts.size();
      for (;;) {
        std::unique_lock lock(FLock);
        if (FStop) return;
        if (FReady[place] != 0) break;
        if (FNext < FSlices && CanTake()) {
          const size_t own = FNext++;
          lock.unlock();
          if (!Make(own)) return;
          continue;
        }
        FChanged.wait(lock);
      }
      Out.Append(FTexts[place]);
      {
        const std::lock_guard lock(FLock);
        FReady[place] = 0;
        ++FHanded;
      }
      FChanged.notify_all();
    }
  }

  void Stop() {
    {
      const std::lock_guard lock(FLock);
      FStop = true;
    }
    FChanged.notify_all();
  }

  std::exception_ptr Error() const { return FError; }

 private:
  // A slice may be taken when its place in the ring was handed on (under the lock).
  bool CanTake() const { return FNext < FHanded + FTexts.size(); }

  // Makes the slice's text in its place; false (and the work stopped) when that failed.
  bool Make(size_t Slice) {
    std::string& text = FTexts[Slice % FTexts.size()];
    text.clear();
    try {
      const size_t begin = Slice * FPerSlice;
      FMaker.AppendSlice(begin, std::min(FCount, begin + FPerSlice), text);
    } catch (...) {
      const std::lock_guard lock(FLock);
      if (!FError) FError = std::current_exception();
      FStop = true;
      FChanged.notify_all();
      return false;
    }
    {
      const std::lock_guard lock(FLock);
      FReady[Slice % FTexts.size()] = 1;
    }
    FChanged.notify_all();
    return true;
  }

  const size_t FCount;
  const size_t FPerSlice;
  const size_t FSlices;
  const TTextSliceMaker& FMaker;
  std::vector<std::string> FTexts;
  std::vector<char> FReady;
  std::mutex FLock;
  std::condition_variable FChanged;
  size_t FNext = 0;
  size_t FHanded = 0;
  bool FStop = false;
  std::exception_ptr FError;
};

// Stops the ring's workers and waits for them, however the hand-on ends.
class TTextSliceWorkers {
 public:
  explicit TTextSliceWorkers(TTextSliceRing& Ring) : FRing(Ring) {}
  TTextSliceWorkers(const TTextSliceWorkers&) = delete;
  TTextSliceWorkers& operator=(const TTextSliceWorkers&) = delete;
  ~TTextSliceWorkers() { Join(); }

  void Start(size_t Count) {
    FThreads.reserve(Count);
    try {
      while (FThreads.size() < Count) FThreads.emplace_back([this] { FRing.Work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: those started do the work.
    }
  }
  size_t Started() const { return FThreads.size(); }
  void Join() {
    FRing.Stop();
    for (std::thread& t : FThreads) t.join();
    FThreads.clear();
  }

 private:
  TTextSliceRing& FRing;
  std::vector<std::thread> FThreads;
};

}  // namespace

void WriteTextSlicesWith(TTextBlockWriter& Out, size_t Count, size_t ItemsPerSlice,
                         const TTextSliceMaker& Maker, TSectionPlace Place) {
  const size_t perSlice = std::max<size_t>(ThreadedWorkSize(ItemsPerSlice), 1);
  const size_t slices = (Count + perSlice - 1) / perSlice;
  // This thread makes slices too, besides handing them on. A list of a few slices is made here:
  // starting threads and waiting for them would cost more than they save.
  constexpr size_t kMinSlicesForThreads = 4;
  const size_t threads = std::min(WorkerThreads(), slices);
  if (threads > 1 && slices >= kMinSlicesForThreads) {
    TTextSliceRing ring(Count, perSlice, slices, 2 * threads, Maker);
    TTextSliceWorkers workers(ring);
    workers.Start(threads - 1);
    NoteThreadedSection(workers.Started() + 1, Place);
    if (workers.Started() > 0) {
      ring.HandOn(Out);
      workers.Join();
      if (ring.Error()) std::rethrow_exception(ring.Error());
      return;
    }
  }
  for (size_t begin = 0; begin < Count; begin += perSlice) {
    Maker.AppendSlice(begin, std::min(Count, begin + perSlice), Out.Text());
    Out.Written();
  }
}
