#pragma once

// Chunks of the native model file and of "light.dat": a 12-byte header (four-character tag
// whose last character is usually a version digit, signed 32-bit payload size, signed 32-bit
// third field holding an item count or a version), then the payload, sub-chunks included.
//
// Writers put the header down with a size placeholder, write the body and patch the header.
// Every reader of these files goes through NextChunk / ChunkBody: the payload size is checked
// against the parent before anything is read, the body is a bounded sub-reader, and the
// parent stands at the chunk's end at once, so a chunk that fails inside cannot desynchronise
// the chunks after it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/binary_stream.h"

inline constexpr int64_t ChunkHeaderSize = 12;

// A rule of the engine-side loader broken by the file: the load ends with the message. Readers
// that serve both the editor's codec and that loader throw it only in their strict form.
// InnerText keeps the failure that the loader's final assertion replaced, for the log.
class EAssertionFailed : public EStreamError {
 public:
  explicit EAssertionFailed(const std::string& message, std::string innerText = {})
      : EStreamError(message), FInnerText(std::move(innerText)) {}
  const std::string& InnerText() const { return FInnerText; }

 private:
  std::string FInnerText;
};

struct TChunkHeader {
  std::array<char, 4> Tag{};
  // Bytes after the header that belong to the chunk; -1 while a writer has not patched it.
  int32_t Size = -1;
  // Item count or version, by tag.
  int32_t Count = 0;

  bool HasTag(std::string_view tag) const {
    return tag.size() == 4 && std::string_view(Tag.data(), 4) == tag;
  }
  // The tag as text for messages, other bytes than printable ASCII escaped ("\\x00SL1").
  std::string TagText() const;
  // The last character of the tag as a digit 0..9, or -1 when it is no digit.
  int32_t TagVersion() const;
};

// A header with the tag (exactly four characters, else std::invalid_argument).
TChunkHeader MakeChunkHeader(std::string_view tag, int32_t size, int32_t count);

// ---- Writing ----

// Writes the 12 header bytes at position (inside what was written, or at its end, which
// appends); the writer goes on where it was.
void WriteChunkHeader(const TChunkHeader& header, int64_t position, TBinaryWriter& writer);
// Appends a header whose size is known before the body is written (INF1, LIG1).
void WriteChunkHeader(TBinaryWriter& writer, std::string_view tag, int32_t size, int32_t count);

// Appends a header with the size placeholder -1 and the third field; returns the chunk's start
// for EndChunk. Pass -1 as count when it is known only after the body.
int64_t BeginChunk(TBinaryWriter& writer, std::string_view tag, int32_t count = -1);
// Patches the size of the chunk begun at start (the bytes written since its header) and keeps
// its third field, or sets it to count. Throws EStreamError when the payload exceeds 32 bits.
void EndChunk(TBinaryWriter& writer, int64_t start);
void EndChunk(TBinaryWriter& writer, int64_t start, int32_t count);

// BeginChunk, body(writer), EndChunk. A body that returns an integer sets the third field.
template <class F>
void WriteChunk(TBinaryWriter& writer, std::string_view tag, int32_t count, F&& body) {
  const int64_t start = BeginChunk(writer, tag, count);
  if constexpr (std::is_void_v<std::invoke_result_t<F, TBinaryWriter&>>) {
    body(writer);
    EndChunk(writer, start);
  } else {
    const auto n = body(writer);
    EndChunk(writer, start, static_cast<int32_t>(n));
  }
}

// ---- Reading ----

// Reads 12 header bytes; throws EReadError when fewer are left. The size is not checked here.
TChunkHeader ReadChunkHeader(TBinaryReader& reader);

// The payload of the chunk whose header was just read, as a reader bounded by it; the parent
// moves to the chunk's end at once. A negative size or one past the parent's end throws
// EReadError naming the tag, before anything is read; the parent then moves to its own end,
// since nothing after such a header can be found reliably.
TBinaryReader ChunkBody(TBinaryReader& parent, const TChunkHeader& header);

// Moves the parent past the payload of the chunk whose header was just read (same checks).
void SkipChunk(TBinaryReader& parent, const TChunkHeader& header);

struct TChunk {
  TChunkHeader Header;
  TBinaryReader Body;
};
// ReadChunkHeader and ChunkBody in one.
TChunk NextChunk(TBinaryReader& parent);

// ---- Messages ----

// Warnings of chunk readers and writers that went on after skipping or mending something (an
// unknown version, a missing value); the caller shows them, beeps for them or keeps them.
// Each starts with the tag of the chunk concerned: "MSH1. ".
using TChunkMessages = std::vector<std::string>;
void AddChunkMessage(TChunkMessages* messages, std::string_view tag, std::string_view text);

// Runs read(body) over the chunk's bounded body. An EStreamError inside (a short read, a bad
// count or index) is caught and noted as a message with the chunk's tag; the parent already
// stands at the chunk's end, so reading goes on with the next chunk. Returns whether read
// completed (and, when read returns bool, its result).
template <class F>
bool TryReadChunkBody(TBinaryReader& parent, const TChunkHeader& header, F&& read,
                      TChunkMessages* messages) {
  try {
    TBinaryReader body = ChunkBody(parent, header);
    if constexpr (std::is_void_v<std::invoke_result_t<F, TBinaryReader&>>) {
      read(body);
      return true;
    } else {
      return static_cast<bool>(read(body));
    }
  } catch (const EStreamError& e) {
    AddChunkMessage(messages, header.TagText(), e.what());
    return false;
  }
}
