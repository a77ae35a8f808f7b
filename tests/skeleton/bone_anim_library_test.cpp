/*
 * Checks a library of bone animations as a binary file, as a source for resampling and as a store
 * used from the skeleton view. The file tests build entries with Entry, turn them into bytes with
 * Bytes, and read whole, cut or damaged data back, comparing with SameEntry or, where float bits
 * matter, SameBits. The BoneAnimLibrary tests drive the view instead: replies queued in
 * host.Answers before a call stand for the user's choices, and the entries, document frames and
 * undo steps are examined afterwards. The file is read at the first use of the fund and written by
 * WriteBack.
 */
#include "skeleton/bone_anim_library.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "../test_paths.h"
#include "engine/binary_stream.h"
#include "weights_fixture.h"

namespace {

// Makes each frame recognisable: position X is base plus the frame, Y the track index, and
// rotation Z a hundredth of the frame. Entry("b", 2, 3, 5) has position (7, 1, 0) and rotation Z
// 0.02 at track 1, frame 2. Zero tracks gives an entry without tracks, while zero frames gives
// tracks that exist but hold nothing.
TBoneSkelAnim Entry(const std::string& model, int tracks, int frames, float base) {
  TBoneSkelAnim e;
  e.ModelName = model;
  e.AnimName = "walk";
  e.BoneName = "hip";
  e.Info = "i" + model;
  for (int t = 0; t < tracks; ++t) {
    TFramesSkelPos track;
    for (int f = 0; f < frames; ++f)
      track.Items.push_back({{base + static_cast<float>(f), static_cast<float>(t), 0},
                             {0, 0, 0.01f * static_cast<float>(f)}});
    e.Tracks.push_back(track);
  }
  return e;
}

// The fund is not const because saving can change it: tracks of unequal length are brought to one
// length in place. No host is passed, so the test that counts messages calls SaveBoneAnimFund
// itself.
std::vector<uint8_t> Bytes(TBoneSkelAnims& fund) {
  TBinaryWriter w;
  SaveBoneAnimFund(w, fund, nullptr);
  return w.Take();
}

// Sizes are compared before the items, so indexing b with the counts of a stays in range.
bool SameEntry(const TBoneSkelAnim& a, const TBoneSkelAnim& b) {
  if (a.ModelName != b.ModelName || a.AnimName != b.AnimName || a.BoneName != b.BoneName ||
      a.Info != b.Info || a.Tracks.size() != b.Tracks.size())
    return false;
  for (size_t t = 0; t < a.Tracks.size(); ++t) {
    if (a.Tracks[t].Items.size() != b.Tracks[t].Items.size()) return false;
    for (size_t f = 0; f < a.Tracks[t].Items.size(); ++f)
      if (a.Tracks[t].Items[f].Position != b.Tracks[t].Items[f].Position ||
          a.Tracks[t].Items[f].Rotation != b.Tracks[t].Items[f].Rotation)
        return false;
  }
  return true;
}

// Pins the layout without using the reader: signature, entry count, then the entry's four text
// lengths, track count and frame count, its texts run together without terminators, and its floats
// track by track, position before rotation. A writer and reader changed together could still pass
// a round trip, but not this.
TEST(BoneAnimFile, GoldenBytes) {
  TBoneSkelAnims fund;
  TBoneSkelAnim e;
  e.ModelName = "m";
  e.AnimName = "a";
  e.Info = "xy";
  e.Tracks = {{{{{1, 2, 3}, {4, 5, 6}}}}, {{{{-1, 0, 0.5f}, {0, 0, 0}}}}};
  fund.Items = {e};
  std::vector<uint8_t> expected;
  // Low byte first, whatever the machine's own byte order: 258 becomes 2, 1, 0, 0.
  const auto i32 = [&](int32_t v) {
    for (int k = 0; k < 4; ++k)
      expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  };
  // Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000 and goes out as 00
  // 00 80 3F.
  const auto f32 = [&](float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    i32(static_cast<int32_t>(u));
  };
  for (const char c : std::string("Vexmo3DBoneAnim1")) expected.push_back(static_cast<uint8_t>(c));
  // One entry, text lengths 1, 1, 0 and 2 (the bone name is unset), two tracks, one frame. The
  // frame count is stored once per entry, so the tracks of an entry need equal lengths in the
  // file.
  for (const int32_t v : {1, 1, 1, 0, 2, 2, 1}) i32(v);
  for (const char c : std::string("maxy")) expected.push_back(static_cast<uint8_t>(c));
  for (const float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, -1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f})
    f32(v);
  EXPECT_EQ(Bytes(fund), expected);
}

TEST(BoneAnimFile, RoundTripLowerCaseSignatureAndWrongSignature) {
  TBoneSkelAnims fund;
  fund.Items = {Entry("robot.vxm", 3, 12, 0), Entry("", 0, 0, 0), Entry("b", 2, 1, 5)};
  std::vector<uint8_t> bytes = Bytes(fund);
  // Lowers the 16 signature bytes and nothing after them, since the names that follow are compared
  // exactly.
  for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(std::tolower(bytes[i]));
  TBoneSkelAnims read;
  TBinaryReader r(bytes);
  ASSERT_TRUE(LoadBoneAnimFund(r, read));
  ASSERT_EQ(read.Items.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SameEntry(read.Items[i], fund.Items[i])) << i;
  // The numbers are the frame count and the track count less one: 12 frames and 3 tracks give [12:
  // 2].
  EXPECT_EQ(BoneAnimRowCaption(read.Items[0]), "robot.vxm [12: 2]");

  bytes[0] = 'X';
  TBinaryReader bad(bytes);
  EXPECT_FALSE(LoadBoneAnimFund(bad, read));
  // A wrong signature leaves the entries of the earlier load in place instead of clearing them.
  EXPECT_EQ(read.Items.size(), 3u);
}

TEST(BoneAnimFile, CutFilesKeepTheWholeEntriesBeforeTheCut) {
  TBoneSkelAnims fund;
  fund.Items = {Entry("a", 2, 3, 0), Entry("bb", 3, 2, 1), Entry("ccc", 2, 4, 2)};
  const std::vector<uint8_t> bytes = Bytes(fund);
  // Tries every length short of the full file, so a cut falls inside each field. The old entry
  // shows when the list is emptied: it survives below 16 bytes, but once the signature has been
  // read it must be gone, or the comparison with fund.Items[0] would meet it.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TBoneSkelAnims read;
    read.Items = {Entry("old", 2, 1, 9)};
    TBinaryReader r(bytes.data(), static_cast<int64_t>(n));
    ASSERT_FALSE(LoadBoneAnimFund(r, read)) << n;
    if (n < 16) {
      EXPECT_EQ(read.Items.size(), 1u) << n;  // no signature: nothing read
      continue;
    }
    ASSERT_LT(read.Items.size(), 3u) << n;
    for (size_t i = 0; i < read.Items.size(); ++i)
      EXPECT_TRUE(SameEntry(read.Items[i], fund.Items[i])) << n;
  }
}

TEST(BoneAnimFile, HostileCountsAndLengths) {
  // Builds a signature followed by raw integers, with no text or floats behind them, so a positive
  // length or size asks for bytes that are not there.
  const auto file = [](std::initializer_list<int32_t> ints) {
    std::vector<uint8_t> b(16);
    std::memcpy(b.data(), "Vexmo3DBoneAnim1", 16);
    for (const int32_t v : ints)
      for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return b;
  };
  // After the entry count come four text lengths, the track count and the frame count. 65536
  // tracks of 65536 frames multiply to 2^32, which is 0 in 32 bits, so a size check of that width
  // would let the pair through.
  const std::vector<uint8_t> cases[] = {
      file({2147483647}),
      file({-1}),
      file({1, -5, 0, 0, 0, 1, 1}),
      file({1, 0, 0, 0, 0, 2147483647, 2147483647}),
      file({1, 0, 0, 0, 0, 65536, 65536, 0}),
      file({1, 2147483647, 2147483647, 2147483647, 2147483647, 0, 0}),
      // Tracks without frames take no bytes: their count alone cannot ask for all memory.
      file({1, 0, 0, 0, 0, 2147483647, 0}),
      file({1, 0, 0, 0, 0, 65537, 0}),
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    TBoneSkelAnims read;
    TBinaryReader r(cases[c]);
    EXPECT_FALSE(LoadBoneAnimFund(r, read)) << c;
    EXPECT_TRUE(read.Items.empty()) << c;
  }
  // The limit holds for the whole library: the entry that passes it is damage.
  TBoneSkelAnims read;
  // Each entry has 40000 tracks without frames. The first is accepted; the second brings the sum
  // to 80000 and ends the load, leaving one entry.
  const std::vector<uint8_t> two = file({2, 0, 0, 0, 0, 40000, 0, 0, 0, 0, 0, 40000, 0});
  TBinaryReader r(two);
  EXPECT_FALSE(LoadBoneAnimFund(r, read));
  EXPECT_EQ(read.Items.size(), 1u);
}

// Equal to the last bit, names, tracks and every float (not-a-number values included).
bool SameBits(const TBoneSkelAnims& a, const TBoneSkelAnims& b) {
  if (a.Items.size() != b.Items.size()) return false;
  for (size_t i = 0; i < a.Items.size(); ++i) {
    const TBoneSkelAnim &x = a.Items[i], &y = b.Items[i];
    if (x.ModelName != y.ModelName || x.AnimName != y.AnimName || x.BoneName != y.BoneName ||
        x.Info != y.Info || x.Tracks.size() != y.Tracks.size())
      return false;
    for (size_t t = 0; t < x.Tracks.size(); ++t) {
      const TAniFrames &p = x.Tracks[t].Items, &q = y.Tracks[t].Items;
      // A byte comparison tells -0.0 from 0.0 and accepts identical not-a-number patterns, where
      // == does the reverse. The empty check comes first because data() of an empty vector may be
      // null.
      if (p.size() != q.size() ||
          (!p.empty() && std::memcmp(p.data(), q.data(), p.size() * sizeof(TAniFrame)) != 0))
        return false;
    }
  }
  return true;
}

// Whatever the reader keeps reads back whole from its save, and a second save writes the same
// bytes: entries whose tracks have no frames (before others, or last in the file) included.
TEST(BoneAnimFile, SavesReadBackWholeAndWriteTheSameBytesAgain) {
  TBoneSkelAnims framelessFirst;
  framelessFirst.Items = {Entry("empty", 126, 0, 0), Entry("a", 2, 3, 1), Entry("b", 3, 2, 2)};
  TBoneSkelAnims framelessLast;
  framelessLast.Items = {Entry("a", 3, 4, 0), Entry("empty", 1, 0, 0)};
  TBoneSkelAnims odd;
  // The explicit length keeps the zero byte inside the name; from the literal alone the string
  // would end after "z".
  odd.Items = {Entry(std::string("z\0\xff", 3), 2, 2, 0)};
  odd.Items[0].Tracks[1].Items[1].Rotation[2] = std::numeric_limits<float>::quiet_NaN();
  odd.Items[0].Tracks[1].Items[0].Position[0] = -0.0f;
  struct TCase {
    const char* Title;
    std::vector<uint8_t> File;
  };
  std::vector<TCase> cases = {{"frameless entry first", Bytes(framelessFirst)},
                              {"frameless entry last", Bytes(framelessLast)},
                              {"odd names and values", Bytes(odd)}};
  // A file whose entry without tracks still names frames, and bytes after the last entry.
  TBoneSkelAnims trackless;
  trackless.Items = {Entry("n", 0, 0, 0), Entry("a", 2, 2, 0)};
  std::vector<uint8_t> stray = Bytes(trackless);
  // Skips the signature, the entry count and five integers of the first entry to reach its frame
  // count. The entry then claims 5 frames but has no tracks to hold them.
  stray[16 + 4 + 5 * 4] = 5;
  stray.insert(stray.end(), {1, 2, 3});
  cases.push_back({"frames without tracks, stray bytes at the end", stray});
  const std::filesystem::path found =
      std::filesystem::path(TestSourceDir()) / "tools/fuzz/regressions/anl";
  for (const auto& file : std::filesystem::directory_iterator(found))
    cases.push_back({"fuzz finding", ReadFileBytes(file.path().string())});
  // Four cases are built above, so at least two must come from the folder; an emptied folder
  // cannot pass unnoticed.
  ASSERT_GE(cases.size(), 6u);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TBoneSkelAnims read;
    TBinaryReader r(c.File);
    // The result is not checked because a case may be damaged; what counts is that the entries
    // kept survive a save.
    LoadBoneAnimFund(r, read);
    // Saving comes before the comparison with read, so a repair made by the save is already part
    // of what is compared.
    std::vector<uint8_t> saved = Bytes(read);
    // Round 1 reads the first save and round 2 the bytes written from round 1's result.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      TBoneSkelAnims back;
      TBinaryReader again(saved);
      ASSERT_TRUE(LoadBoneAnimFund(again, back));
      EXPECT_TRUE(SameBits(back, read));
      const std::vector<uint8_t> resaved = Bytes(back);
      EXPECT_EQ(resaved, saved);
      saved = resaved;
    }
  }
  // The fuzz finding the reader takes whole keeps its three entries.
  TBoneSkelAnims valid;
  const std::vector<uint8_t> bytes =
      ReadFileBytes((found / "bone_anim_library_valid_file_loses_all.bin").string());
  TBinaryReader r(bytes);
  ASSERT_TRUE(LoadBoneAnimFund(r, valid));
  EXPECT_EQ(valid.Items.size(), 3u);
  // Track count less one is 125, so the first entry has kept 126 tracks although none of them has
  // a frame.
  EXPECT_EQ(BoneAnimRowCaption(valid.Items[0]).substr(valid.Items[0].ModelName.size()),
            " [ 0:125]");
}

TEST(BoneAnimFile, TracksOfTheWrongLengthAreRepairedOnSave) {
  TBoneSkelAnims fund;
  fund.Items = {Entry("a", 3, 4, 0)};
  // Track 0 keeps its 4 frames and the others end up at that length: track 1 is padded from 2 with
  // zero frames, track 2 is cut from 6. The fund in memory is changed, not just the bytes written.
  fund.Items[0].Tracks[1].Items.resize(2);
  fund.Items[0].Tracks[2].Items.resize(6);
  TFakeHost host;
  TBinaryWriter w;
  SaveBoneAnimFund(w, fund, &host);
  EXPECT_EQ(host.Messages, (std::vector<std::string>(2, "Error in animation repositary save")));
  EXPECT_EQ(host.Beeps, 2);
  for (const TFramesSkelPos& t : fund.Items[0].Tracks) EXPECT_EQ(t.Items.size(), 4u);
  EXPECT_EQ(fund.Items[0].Tracks[1].Items[3].Position, (TAffineVector{0, 0, 0}));
}

TEST(BoneAnimFile, ResamplingOntoAnotherFrameCount) {
  TAniFrames track;
  for (int f = 0; f < 10; ++f) track.push_back({{static_cast<float>(f), 0, 0}, {0, 0, 0}});
  std::vector<TMatrix> out;
  // Looping reads the source at f * 10 / 20, so frame 7 falls at 3.5. Row 3 of each matrix holds
  // the position.
  ResampleBoneTrack(track, 20, true, out);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_NEAR(out[7][3][0], 3.5f, 1e-5);
  EXPECT_NEAR(out[19][3][0], 4.5f, 1e-5);  // halfway from frame 9 back to frame 0
  // Without looping the scale is 9 / 20, which keeps the reading point inside the track: frame 19
  // falls at 8.55.
  ResampleBoneTrack(track, 20, false, out);
  EXPECT_NEAR(out[19][3][0], 8.55f, 1e-4);
  // Equal counts give the frames back exactly; a scale of 9 / 10 would have put frame 1 at 0.9.
  ResampleBoneTrack(track, 10, false, out);
  for (int f = 0; f < 10; ++f) EXPECT_EQ(out[static_cast<size_t>(f)][3][0], static_cast<float>(f));
}

// Puts a fund behind the view for each test, with a chain of five bones and a ten-frame animation
// on show. The fund's file name is not set here; the test that needs a file sets it before first
// use.
struct BoneAnimLibrary : ::testing::Test, WeightsFixture {
  TBoneAnimFund fund;
  void SetUp() override {
    view.Fund = &fund;
    Chain(5);
    Anim("walk", 10);
    Show(0);
  }
  const TAniFrame& El(int f, int b) const {
    return doc.SkelAnims[0].Frames[static_cast<size_t>(f)][static_cast<size_t>(b)];
  }
};

TEST_F(BoneAnimLibrary, StoresTheChainPutsItBackAndDeletes) {
  SelectBone(2);
  // The reply must be queued before the call that asks for it. Index 1 takes one bone below the
  // selected one, so three tracks are stored and bone 4 is left out.
  host.Answers.push_back({.Text = "step", .Index = 1});
  ASSERT_TRUE(view.SaveToFund("robot.vxm"));
  EXPECT_EQ(host.Asked.back().Rows, 2);  // bones 3 and 4 follow bone 2
  ASSERT_EQ(fund.Data.Items.size(), 1u);
  const TBoneSkelAnim& e = fund.Data.Items[0];
  EXPECT_EQ(e.ModelName, "robot.vxm");
  EXPECT_EQ(e.AnimName, "walk");
  EXPECT_EQ(e.BoneName, "B2");
  EXPECT_EQ(e.Info, "step");
  ASSERT_EQ(e.Tracks.size(), 3u);
  EXPECT_EQ(BoneAnimFrameCount(e), 10);
  // Track 0 differs from the rest: it takes its position from the matrix of the parent, bone 1,
  // while tracks 1 and 2 copy the document's own values for bones 2 and 3.
  TMatrix parent;
  skel.GetBoneMatrix(0, 4, parent, 1);
  EXPECT_EQ(e.Tracks[0].Items[4].Position,
            (TAffineVector{parent[3][0], parent[3][1], parent[3][2]}));
  EXPECT_EQ(e.Tracks[1].Items[4].Position, El(4, 2).Position);
  EXPECT_EQ(e.Tracks[2].Items[4].Rotation, El(4, 3).Rotation);
  // Storing leaves the document alone, so it adds no undo step.
  EXPECT_EQ(UndoCount(), 0);

  // Put back onto the same chain with the same frame count, after the poses were changed.
  const auto saved = doc.SkelAnims;
  for (TAniFrames& t : doc.SkelAnims[0].Frames)
    for (size_t b = 2; b < t.size(); ++b) t[b].Rotation[0] += 0.3f;
  const TAniFrame bone1 = El(3, 1);
  // Index 0 names the entry directly, so no reply is queued, unlike the -1 used in the next test.
  ASSERT_TRUE(view.SetFromFund(0, false, true, false));
  EXPECT_EQ(LastUndo(), "Set animation from fund");
  for (int f = 0; f < 10; ++f)
    for (int b : {2, 3})
      for (int k = 0; k < 3; ++k) {
        const TAniFrame& want = saved[0].Frames[static_cast<size_t>(f)][static_cast<size_t>(b)];
        EXPECT_NEAR(El(f, b).Position[k], want.Position[k], 1e-4) << f << " " << b;
        EXPECT_NEAR(El(f, b).Rotation[k], want.Rotation[k], 1e-4) << f << " " << b;
      }
  EXPECT_EQ(El(3, 1).Rotation, bone1.Rotation);  // the parent is not part of the chain
  EXPECT_NE(El(3, 4).Rotation, saved[0].Frames[3][4].Rotation);  // beyond the entry's tracks

  fund.Data.Items.push_back(Entry("b", 2, 3, 0));
  fund.Data.Items.push_back(Entry("c", 3, 4, 0));
  // Removing the first entry must move the others down in order with their tracks intact.
  view.DeleteFromFund(0);
  ASSERT_EQ(fund.Data.Items.size(), 2u);
  EXPECT_TRUE(SameEntry(fund.Data.Items[0], Entry("b", 2, 3, 0)));
  EXPECT_TRUE(SameEntry(fund.Data.Items[1], Entry("c", 3, 4, 0)));
}

TEST_F(BoneAnimLibrary, RefusalsAndTheChoiceDialogs) {
  SelectBone(1);
  // Index -1 asks the user to choose; with nothing stored the call fails before any reply is
  // needed.
  EXPECT_FALSE(view.SetFromFund(-1, false, true, false));
  EXPECT_EQ(host.Status[3], "Found of animations is empty");
  EXPECT_FALSE(view.ChooseAndDeleteFromFund());
  fund.Data.Items = {Entry("a", 2, 4, 0), Entry("b", 3, 5, 0)};
  host.Answers.push_back({.Text = "", .Index = 1, .Index2 = 1});
  ASSERT_TRUE(view.SetFromFund(-1, false, true, false));
  // Childs is the track count less two, leaving out the parent and the bone itself: 2 tracks give
  // 0 and 3 give 1. BoneAnimRowCaption shows one more.
  EXPECT_EQ(host.Asked.back().Items,
            "'ia' 'a'  'walk'  'hip'  Frames:4 Childs:0\r\n'ib' 'b'  'walk'  'hip'  Frames:5 "
            "Childs:1\r\n");
  EXPECT_EQ(view.LastFundChoice, 1);
  host.Answers.push_back({.Text = "", .Index = 0});
  ASSERT_TRUE(view.ChooseAndDeleteFromFund());
  EXPECT_EQ(host.Asked.back().Items, "a - walk - hip[4] - ia\r\nb - walk - hip[5] - ib\r\n");
  EXPECT_EQ(fund.Data.Items[0].ModelName, "b");
  // Only one destination frame selected: nothing to resample onto.
  frames.SelectOnly(2);
  EXPECT_FALSE(view.SetFromFund(0, false, true, true));
}

TEST_F(BoneAnimLibrary, TheFileIsReadAtFirstUseAndEveryEntryWritten) {
  QTemporaryDir dir;
  fund.FileName = (dir.path() + "/animcoll.dat").toStdString();
  {
    TBoneSkelAnims onDisk;
    onDisk.Items = {Entry("disk", 2, 3, 0)};
    SaveBoneAnimFundFile(fund.FileName, onDisk, nullptr);
  }
  // This entry is in memory before the file has been read. First use must merge, not replace: the
  // file's entries go in front, then this one, then the one being saved.
  fund.Data.Items = {Entry("early", 2, 2, 0)};
  SelectBone(2);
  host.Answers.push_back({.Text = "new", .Index = 0});
  ASSERT_TRUE(view.SaveToFund("m.vxm"));
  ASSERT_TRUE(fund.WasRead());
  ASSERT_EQ(fund.Data.Items.size(), 3u);
  EXPECT_EQ(fund.Data.Items[0].ModelName, "disk");
  EXPECT_EQ(fund.Data.Items[1].ModelName, "early");
  EXPECT_EQ(fund.Data.Items[2].ModelName, "m.vxm");
  ASSERT_TRUE(fund.WriteBack(&host));
  TBoneSkelAnims back;
  ASSERT_TRUE(LoadBoneAnimFundFile(fund.FileName, back));
  EXPECT_EQ(back.Items.size(), 3u);

  // A damaged file: a message, the whole entries kept, nothing thrown.
  {
    // The stream closes at the end of this block, so the bytes are on disk before the read. The
    // count claims 5 entries and none follows.
    std::ofstream out(fund.FileName, std::ios::binary | std::ios::trunc);
    out << "Vexmo3DBoneAnim1" << std::string("\x05\x00\x00\x00", 4);
  }
  TBoneAnimFund damaged;
  damaged.FileName = fund.FileName;
  damaged.EnsureRead(&host);
  EXPECT_FALSE(host.Errors.empty());
  EXPECT_TRUE(damaged.Data.Items.empty());
  // A folder that cannot take the file: reported, false.
  TBoneAnimFund unwritable;
  unwritable.FileName = (dir.path() + "/missing/animcoll.dat").toStdString();
  unwritable.EnsureRead(&host);
  // Drops earlier reports, so the single error counted below comes from the write.
  host.Errors.clear();
  EXPECT_FALSE(unwritable.WriteBack(&host));
  EXPECT_EQ(host.Errors.size(), 1u);
}

}  // namespace
