/*
 * Checks the chunk bodies for the bone tree and for skeleton animations by writing an actor,
 * comparing bytes and reading into another actor. Bone, frame and animation counts travel outside
 * the bodies, so the tests pass them to the readers. Bones refer to parents by ID, and animations
 * are ranges in one frame list shared by the whole actor, which makes the order of reading matter.
 * The damaged bodies have to leave the actor without new bones, frames or animations.
 */
#include "vxmfile/skeleton_chunks.h"

#include <gtest/gtest.h>

namespace {

// Two roots (IDs 0 and 2), each with one child (1 and 3).
void AddBones(TGLActor& actor) {
  TSkeletonBone* r1 = actor.Skeleton.RootBones.Add(0, "hip");
  r1->Add(1, "leg");
  TSkeletonBone* r2 = actor.Skeleton.RootBones.Add(2, "neck");
  r2->Add(3, "head");
}

// frames frames of bones bones; bone j of frame f at position (f, j, base) and rotation
// (0.1 * j, f, -base).
void AddFrames(TGLActor& actor, int32_t frames, int32_t bones, float base,
               const std::string& name) {
  // Taken before frames are added, so a second animation starts behind the first: ten frames and
  // then five give the ranges 0 to 9 and 10 to 14. The end frame is inclusive.
  const int32_t first = actor.Skeleton.Frames.Count();
  for (int32_t f = 0; f < frames; ++f) {
    TSkeletonFrame* frame = actor.Skeleton.Frames.Add();
    for (int32_t j = 0; j < bones; ++j) {
      frame->Position.Add(static_cast<float>(f), static_cast<float>(j), base);
      frame->Rotation.Add(0.1f * static_cast<float>(j), static_cast<float>(f), -base);
    }
  }
  TActorAnimation* a = actor.Animations.Add(name);
  a->Reference = aarSkeleton;
  a->SetStartFrame(first);
  a->SetEndFrame(first + frames - 1);
}

// A bone without pointers, so trees of two actors can be compared by value.
struct TFlatBone {
  int32_t ID;
  int32_t Parent;
  std::string Name;
  friend bool operator==(const TFlatBone&, const TFlatBone&) = default;
};

// Flattens the tree in the order of AllBones. A root gets parent -1, the same value the chunk
// stores for it.
std::vector<TFlatBone> Tree(const TGLActor& actor) {
  std::vector<TFlatBone> out;
  for (TSkeletonBone* b : actor.Skeleton.AllBones()) {
    out.push_back({b->BoneID, b->Parent() ? b->Parent()->BoneID : -1, b->Name});
  }
  return out;
}

TEST(SkeletonChunks, BoneTreeGoldenBytesAndRoundTrip) {
  TGLActor actor;
  AddBones(actor);
  TBinaryWriter w;
  WriteSkeletonChunk(w, actor);
  TBinaryWriter want;
  want.WriteByte(1);
  for (const TFlatBone& b :
       std::vector<TFlatBone>{{0, -1, "hip"}, {1, 0, "leg"}, {2, -1, "neck"}, {3, 2, "head"}}) {
    // ID and parent are stored as 16-bit integers, and a parent comes before its child, so "leg"
    // can refer to bone 0 already written.
    want.WriteInt16(static_cast<int16_t>(b.ID));
    want.WriteInt16(static_cast<int16_t>(b.Parent));
    want.WriteString(b.Name);
  }
  EXPECT_EQ(w.Data(), want.Data());

  TGLActor back;
  TBinaryReader r(w.Data());
  ASSERT_TRUE(ReadSkeletonChunk(r, back, 4));
  // Reaching the end shows that four bones account for the whole body, with no byte left over.
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(Tree(back), Tree(actor));

  // Into an actor that has bones: the body is read, no bone is added.
  TGLActor boned;
  boned.Skeleton.RootBones.Add(7, "only");
  TBinaryReader r2(w.Data());
  ASSERT_TRUE(ReadSkeletonChunk(r2, boned, 4));
  EXPECT_TRUE(r2.Eof());
  EXPECT_EQ(boned.Skeleton.BoneCount(), 1);
}

TEST(SkeletonChunks, ReadsLayoutZeroAndLeavesOutOrphans) {
  TBinaryWriter w;
  w.WriteByte(0);
  // The first bone names parent 9, which doesn't exist. It is left out with one message, yet the
  // read succeeds and goes on to the two good bones.
  for (const TFlatBone& b :
       std::vector<TFlatBone>{{5, 9, "orphan"}, {0, -1, "root"}, {1, 0, "kid"}}) {
    w.WriteInt16(static_cast<int16_t>(b.ID));
    w.WriteInt16(static_cast<int16_t>(b.Parent));
    w.WriteString(b.Name);
  }
  TGLActor actor;
  TChunkMessages messages;
  TBinaryReader r(w.Data());
  ASSERT_TRUE(ReadSkeletonChunk(r, actor, 3, &messages));
  EXPECT_EQ(Tree(actor), (std::vector<TFlatBone>{{0, -1, "root"}, {1, 0, "kid"}}));
  EXPECT_EQ(messages.size(), 1u);
}

TEST(SkeletonChunks, BadSkeletonBodiesChangeNothing) {
  TGLActor source;
  AddBones(source);
  TBinaryWriter w;
  WriteSkeletonChunk(w, source);
  const auto good = w.Take();
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
    int32_t Count;
    bool Throws;
  };
  auto v2 = good;
  v2[0] = 2;
  // Impossible counts and missing bytes throw, while an unknown layout number returns false with a
  // message. The truncated body lacks the last two bytes of "head".
  const std::vector<TCase> cases = {
      {"huge count", good, 0x7FFFFFFF, true},
      {"negative count", good, -1, true},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 2), 4, true},
      {"unknown layout", v2, 4, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLActor actor;
    TBinaryReader r(c.Data);
    TChunkMessages messages;
    if (c.Throws) {
      EXPECT_THROW(ReadSkeletonChunk(r, actor, c.Count), EReadError);
    } else {
      EXPECT_FALSE(ReadSkeletonChunk(r, actor, c.Count, &messages));
      EXPECT_EQ(messages.size(), 1u);
    }
    // The first three bones of the truncated body are complete, but they must not be added either.
    EXPECT_EQ(actor.Skeleton.BoneCount(), 0);
  }
}

TEST(SkeletonChunks, AnimationsRoundTripAfterExistingFrames) {
  TGLActor source;
  AddBones(source);
  AddFrames(source, 10, 4, 1, "walk");
  AddFrames(source, 5, 4, 2, "run");
  const TVXMAnimExDatas1 extras = {{40, 2}};  // the second animation has none

  std::vector<std::vector<uint8_t>> bodies;
  for (int32_t i = 0; i < 2; ++i) {
    TBinaryWriter w;
    // An animation without an entry falls back to the default values, an interval of 100 and mode
    // 0, which the reader has to return for "run".
    const TVXMAnimExData1 e =
        i < static_cast<int32_t>(extras.size()) ? extras[i] : TVXMAnimExData1{};
    WriteSkelAnimsChunk(w, source, i, e.Interval, e.Mode);
    bodies.push_back(w.Take());
  }
  EXPECT_EQ(SkelAnimFrameCount(source, 0), 10);
  EXPECT_EQ(SkelAnimFrameCount(source, 1), 5);
  // Layout byte, interval, mode, then "run" as a 4-byte length and 3 characters. Five frames of
  // four bones follow with six floats, 24 bytes, for each bone: 13 + 480 = 493.
  EXPECT_EQ(bodies[1].size(), 1u + 4 + 1 + 4 + 3 + 24 * 5 * 4);

  TGLActor target;
  TVXMAnimExDatas1 got(2);
  for (int32_t i = 0; i < 2; ++i) {
    TBinaryReader r(bodies[i]);
    // The animations are read in index order into one actor. The second finds ten frames there and
    // has to place its own range behind them.
    ASSERT_TRUE(ReadSkelAnimsChunk(r, target, i, SkelAnimFrameCount(source, i), 4, got[i]));
    EXPECT_TRUE(r.Eof());
  }
  EXPECT_EQ(got, (TVXMAnimExDatas1{{40, 2}, {100, 0}}));
  ASSERT_EQ(target.Skeleton.Frames.Count(), 15);
  EXPECT_EQ(target.Skeleton.Frames[0].Name, "a0");
  // Frame names count through the whole actor: the last frame of "run" is "a14", not "a4".
  EXPECT_EQ(target.Skeleton.Frames[14].Name, "a14");
  for (int32_t f = 0; f < 15; ++f) {
    EXPECT_EQ(target.Skeleton.Frames[f].Position, source.Skeleton.Frames[f].Position);
    EXPECT_EQ(target.Skeleton.Frames[f].Rotation, source.Skeleton.Frames[f].Rotation);
  }
  ASSERT_EQ(target.Animations.Count(), 2);
  const TActorAnimation* run = target.Animations[1];
  EXPECT_EQ(run->Name, "run");
  EXPECT_EQ(run->Reference, aarSkeleton);
  EXPECT_EQ(target.Animations[0]->StartFrame(), 0);
  EXPECT_EQ(target.Animations[0]->EndFrame(), 9);
  EXPECT_EQ(run->StartFrame(), 10);
  EXPECT_EQ(run->EndFrame(), 14);
}

TEST(SkeletonChunks, AnimationGoldenBytes) {
  TGLActor actor;
  actor.Skeleton.RootBones.Add(0, "b");
  AddFrames(actor, 1, 1, 3, "x");
  TBinaryWriter w;
  WriteSkelAnimsChunk(w, actor, 0, 50, 2);
  TBinaryWriter want;
  want.WriteByte(1);
  want.WriteInt32(50);
  want.WriteByte(2);
  want.WriteString("x");
  // One bone in one frame: position (0, 0, 3), then rotation (0, 0, -3).
  for (float f : {0.0f, 0.0f, 3.0f, 0.0f, 0.0f, -3.0f}) want.WriteSingle(f);
  EXPECT_EQ(w.Data(), want.Data());

  // Outside the animations nothing is written; frames outside the skeleton's fail.
  TBinaryWriter none;
  // The actor has one animation, so index 1 lies past the end and writes nothing, not even the
  // layout byte.
  WriteSkelAnimsChunk(none, actor, 1, 100, 0);
  EXPECT_EQ(none.Size(), 0);
  // The animation still points to frame 0 after the frames are gone. That is an error, unlike the
  // index past the end.
  actor.Skeleton.Frames.Clear();
  EXPECT_THROW(WriteSkelAnimsChunk(none, actor, 0, 100, 0), EStreamError);
}

TEST(SkeletonChunks, BadAnimationBodiesAddNothing) {
  TGLActor source;
  source.Skeleton.RootBones.Add(0, "b");
  AddFrames(source, 3, 1, 0, "a");
  TBinaryWriter w;
  WriteSkelAnimsChunk(w, source, 0, 100, 0);
  const auto good = w.Take();
  auto v2 = good;
  v2[0] = 2;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
    int32_t Frames;
    int32_t Bones;
    bool Throws;
    bool Result;
  };
  // Sizes have to be computed in more than 32 bits: 3 frames of 0x40000000 bones at 24 bytes wrap
  // to exactly 0 there and would seem to fit. Likewise -3 times -1 is a plausible 3, so each count
  // needs its own check. Counts of zero or less aren't errors: the read returns true, adds nothing
  // and leaves a message.
  const std::vector<TCase> cases = {
      {"huge frame count", good, 0x7FFFFFFF, 1, true, false},
      {"huge bone count", good, 3, 0x40000000, true, false},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), 3, 1, true, false},
      {"unknown layout", v2, 3, 1, false, false},
      {"no bones", good, 3, 0, false, true},
      {"negative frames and bones", good, -3, -1, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLActor actor;
    TVXMAnimExData1 extras;
    TChunkMessages messages;
    TBinaryReader r(c.Data);
    if (c.Throws) {
      EXPECT_THROW(ReadSkelAnimsChunk(r, actor, 0, c.Frames, c.Bones, extras), EReadError);
    } else {
      EXPECT_EQ(ReadSkelAnimsChunk(r, actor, 0, c.Frames, c.Bones, extras, &messages), c.Result);
      // Both outcomes without an exception leave one message, so a caller can learn why nothing
      // was added even when the result is true.
      EXPECT_EQ(messages.size(), 1u);
    }
    EXPECT_EQ(actor.Skeleton.Frames.Count(), 0);
    EXPECT_EQ(actor.Animations.Count(), 0);
  }
}

}  // namespace
