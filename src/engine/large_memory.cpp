#include "engine/large_memory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace {

constexpr std::uintptr_t HugePageBytes = std::uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* p, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + HugePageBytes - 1) & ~(HugePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(HugePageBytes - 1);
  if (last <= first) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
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
