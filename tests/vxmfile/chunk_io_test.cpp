/*
 * Fixes the byte layout of chunks and the way readers move over them. A chunk is a four-character
 * tag, a little-endian 32-bit size, a 32-bit count and a body of that size. Writers patch the
 * size, and sometimes the count, once the body is written; readers give each chunk a body of its
 * own while the parent moves on to the chunk's end. The later tests use that separation to show
 * that a damaged chunk does not disturb the one after it.
 */
#include "vxmfile/chunk_io.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Narrows each value to a byte, which lets characters and numbers mix in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Builds the 12 header bytes without the chunk writer, so a test can declare a size that does not
// match the body.
void AppendHeader(std::vector<uint8_t>& out, const char* tag, int32_t size, int32_t count) {
  out.insert(out.end(), tag, tag + 4);
  for (int32_t v : {size, count}) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
}

TEST(ChunkIo, HeaderGoldenBytesAndPatching) {
  TBinaryWriter w;
  w.WriteChars("sig");
  // The three bytes before the chunk make its start 3, so the size must be measured from the end
  // of this header: 17 - 3 - 12 = 2.
  const int64_t start = BeginChunk(w, "MSL1", 7);
  w.WriteByte(0xAB);
  w.WriteByte(0xCD);
  EndChunk(w, start);
  EXPECT_EQ(w.Data(),
            Bytes({'s', 'i', 'g', 'M', 'S', 'L', '1', 2, 0, 0, 0, 7, 0, 0, 0, 0xAB, 0xCD}));

  // A count learnt after the body replaces the placeholder -1.
  TBinaryWriter w2;
  const int64_t s2 = BeginChunk(w2, "MAT1");
  EXPECT_EQ(w2.Data(), Bytes({'M', 'A', 'T', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EndChunk(w2, s2, 3);
  EXPECT_EQ(w2.Data(), Bytes({'M', 'A', 'T', '1', 0, 0, 0, 0, 3, 0, 0, 0}));

  // Rewriting a header in place leaves the writer at its end.
  WriteChunkHeader(MakeChunkHeader("TXTR", 0x01020304, -2), 0, w2);
  EXPECT_EQ(w2.Position(), 12);
  EXPECT_EQ(w2.Data(), Bytes({'T', 'X', 'T', 'R', 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));

  // A tag needs exactly four characters; three are refused.
  EXPECT_THROW(MakeChunkHeader("MSH", 0, 0), std::invalid_argument);
}

TEST(ChunkIo, NestedSizesAndPositionAfterPatch) {
  TBinaryWriter w;
  WriteChunk(w, "LIST", 2, [](TBinaryWriter& b) {
    WriteChunk(b, "AAA1", 1, [](TBinaryWriter& c) { c.WriteChars("12345"); });
    WriteChunk(b, "BBB1", 1, [](TBinaryWriter& c) {
      c.WriteChars("1234567");
      return 9;  // a body that returns the count
    });
  });
  const int64_t endOfList = w.Position();
  WriteChunk(w, "NXT1", 0, [](TBinaryWriter&) {});

  TBinaryReader r(w.Data());
  TChunk list = NextChunk(r);
  EXPECT_TRUE(list.Header.HasTag("LIST"));
  // The parent's size counts its children's headers too: 12 + 5 + 12 + 7 = 36.
  EXPECT_EQ(list.Header.Size, 12 + 5 + 12 + 7);
  EXPECT_EQ(r.Position(), endOfList);  // the parent is at the list's end at once
  TChunk a = NextChunk(list.Body);
  TChunk b = NextChunk(list.Body);
  EXPECT_EQ(a.Body.Size(), 5);
  // The count returned by the body, 9, replaces the 1 passed to WriteChunk.
  EXPECT_EQ(b.Header.Count, 9);
  EXPECT_EQ(b.Header.TagVersion(), 1);
  EXPECT_TRUE(list.Body.Eof());
  TChunk next = NextChunk(r);
  EXPECT_TRUE(next.Header.HasTag("NXT1"));
  EXPECT_EQ(next.Header.Size, 0);
  EXPECT_TRUE(r.Eof());
}

TEST(ChunkIo, UnknownTagsAreSkippedBySize) {
  std::vector<uint8_t> data;
  AppendHeader(data, "MSL2", 3, 0);
  data.insert(data.end(), {1, 2, 3});
  AppendHeader(data, "INF1", 2, 1);
  data.insert(data.end(), {'h', 'i'});
  TBinaryReader r(data);
  std::string info;
  while (!r.Eof()) {
    TChunkHeader h = ReadChunkHeader(r);
    if (h.HasTag("INF1")) {
      // Reading the body through ChunkBody also has to move r past the chunk, or the loop would
      // take "hi" for the next header.
      info = ChunkBody(r, h).ReadChars(h.Size);
    } else {
      SkipChunk(r, h);
    }
  }
  EXPECT_EQ(info, "hi");
}

struct TBadChunkCase {
  const char* Name;
  std::vector<uint8_t> Data;
};

TEST(ChunkIo, BadHeadersAreRefusedAndLeaveTheParentAtItsEnd) {
  std::vector<TBadChunkCase> cases;
  {
    // Six bytes, so the header breaks off inside the size field.
    TBadChunkCase c{"truncated header", {'M', 'S', 'L', '1', 4, 0}};
    cases.push_back(c);
  }
  {
    TBadChunkCase c{"negative size", {}};
    AppendHeader(c.Data, "MSL1", -5, 0);
    c.Data.insert(c.Data.end(), 20, 0);
    cases.push_back(c);
  }
  {
    TBadChunkCase c{"size past the end", {}};
    AppendHeader(c.Data, "MSL1", 1000, 0);
    c.Data.insert(c.Data.end(), 20, 0);
    cases.push_back(c);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBinaryReader r(c.Data);
    EXPECT_THROW(NextChunk(r), EReadError);
    // Only where a full 12-byte header was present can the reader have moved on to the end; the
    // truncated header is left out of this check.
    if (c.Data.size() >= 12) {
      EXPECT_TRUE(r.Eof());
    }
  }

  // A sub-chunk may not run past its parent chunk, even when the file goes on.
  std::vector<uint8_t> data;
  // The list has room for one header and 4 bytes, yet its sub-chunk claims 30. The file holds 46
  // more bytes after that header, so a check against the file's length alone would accept it.
  AppendHeader(data, "MSL1", 12 + 4, 1);
  AppendHeader(data, "MSH1", 30, 0);
  data.insert(data.end(), 4, 0);
  AppendHeader(data, "NXT1", 0, 0);
  data.insert(data.end(), 30, 0);
  TBinaryReader r(data);
  TChunk list = NextChunk(r);
  try {
    NextChunk(list.Body);
    FAIL() << "sub-chunk past its parent was accepted";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("MSH1"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(NextChunk(r).Header.HasTag("NXT1"));
}

TEST(ChunkIo, FailingReaderInsideAChunkDoesNotDesynchroniseTheNext) {
  TBinaryWriter w;
  WriteChunk(w, "BAD1", 0, [](TBinaryWriter& b) { b.WriteInt32(1000); });  // a count past the end
  WriteChunk(w, "GOOD", 0, [](TBinaryWriter& b) { b.WriteInt32(42); });
  TBinaryReader r(w.Data());
  TChunkMessages messages;
  std::vector<int32_t> got;
  while (!r.Eof()) {
    TChunkHeader h = ReadChunkHeader(r);
    const bool ok = TryReadChunkBody(
        r, h,
        [&](TBinaryReader& body) {
          const int32_t n = body.ReadInt32();
          if (h.HasTag("BAD1")) {
            // Asks for 1000 integers from a body that ends after the count, so the read throws
            // inside the callback and TryReadChunkBody turns that into false and a message.
            body.ReadArray<int32_t>(n);
          } else {
            got.push_back(n);
          }
        },
        &messages);
    EXPECT_EQ(ok, h.HasTag("GOOD"));
  }
  EXPECT_EQ(got, std::vector<int32_t>{42});
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 tests for a prefix: the message must start with the failing chunk's tag.
  EXPECT_EQ(messages[0].rfind("BAD1. ", 0), 0u) << messages[0];
}

}  // namespace
