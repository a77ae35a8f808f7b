#pragma once

// Memory for large arrays (a file read whole, the lists of a big mesh). The first touch of fresh
// memory costs one page fault per 4 KiB page, and on a virtual machine that is what bounds reading
// a big model; blocks of a few MiB and more are therefore asked to be backed by 2 MiB pages,
// which take one fault each.

#include <cstddef>
#include <cstdint>
#include <vector>

// Blocks from this size on are worth backing by huge pages.
inline constexpr std::size_t LargeBlockBytes = std::size_t{4} << 20;

// Asks the system to back the whole 2 MiB pages inside [p, p + bytes) by huge pages; smaller
// ranges, and systems that refuse, are left as they are.
void AdviseHugePages(void* p, std::size_t bytes);

// Reserves room for count items, with huge pages for a large list. Call it before the items are
// written: pages touched already stay as they are.
template <class T>
void ReserveLarge(std::vector<T>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  list.reserve(count);
  AdviseHugePages(list.data() + list.size(), (count - list.size()) * sizeof(T));
}

// An uninitialised block of bytes; a large one is 2 MiB aligned and backed by huge pages.
// Move-only.
class TLargeBuffer {
 public:
  TLargeBuffer() = default;
  explicit TLargeBuffer(std::size_t size);
  TLargeBuffer(TLargeBuffer&& other) noexcept;
  TLargeBuffer& operator=(TLargeBuffer&& other) noexcept;
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;
  ~TLargeBuffer();

  uint8_t* data() { return FData; }
  const uint8_t* data() const { return FData; }
  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  // Makes the block shorter (size at most the current size); the memory stays.
  void Shrink(std::size_t size);

 private:
  void Release();

  uint8_t* FData = nullptr;
  std::size_t FSize = 0;
  // The mapping behind a large block (nullptr: FData came from operator new).
  void* FMap = nullptr;
  std::size_t FMapSize = 0;
};
