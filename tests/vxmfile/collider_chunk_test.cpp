/*
 * Fixes the binary form of a collider list and checks how damaged input is refused. A list is
 * written as its name, the lengths of all collider names, the names run together, then one
 * 124-byte record per collider. The number of colliders is not in that body, so the reader is told
 * it by its caller, and the tests pass right and wrong counts. Bone names are not stored either; a
 * separate step turns them into bone IDs.
 */
#include "vxmfile/collider_chunk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vxm_fixtures.h"

namespace {

using vxmfixtures::TestColliders;
using vxmfixtures::ValueAt;

// The list's body alone, without a chunk header, so offsets in the tests count from the list
// name's length.
std::vector<uint8_t> BodyOf(const TSkelColliders& list) {
  TBinaryWriter w;
  WriteCollidersChunk(w, list);
  return w.Take();
}

TEST(ColliderChunk, EmptyListIsItsNameOnlyAndReadsBackWithoutColliders) {
  for (const std::string name : {"Arms", ""}) {
    TSkelColliders list;
    list.Name = name;
    const std::vector<uint8_t> b = BodyOf(list);
    // Four bytes of length plus the characters: 8 for "Arms", 4 for the empty name.
    ASSERT_EQ(b.size(), 4 + name.size());
    EXPECT_EQ(ValueAt<int32_t>(b, 0), static_cast<int32_t>(name.size()));
    TSkelColliders back;
    TBinaryReader r(b);
    ReadCollidersChunk(r, back, 0);
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(back.Name, name);
    EXPECT_TRUE(back.Colliders.empty());
  }
}

// Scale rides in matrix floats 3, 7 and 11 and comes back out of them.
TEST(ColliderChunk, GoldenRecordsWithScaleInTheMatrix) {
  const TSkelColliders list = TestColliders()[0];
  const std::vector<uint8_t> b = BodyOf(list);
  // The list name's length and its 9 characters take 13 bytes and the two collider name lengths 8,
  // so the names start at 21. Only one collider has a name, of 9 characters, so the records start
  // at 30.
  const std::size_t names = 4 + 9 + 2 * 4, records = names + 9;
  ASSERT_EQ(b.size(), records + 2 * 124);
  EXPECT_EQ(ValueAt<int32_t>(b, 13), 9);  // "Collider1"
  EXPECT_EQ(ValueAt<int32_t>(b, 17), 0);  // the unnamed one
  EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(names),
                        b.begin() + static_cast<std::ptrdiff_t>(records)),
            "Collider1");
  int16_t bone;
  std::memcpy(&bone, &b[records], 2);
  EXPECT_EQ(bone, list.Colliders[0].BoneID);
  EXPECT_EQ(b[records + 2], ctCapsule);
  // The matrix follows the 2-byte bone ID and the 1-byte type; its 16 floats end at record offset
  // 67, where the tag begins.
  const std::size_t m = records + 3;
  for (const auto& [index, want] : std::vector<std::pair<std::size_t, float>>{
           {0, 1}, {3, 2}, {5, 1}, {7, 3}, {10, 1}, {11, 4}, {12, 0.5f}, {13, 1}, {15, 1}}) {
    EXPECT_EQ(ValueAt<float>(b, m + 4 * index), want) << "matrix float " << index;
  }
  EXPECT_EQ(ValueAt<int32_t>(b, records + 67), 70000);
  EXPECT_EQ(ValueAt<float>(b, records + 71), 2.5f);
  EXPECT_EQ(b[records + 75], 1);
  EXPECT_EQ(ValueAt<float>(b, records + 76 + 12), 0.25f);  // the carried fourth float
  EXPECT_EQ(ValueAt<float>(b, records + 100 + 20), 0.5f);  // Axis2's MaxAngle
  EXPECT_EQ(b[records + 124 + 2], 7);                      // an unknown type is kept
  EXPECT_EQ(b[records + 124 + 75], 0);

  TSkelColliders back;
  TBinaryReader r(b);
  ReadCollidersChunk(r, back, 2);
  EXPECT_TRUE(r.Eof());
  ASSERT_EQ(back.Colliders.size(), 2u);
  const TSkelCollider& c = back.Colliders[0];
  EXPECT_EQ(c.Name, "Collider1");
  EXPECT_EQ(c.BoneName, "");
  EXPECT_EQ(c.Scale, (TAffineVector{2, 3, 4}));
  EXPECT_EQ(c.Matrix, list.Colliders[0].Matrix);  // floats 3, 7, 11 back to 0
  EXPECT_EQ(c.TagFloat, 2.5f);
  EXPECT_EQ(c.Tag, 70000);
  EXPECT_EQ(back.Colliders[1].Name, "");
  EXPECT_EQ(back.Colliders[1].ColliderType, 7);
  // Writing the list read back gives the same bytes, which also covers the fields not compared one
  // by one.
  EXPECT_EQ(BodyOf(back), b);
}

TEST(ColliderChunk, EveryCutFailsAndLeavesTheListAlone) {
  const TSkelColliders list = TestColliders()[0];
  const std::vector<uint8_t> b = BodyOf(list);
  // Tries each length short of the whole. The target starts as the list named "Empty", so a partly
  // read name or collider would show.
  for (std::size_t n = 0; n < b.size(); ++n) {
    TSkelColliders target = TestColliders()[1];
    TBinaryReader r(b.data(), static_cast<int64_t>(n));
    EXPECT_THROW(ReadCollidersChunk(r, target, 2), EStreamError) << n << " bytes";
    EXPECT_EQ(target.Name, "Empty");
    EXPECT_TRUE(target.Colliders.empty());
  }
}

TEST(ColliderChunk, HostileCountsAndLengthsAreRefused) {
  const std::vector<uint8_t> good = BodyOf(TestColliders()[0]);
  struct Case {
    std::size_t At;  // SIZE_MAX: only the count changes
    int32_t Value;
    int32_t Count;
  };
  // Offset 0 is the list name's length, 13 and 17 are those of the two collider names. The first
  // three rows keep the bytes and lie about the count; a count of 3 is one more than the two
  // stored.
  for (const Case& c : std::vector<Case>{{SIZE_MAX, 0, 0x7fffffff},
                                         {SIZE_MAX, 0, -1},
                                         {SIZE_MAX, 0, 3},
                                         {0, 0x7fffffff, 2},
                                         {13, 0x7fffffff, 2},
                                         {13, -9, 2},
                                         {17, 2000000000, 2}}) {
    std::vector<uint8_t> b = good;
    if (c.At != SIZE_MAX) std::memcpy(&b[c.At], &c.Value, 4);
    TSkelColliders target;
    TBinaryReader r(b);
    EXPECT_THROW(ReadCollidersChunk(r, target, c.Count), EReadError)
        << c.At << " = " << c.Value << ", count " << c.Count;
    EXPECT_TRUE(target.Colliders.empty());
  }
  // The list chunk's own count.
  TBinaryWriter w;
  WriteCollidersListChunk(w, TestColliders());
  std::vector<uint8_t> cll = w.Take();
  for (const int32_t count : {3, -1, 0x7fffffff}) {
    // Starts past the 12-byte chunk header, because ReadCollidersListChunk takes the body and
    // receives the count separately.
    TBinaryReader r(cll.data() + ChunkHeaderSize, static_cast<int64_t>(cll.size()) - 12);
    EXPECT_THROW(ReadCollidersListChunk(r, count), EStreamError) << count;
  }
  TBinaryReader r(cll.data() + ChunkHeaderSize, static_cast<int64_t>(cll.size()) - 12);
  const TSkelCollidersList lists = ReadCollidersListChunk(r, 2);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].Colliders.size(), 2u);
  EXPECT_EQ(lists[1].Name, "Empty");
}

TEST(ColliderChunk, BonesAreBoundByNameWithoutCase) {
  TSkelBones bones(3);
  for (int16_t i = 0; i < 3; ++i) {
    bones[static_cast<std::size_t>(i)].Name = "Bone" + std::to_string(i);
    // IDs 10 to 12 differ from the positions 0 to 2, so binding to a position instead of an ID
    // would be noticed.
    bones[static_cast<std::size_t>(i)].ID = static_cast<int16_t>(10 + i);
  }
  TSkelCollidersList lists = TestColliders();
  lists[0].Colliders[1].BoneName = "";
  lists[1].Colliders = {lists[0].Colliders[0]};
  lists[1].Colliders[0].BoneName = "Spine";
  ResolveColliderBones(lists, bones);
  EXPECT_EQ(lists[0].Colliders[0].BoneID, 11);  // "bone1"
  // An empty bone name gives -1, and so does a name that no bone has, such as "Spine" below.
  EXPECT_EQ(lists[0].Colliders[1].BoneID, -1);
  EXPECT_EQ(lists[1].Colliders[0].BoneID, -1);
}

}  // namespace
