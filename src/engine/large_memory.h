#pragma once

// Memory for large arrays (a file read whole, the lists of a big mesh). The first touch of fresh
// memory costs one page fault per 4 KiB page, and on a virtual machine that is what bounds reading
// a big model (several milliseconds per MiB); large blocks are therefore backed by 2 MiB pages,
// which take one fault each.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// Blocks from this size on are backed by huge pages.
inline constexpr std::size_t LargeBlockBytes = std::size_t{2} << 20;

// The capacity to reserve for count items of itemSize bytes: count itself for a small list; for
// a large one as many items as fill whole huge pages together with the allocator's 16-byte block
// header, so that the block is a mapping of its own on a huge-page boundary (the system places
// such mappings so) and no part of it is left to 4 KiB pages.
std::size_t LargeCapacity(std::size_t count, std::size_t itemSize);

// Asks the system to back the block [p, p + bytes) by huge pages: all of it when it starts just
// behind a 16-byte header on a huge-page boundary (as LargeCapacity arranges), else the whole
// huge pages inside it. Small blocks, and systems that refuse, are left as they are.
void AdviseLargeBlock(void* p, std::size_t bytes);

// Makes the pages inside [p, p + bytes) present, cleared by the system on several threads at
// once, so that a large block about to be written by one thread does not fault page by page.
// Nothing is written; small blocks, and systems without the request, are left to fault as usual.
void PopulateLargeBlock(void* p, std::size_t bytes);

// Reserves room for count items, with huge pages for a large list. Call it before the items are
// written: the items the list holds already are moved into the new room.
template <class T>
void ReserveLarge(std::vector<T>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  const std::size_t capacity = LargeCapacity(count, sizeof(T));
  std::vector<T> grown;
  grown.reserve(capacity);
  AdviseLargeBlock(grown.data(), grown.capacity() * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(list.begin()),
               std::make_move_iterator(list.end()));
  list = std::move(grown);
}

// list becomes a copy of source, in room from ReserveLarge.
template <class T>
void AssignLarge(std::vector<T>& list, const std::vector<T>& source) {
  if (&list == &source) return;
  list.clear();
  ReserveLarge(list, source.size());
  list.insert(list.end(), source.begin(), source.end());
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
