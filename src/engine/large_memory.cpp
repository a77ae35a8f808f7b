#include "engine/large_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/worker_threads.h"

namespace {

constexpr std::uintptr_t HugePageBytes = std::uintptr_t{2} << 20;
// The allocator's header in front of a block it maps on its own.
constexpr std::uintptr_t BlockHeaderBytes = 16;

#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;
#endif
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

}  // namespace

std::size_t LargeCapacity(std::size_t count, std::size_t itemSize) {
  if (itemSize == 0 || count > SIZE_MAX / itemSize) return count;
  const std::size_t bytes = count * itemSize;
  if (bytes < LargeBlockBytes) return count;
  // Header and block fill whole huge pages; 16 bytes are kept free for the allocator's rounding.
  const std::size_t pages = (bytes + 2 * BlockHeaderBytes + HugePageBytes - 1) / HugePageBytes;
  return std::max(count, (pages * HugePageBytes - 2 * BlockHeaderBytes) / itemSize);
}

void AdviseLargeBlock(void* p, std::size_t bytes) {
  if (bytes + BlockHeaderBytes < LargeBlockBytes) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  if (begin % HugePageBytes == BlockHeaderBytes) {
    // The block and its header start a huge page and (as LargeCapacity sizes it) end less than a
    // 4 KiB page before one: all of it can be backed by huge pages. The allocator has written
    // the header already, which left the first huge page to 4 KiB pages; collapsing it now (a
    // copy of one page) spares hundreds of faults.
    const std::uintptr_t first = begin - BlockHeaderBytes;
    std::uintptr_t end = begin + bytes;
    const std::uintptr_t rest = (HugePageBytes - end % HugePageBytes) % HugePageBytes;
    end = rest < 4096 ? end + rest : end - (HugePageBytes - rest);
    if (end <= first) return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(first), HugePageBytes, MADV_COLLAPSE);
    return;
  }
  const std::uintptr_t first = (begin + HugePageBytes - 1) & ~(HugePageBytes - 1);
  const std::uintptr_t end = (begin + bytes) & ~(HugePageBytes - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void PopulateLargeBlock(void* p, std::size_t bytes) {
  if (bytes < LargeBlockBytes) return;
  // Whole 4 KiB pages inside the block, cut into slices of whole huge pages.
  constexpr std::uintptr_t page = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
  if (end <= begin) return;
  const std::size_t threads = std::max<std::size_t>(
      std::min<std::size_t>(WorkerThreads(), (end - begin) / HugePageBytes), 1);
  const std::uintptr_t slice = ((end - begin) / threads + HugePageBytes - 1) & ~(HugePageBytes - 1);
  const auto populate = [&](std::size_t i) {
    const std::uintptr_t first = std::min<std::uintptr_t>(end, begin + i * slice);
    const std::uintptr_t last =
        i + 1 == threads ? end : std::min<std::uintptr_t>(end, first + slice);
    // A refusal (an older system) leaves the pages to fault when written.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  };
  RunOnThreads(threads, threads, populate);
}

TLargeBuffer::TLargeBuffer(std::size_t size) : FSize(size) {
  if (size == 0) return;
  if (size < LargeBlockBytes) {
    FData = static_cast<uint8_t*>(::operator new(size));
    return;
  }
  // One huge page more than needed, so that the block can start on a huge-page boundary.
  const std::size_t rounded = (size + HugePageBytes - 1) & ~(HugePageBytes - 1);
  FMapSize = rounded + HugePageBytes;
  FMap = mmap(nullptr, FMapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (FMap == MAP_FAILED) {
    FMap = nullptr;
    FSize = 0;
    throw std::bad_alloc();
  }
  const auto aligned =
      (reinterpret_cast<std::uintptr_t>(FMap) + HugePageBytes - 1) & ~(HugePageBytes - 1);
  FData = reinterpret_cast<uint8_t*>(aligned);
  madvise(FData, rounded, MADV_HUGEPAGE);
}

TLargeBuffer::TLargeBuffer(TLargeBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FMap(std::exchange(other.FMap, nullptr)),
      FMapSize(std::exchange(other.FMapSize, 0)) {}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
    FMap = std::exchange(other.FMap, nullptr);
    FMapSize = std::exchange(other.FMapSize, 0);
  }
  return *this;
}

TLargeBuffer::~TLargeBuffer() {
  Release();
}

void TLargeBuffer::Shrink(std::size_t size) {
  if (size < FSize) FSize = size;
}

void TLargeBuffer::Release() {
  if (FMap) {
    munmap(FMap, FMapSize);
  } else if (FData) {
    ::operator delete(FData);
  }
  FData = nullptr;
  FSize = 0;
  FMap = nullptr;
  FMapSize = 0;
}
