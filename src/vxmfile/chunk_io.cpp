/*
 * Writes and reads the 12-byte chunk headers and keeps payload sizes honest on both sides. When
 * writing, BeginChunk appends a header with size -1 and EndChunk later patches in the number of
 * bytes written since, so nested chunks must be ended from the inside out. When reading,
 * ReadChunkHeader takes the header, then ChunkBody or SkipChunk checks its size against the parent
 * and moves past the payload.
 */
#include "vxmfile/chunk_io.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/message_text.h"

std::string TChunkHeader::TagText() const {
  return PrintableBytes(std::string_view(Tag.data(), Tag.size()));
}

// Only the fourth character counts: "MSH1" gives 1, "MSHA" gives -1.
int32_t TChunkHeader::TagVersion() const {
  const char c = Tag[3];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

TChunkHeader MakeChunkHeader(std::string_view tag, int32_t size, int32_t count) {
  if (tag.size() != 4) {
    throw std::invalid_argument("Chunk tag \"" + std::string(tag) + "\" is not 4 characters");
  }
  TChunkHeader h;
  std::memcpy(h.Tag.data(), tag.data(), 4);
  h.Size = size;
  h.Count = count;
  return h;
}

namespace {

// Fixes the layout that EndChunk's patches rely on: tag at offset 0, size at 4, count at 8.
std::array<uint8_t, ChunkHeaderSize> HeaderBytes(const TChunkHeader& h) {
  std::array<uint8_t, ChunkHeaderSize> b{};
  std::memcpy(b.data(), h.Tag.data(), 4);
  std::memcpy(b.data() + 4, &h.Size, 4);
  std::memcpy(b.data() + 8, &h.Count, 4);
  return b;
}

}  // namespace

void WriteChunkHeader(const TChunkHeader& header, int64_t position, TBinaryWriter& writer) {
  const auto bytes = HeaderBytes(header);
  if (position == writer.Size()) {
    writer.WriteBuffer(bytes.data(), ChunkHeaderSize);
  } else {
    writer.PatchBytes(position, bytes.data(), ChunkHeaderSize);
  }
}

void WriteChunkHeader(TBinaryWriter& writer, std::string_view tag, int32_t size, int32_t count) {
  WriteChunkHeader(MakeChunkHeader(tag, size, count), writer.Size(), writer);
}

// The header is appended at writer.Size(), so the returned start is right only while the writer's
// position is at its end.
int64_t BeginChunk(TBinaryWriter& writer, std::string_view tag, int32_t count) {
  const int64_t start = writer.Position();
  WriteChunkHeader(writer, tag, -1, count);
  return start;
}

namespace {

// Counts everything after the header up to the writer's end, sub-chunk headers included: start 100
// and a writer size of 172 give 172 - 100 - 12 = 60.
int32_t PayloadSize(const TBinaryWriter& writer, int64_t start) {
  if (start < 0 || start + ChunkHeaderSize > writer.Size()) {
    throw EStreamError("No chunk header at position " + std::to_string(start));
  }
  const int64_t size = writer.Size() - start - ChunkHeaderSize;
  if (size > std::numeric_limits<int32_t>::max()) {
    throw EStreamError("Chunk of " + std::to_string(size) + " bytes is too large to be saved");
  }
  return static_cast<int32_t>(size);
}

}  // namespace

// If PayloadSize throws, nothing is patched and the size stays -1, which CheckChunkSize refuses on
// reading.
void EndChunk(TBinaryWriter& writer, int64_t start) {
  writer.Patch32(start + 4, PayloadSize(writer, start));
}

void EndChunk(TBinaryWriter& writer, int64_t start, int32_t count) {
  writer.Patch32(start + 4, PayloadSize(writer, start));
  writer.Patch32(start + 8, count);
}

TChunkHeader ReadChunkHeader(TBinaryReader& reader) {
  // Checked before the first read, so a truncated header leaves the reader where it was.
  if (reader.Remaining() < ChunkHeaderSize) {
    throw EReadError(
        "Truncated chunk header (" + std::to_string(reader.Remaining()) + " bytes left)",
        reader.AbsolutePosition());
  }
  TChunkHeader h;
  reader.ReadBuffer(h.Tag.data(), 4);
  h.Size = reader.ReadInt32();
  h.Count = reader.ReadInt32();
  return h;
}

namespace {

void CheckChunkSize(TBinaryReader& parent, const TChunkHeader& header) {
  if (header.Size >= 0 && header.Size <= parent.Remaining()) return;
  // Position and remaining bytes are taken before the Seek, which would change both; the header
  // was just read, so it began 12 bytes back.
  const int64_t at = parent.AbsolutePosition() - ChunkHeaderSize;
  const int64_t left = parent.Remaining();
  parent.Seek(parent.Size());
  if (header.Size < 0) {
    throw EReadError(
        "Chunk " + header.TagText() + " has a negative size (" + std::to_string(header.Size) + ")",
        at);
  }
  throw EReadError("Chunk " + header.TagText() + " of " + std::to_string(header.Size) +
                       " bytes runs past the end of its parent (" + std::to_string(left) +
                       " bytes left)",
                   at);
}

}  // namespace

TBinaryReader ChunkBody(TBinaryReader& parent, const TChunkHeader& header) {
  CheckChunkSize(parent, header);
  return parent.SubReader(header.Size);
}

void SkipChunk(TBinaryReader& parent, const TChunkHeader& header) {
  CheckChunkSize(parent, header);
  parent.Skip(header.Size);
}

TChunk NextChunk(TBinaryReader& parent) {
  TChunk chunk;
  chunk.Header = ReadChunkHeader(parent);
  // Must follow the header read, since ChunkBody takes the payload from the parent's current
  // position. A size of 0 passes the check and gives an empty body.
  chunk.Body = ChunkBody(parent, chunk.Header);
  return chunk;
}

void AddChunkMessage(TChunkMessages* messages, std::string_view tag, std::string_view text) {
  if (messages == nullptr) return;
  std::string m(tag);
  m += ". ";
  m += text;
  messages->push_back(std::move(m));
}
