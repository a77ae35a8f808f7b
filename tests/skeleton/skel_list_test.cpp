#include "skeleton/skel_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "engine/actor.h"
#include "engine/skeleton.h"

using namespace fixtures;

namespace {

// A track whose element i has position (tag, i, 0): shows where each bone's element went.
TAniFrames TaggedTrack(size_t bones, float tag) {
  TAniFrames t(bones);
  for (size_t i = 0; i < bones; ++i) t[i].Position = {tag, static_cast<float>(i), 0};
  return t;
}

struct SkelFixture : ::testing::Test {
  TSkelBones bones;
  TSkelAnims anims;
  TFakeHost host;
  TSkelListA skel{bones, anims, &host};
};

}  // namespace

using SkelList = SkelFixture;

TEST_F(SkelList, WorksOnTheGivenArraysWithoutACopy) {
  skel.AddBone(-1);
  skel.EnsureAnimation();
  EXPECT_EQ(bones.size(), 1u);
  ASSERT_EQ(anims.size(), 1u);
  EXPECT_EQ(&skel.Bones, &bones);
  EXPECT_EQ(&skel.Anims, &anims);

  TModelState model;
  TSkelListA onModel(model);
  onModel.AddBone(-1);
  EXPECT_EQ(model.SkelBones.size(), 1u);
}

TEST_F(SkelList, EnsureBoneAndEnsureAnimationRepairOnlyWhatIsMissing) {
  anims.push_back(NewSkelAnim("Walk"));
  anims[0].Frames.assign(2, {});
  EXPECT_TRUE(skel.EnsureBone());
  ASSERT_EQ(bones.size(), 1u);
  EXPECT_EQ(bones[0].Name, "Bone1");
  EXPECT_EQ(bones[0].Parent, -1);
  for (const TAniFrames& t : anims[0].Frames) EXPECT_EQ(t.size(), 1u);
  EXPECT_FALSE(skel.EnsureBone());

  bones = {Bone("A", 0, -1), Bone("B", 1, 0), Bone("C", 2, 1)};
  anims.clear();
  EXPECT_TRUE(skel.EnsureAnimation());
  ASSERT_EQ(anims.size(), 1u);
  EXPECT_EQ(anims[0].Name, "Main");
  EXPECT_EQ(anims[0].Mode, 2);
  EXPECT_EQ(anims[0].Interval, 100);
  ASSERT_EQ(anims[0].Frames.size(), 1u);
  EXPECT_EQ(anims[0].Frames[0].size(), 3u);
  EXPECT_FALSE(skel.EnsureAnimation());
  anims[0].Frames[0].resize(5);
  EXPECT_TRUE(skel.EnsureAnimation());
  EXPECT_EQ(anims[0].Frames[0].size(), 3u);
}

TEST_F(SkelList, AddBoneTakesAFreeIDAndAKnownParentOnly) {
  bones = {Bone("A", 0, -1), Bone("B", 1, 0), Bone("C", 2, 1)};
  anims.push_back(NewSkelAnim("Main"));
  anims[0].Frames.assign(2, TAniFrames(3));
  skel.AddBone(7);
  ASSERT_EQ(bones.size(), 4u);
  EXPECT_EQ(bones[3].Name, "Bone1");
  EXPECT_EQ(bones[3].ID, 3);
  EXPECT_EQ(bones[3].Parent, -1);
  skel.AddBone(1);
  EXPECT_EQ(bones[4].Name, "Bone2");
  EXPECT_EQ(bones[4].ID, 4);
  EXPECT_EQ(bones[4].Parent, 1);
  for (const TAniFrames& t : anims[0].Frames) EXPECT_EQ(t.size(), 5u);
}

TEST_F(SkelList, RenumberBonesPutsParentsFirstAndRewritesEveryReference) {
  // IDs 10, 20, 30; bone 30 is the parent of bone 10.
  bones = {Bone("A", 10, 30), Bone("B", 20, -1), Bone("C", 30, -1)};
  anims.push_back(NewSkelAnim("Main"));
  anims[0].Frames = {TaggedTrack(3, 0), TaggedTrack(3, 1), TaggedTrack(2, 2)};
  TMeshAs meshes(1);
  meshes[0].Points.resize(3);
  meshes[0].Points[0].Bone = 10;
  meshes[0].Points[1].Bone = 30;
  meshes[0].Points[2].Bone = 99;  // no such bone: stays
  meshes[0].BoneWeights = {{{10, 1}, {20, 1}, {5, 1}}};

  skel.RenumberBones(meshes);
  const std::vector<std::pair<std::string, int>> want = {{"B", 20}, {"C", 30}, {"A", 10}};
  ASSERT_EQ(bones.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bones[i].Name, want[i].first);
    EXPECT_EQ(bones[i].ID, static_cast<int>(i));
    EXPECT_EQ(bones[i].Ind, want[i].second);
  }
  EXPECT_EQ(bones[0].Parent, -1);
  EXPECT_EQ(bones[1].Parent, -1);
  EXPECT_EQ(bones[2].Parent, 1);
  const int16_t p0 = meshes[0].Points[0].Bone, p1 = meshes[0].Points[1].Bone,
                p2 = meshes[0].Points[2].Bone;
  EXPECT_EQ(p0, 2);
  EXPECT_EQ(p1, 1);
  EXPECT_EQ(p2, 99);
  EXPECT_EQ(meshes[0].BoneWeights[0][0].BoneID, 2);
  EXPECT_EQ(meshes[0].BoneWeights[0][1].BoneID, 0);
  EXPECT_EQ(meshes[0].BoneWeights[0][2].BoneID, 5);
  // The tracks follow the bones; a track too short for every bone stays as it was.
  for (size_t f = 0; f < 2; ++f) {
    EXPECT_EQ(anims[0].Frames[f][0].Position[1], 1.f);
    EXPECT_EQ(anims[0].Frames[f][1].Position[1], 2.f);
    EXPECT_EQ(anims[0].Frames[f][2].Position[1], 0.f);
  }
  EXPECT_EQ(anims[0].Frames[2][0].Position[1], 0.f);
}

TEST_F(SkelList, RenumberBonesLeavesALastOrphanForTheSkeletonToReport) {
  bones = {Bone("A", 0, -1), Bone("Orphan", 1, 42)};
  TMeshAs meshes;
  skel.RenumberBones(meshes);
  EXPECT_EQ(bones[1].Parent, 42);
  TSkeleton skeleton;
  skel.BonesToSkeleton(skeleton);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0],
            "Error ! Parent bone number ( 42 ) of bone 1) 'Orphan' [1] is not valid.");
  EXPECT_EQ(skeleton.BoneCount(), 1);

  // An orphan that is examined becomes a root.
  bones = {Bone("Orphan", 1, 42), Bone("A", 0, -1)};
  skel.RenumberBones(meshes);
  EXPECT_EQ(bones[0].Parent, -1);
}

// Parent cycles used to move bones to the end for ever; the bones of a cycle become roots.
TEST_F(SkelList, RenumberBonesMakesTheBonesOfAParentCycleRoots) {
  struct Case {
    const char* name;
    TSkelBones in;
    // Per bone after renumbering (by name): parent's name, empty for a root.
    std::vector<std::pair<std::string, std::string>> parents;
  };
  const std::vector<Case> cases = {
      {"two bones", {Bone("A", 0, 1), Bone("B", 1, 0)}, {{"A", ""}, {"B", ""}}},
      {"three with a tail",
       {Bone("T", 5, 2), Bone("A", 0, 1), Bone("B", 1, 2), Bone("C", 2, 0), Bone("R", 9, -1)},
       {{"A", ""}, {"B", ""}, {"C", ""}, {"T", "C"}, {"R", ""}}},
      {"self parent", {Bone("S", 3, 3), Bone("A", 0, -1)}, {{"S", ""}, {"A", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bones = c.in;
    anims = {NewSkelAnim("Main")};
    anims[0].Frames = {TaggedTrack(bones.size(), 0)};
    TMeshAs meshes;
    skel.RenumberBones(meshes);
    ASSERT_EQ(bones.size(), c.in.size());
    for (const auto& [name, parent] : c.parents) {
      const int32_t i = skel.IndexOfBoneName(name);
      ASSERT_GE(i, 0);
      const TSkelBone& b = bones[static_cast<size_t>(i)];
      EXPECT_EQ(b.ID, i);
      if (parent.empty()) {
        EXPECT_EQ(b.Parent, -1) << name;
      } else {
        EXPECT_EQ(b.Parent, skel.IndexOfBoneName(parent)) << name;
        EXPECT_LT(b.Parent, b.ID) << name;
      }
      // The bone's element moved with it.
      size_t from = 0;
      while (c.in[from].Name != name) ++from;
      EXPECT_EQ(anims[0].Frames[0][static_cast<size_t>(i)].Position[1], static_cast<float>(from));
    }
    // The walks over parents end too.
    const std::string tree = skel.BonesTreeText();
    EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'),
              static_cast<std::ptrdiff_t>(bones.size()));
  }
}

namespace {

// The parents-first pass moved bone by bone as the renumbering describes it: the bone at i
// whose parent's first bone stands after it goes to the end of the list; a bone whose parent
// ID names no other bone becomes a root. When the bones from i on have gone round once without
// one passing, the parents from bone i lead into a cycle (each step to the first bone from i on
// with the parent's ID), whose bones become roots, passed when examined. The last bone is never
// examined.
TSkelBones StepByStepParentsFirst(TSkelBones B) {
  const size_t n = B.size();
  size_t i = 0, moves = 0;
  const auto firstWithID = [&](size_t From, int32_t ID, size_t Not) {
    for (size_t j = From; j < n; ++j)
      if (j != Not && B[j].ID == ID) return static_cast<int64_t>(j);
    return int64_t{-1};
  };
  // Made roots by the cycle rule: passed when examined, even when another bone has ID -1.
  std::vector<std::string> madeRoots;
  const auto madeRoot = [&](const TSkelBone& Bone) {
    return std::find(madeRoots.begin(), madeRoots.end(), Bone.Name) != madeRoots.end();
  };
  while (n >= 2 && i + 2 <= n) {
    const int64_t j = madeRoot(B[i]) ? -2 : firstWithID(0, B[i].Parent, i);
    if (j == -1) {
      B[i].Parent = -1;
    } else if (j > static_cast<int64_t>(i)) {
      if (moves < n - i) {
        std::rotate(B.begin() + static_cast<std::ptrdiff_t>(i),
                    B.begin() + static_cast<std::ptrdiff_t>(i) + 1, B.end());
        ++moves;
        continue;
      }
      std::vector<size_t> walk;
      size_t cur = i;
      while (std::find(walk.begin(), walk.end(), cur) == walk.end()) {
        walk.push_back(cur);
        cur = static_cast<size_t>(firstWithID(i, B[cur].Parent, cur));
      }
      for (auto it = std::find(walk.begin(), walk.end(), cur); it != walk.end(); ++it) {
        B[*it].Parent = -1;
        madeRoots.push_back(B[*it].Name);
      }
      moves = 0;
      continue;
    }
    ++i;
    moves = 0;
  }
  return B;
}

}  // namespace

// The renumbering finds the order without moving bones one at a time; on random lists with
// repeated IDs, missing parents, self parents and cycles it gives what the step-by-step pass
// gives: the same bones in the same places, with the same parents and elements.
TEST_F(SkelList, RenumberBonesGivesTheOrderOfTheStepByStepPass) {
  const auto check = [&](const TSkelBones& in) {
    const size_t n = in.size();
    const TSkelBones want = StepByStepParentsFirst(in);
    bones = in;
    anims = {NewSkelAnim("Main")};
    anims[0].Frames = {TaggedTrack(n, 0)};
    TMeshAs meshes;
    skel.RenumberBones(meshes);
    ASSERT_EQ(bones.size(), n);
    TBoneNumberTable table;
    for (size_t b = 0; b < n; ++b) table.Add(want[b].ID, static_cast<int32_t>(b));
    for (size_t b = 0; b < n; ++b) {
      ASSERT_EQ(bones[b].Name, want[b].Name) << "position " << b;
      EXPECT_EQ(bones[b].Ind, want[b].ID);
      EXPECT_EQ(bones[b].ID, static_cast<int32_t>(b));
      EXPECT_EQ(bones[b].Parent, table.Map(want[b].Parent)) << want[b].Name;
      size_t from = 0;
      while (in[from].Name != bones[b].Name) ++from;
      EXPECT_EQ(anims[0].Frames[0][b].Position[1], static_cast<float>(from));
    }
  };
  // Two roots numbered -1 wait for each other: made roots, they no longer wait (this used to
  // loop for ever).
  check({Bone("A", -1, -1), Bone("B", -1, -1), Bone("C", 0, -1)});

  std::mt19937 rng(3);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = std::uniform_int_distribution<size_t>(0, round < 2900 ? 9 : 200)(rng);
    const int32_t ids = std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(n) + 3)(rng);
    std::uniform_int_distribution<int32_t> id(-1, ids);
    TSkelBones in(n);
    for (size_t b = 0; b < n; ++b) {
      in[b].Name = "B" + std::to_string(b);
      in[b].ID = static_cast<int16_t>(id(rng));
      in[b].Parent = static_cast<int16_t>(id(rng));
    }
    SCOPED_TRACE("round " + std::to_string(round));
    check(in);
  }
}

TEST_F(SkelList, WalksOverACycleEnd) {
  bones = {Bone("A", 0, 1), Bone("B", 1, 0)};
  anims = {NewSkelAnim("Main")};
  anims[0].Frames = {TAniFrames(2)};
  anims[0].Frames[0][0].Position = {1, 0, 0};
  anims[0].Frames[0][1].Position = {0, 2, 0};
  // Two steps of two blanks at most, then the walk stops.
  EXPECT_EQ(skel.BonesTreeText(),
            "00)     ID:00 Ind:00 Parent:01 Name:'A'\r\n"
            "01)     ID:01 Ind:00 Parent:00 Name:'B'\r\n");
  TMatrix m;
  skel.GetBoneMatrix(0, 0, m, 0);
  EXPECT_TRUE(std::isfinite(m[3][0]));
  CalcBoneMatrices(skel, 0, 0, true);
  EXPECT_EQ(skel.BoneMatrices.size(), 2u);
}

// A weight layer shorter than the points used to be read past its end.
TEST_F(SkelList, RenumberBonesFitsShortWeightLayersFirst) {
  bones = {Bone("A", 4, -1), Bone("B", 7, 4)};
  TMeshAs meshes(1);
  meshes[0].Points.resize(4);
  meshes[0].BoneWeights = {{{7, 1}, {4, 1}}, {{7, 0.5f}}};
  skel.RenumberBones(meshes);
  for (const TVertexBoneWeightAs& layer : meshes[0].BoneWeights) ASSERT_EQ(layer.size(), 4u);
  EXPECT_EQ(meshes[0].BoneWeights[0][0].BoneID, 1);
  EXPECT_EQ(meshes[0].BoneWeights[0][1].BoneID, 0);
  EXPECT_EQ(meshes[0].BoneWeights[1][0].BoneID, 1);
}

TEST_F(SkelList, BonesToSkeletonBuildsTheTreeOnce) {
  bones = {Bone("Root", 0, -1), Bone("Arm", 1, 0), Bone("Hand", 2, 1), Bone("Leg", 3, 0)};
  TSkeleton skeleton;
  skel.BonesToSkeleton(skeleton);
  EXPECT_TRUE(host.Messages.empty());
  ASSERT_EQ(skeleton.RootBones.Count(), 1);
  EXPECT_EQ(skeleton.BoneCount(), 4);
  ASSERT_NE(skeleton.BoneByID(2), nullptr);
  EXPECT_EQ(skeleton.BoneByID(2)->Name, "Hand");
  EXPECT_EQ(skeleton.BoneByID(2)->Parent()->BoneID, 1);

  skel.BonesToSkeleton(skeleton);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "Error ! Skeletone is already exisxts");
  EXPECT_EQ(skeleton.BoneCount(), 4);
}

TEST_F(SkelList, AnimationsGoToTheActorAsRangesAndComeBack) {
  bones = {Bone("A", 0, -1), Bone("B", 1, 0)};
  anims = {NewSkelAnim("Walk"), NewSkelAnim("Run")};
  anims[0].Frames.assign(3, TaggedTrack(2, 1));
  anims[1].Frames.assign(4, TaggedTrack(2, 2));
  anims[1].Mode = 1;
  anims[1].Interval = 40;
  TGLActor actor;
  skel.AnimationsToActor(actor, true);
  EXPECT_EQ(actor.Skeleton.Frames.Count(), 7);
  ASSERT_EQ(actor.Animations.Count(), 2);
  EXPECT_EQ(actor.Animations[0]->StartFrame(), 0);
  EXPECT_EQ(actor.Animations[0]->EndFrame(), 2);
  EXPECT_EQ(actor.Animations[1]->StartFrame(), 3);
  EXPECT_EQ(actor.Animations[1]->EndFrame(), 6);
  EXPECT_EQ(actor.Animations[1]->Reference, aarSkeleton);
  EXPECT_EQ(actor.Skeleton.Frames[4].Position[1][0], 2.f);
  EXPECT_TRUE(skel.CheckActor(&actor));

  const TSkelAnims before = anims;
  skel.AnimationsFromMesh(actor, true);
  ASSERT_EQ(anims.size(), 2u);
  EXPECT_EQ(anims[1].Name, "Run");
  EXPECT_EQ(anims[1].Mode, 1);
  EXPECT_EQ(anims[1].Interval, 40);
  ASSERT_EQ(anims[1].Frames.size(), 4u);
  EXPECT_EQ(anims[1].Frames[3][1].Position[1], 1.f);
  // Without KeepModes they are appended with the defaults.
  skel.AnimationsFromMesh(actor, false);
  ASSERT_EQ(anims.size(), 4u);
  EXPECT_EQ(anims[3].Mode, 2);
  EXPECT_EQ(anims[3].Interval, 100);

  anims = before;
  anims[0].Frames[0].clear();
  BeepCounter beeps;
  skel.AnimationsToActor(actor, true);
  EXPECT_EQ(actor.Animations.Count(), 0);
  EXPECT_EQ(beeps.Count, 1);
  EXPECT_EQ(host.Messages.back(), "Error ! Bone count = 0.");
}

TEST_F(SkelList, CheckActorReportsTheFirstDifference) {
  bones = {Bone("A", 0, -1)};
  anims = {NewSkelAnim("Walk")};
  anims[0].Frames.assign(2, TAniFrames(1));
  TGLActor actor;
  skel.AnimationsToActor(actor, true);
  anims.push_back(NewSkelAnim("Added"));
  EXPECT_FALSE(skel.CheckActor(&actor));
  EXPECT_EQ(host.Messages.back(),
            "Error !\r\n\r\nanActor.Animations.Count: 1\r\nLength(Anims): 2\r\n");
  anims.pop_back();
  anims[0].Frames.emplace_back(1);
  EXPECT_FALSE(skel.CheckActor(&actor));
  EXPECT_EQ(host.Messages.back(),
            "Error !\r\n\r\nanActor.Animations[0].FramesCount: 2\r\n"
            "Length(Anims[0].Items): 3\r\n");
  anims[0].Frames.pop_back();
  anims[0].Frames[1].resize(3);
  EXPECT_FALSE(skel.CheckActor(&actor));
  EXPECT_EQ(host.Messages.back(),
            "Error !\r\n\r\nLength(Anims[0].Items[1]): 3\r\n"
            "anActor.Skeleton.Frames[1].Position.Count: 1\r\n");
  EXPECT_FALSE(skel.CheckActor(nullptr));
}

TEST_F(SkelList, TextsPrintTwoDigitNumbersAndTheTreeIndent) {
  bones = {Bone("Root", 0, -1), Bone("Arm", 1, 0), Bone("Hand", 2, 1)};
  bones[2].Ind = 7;
  EXPECT_EQ(skel.BonesListText(),
            "00) ID:00 Ind:00 Parent:-01 Name:'Root'\r\n"
            "01) ID:01 Ind:00 Parent:00 Name:'Arm'\r\n"
            "02) ID:02 Ind:07 Parent:01 Name:'Hand'\r\n");
  bones[1].ID = 5;
  EXPECT_EQ(skel.BonesTreeText(),
            "00) ID:00 Ind:00 Parent:-01 Name:'Root'\r\n"
            "01)*ID:05 Ind:00 Parent:00 Name:'Arm'\r\n"
            "02)     ID:02 Ind:07 Parent:01 Name:'Hand'\r\n");
  EXPECT_EQ(skel.BoneNamesText(true), "Root(0)\r\nArm(1)\r\nHand(2)\r\n");
  EXPECT_EQ(skel.BoneNamesText(false), "Root\r\nArm\r\nHand\r\n");
}

TEST_F(SkelList, UpdateActorAnimationsRebuildsOnlyAfterARepair) {
  bones = {Bone("A", 0, -1), Bone("B", 1, 0)};
  TGLActor actor;
  int32_t frame = 5;
  UpdateActorAnimations(actor, skel, frame);
  ASSERT_EQ(actor.Animations.Count(), 1);
  EXPECT_EQ(actor.Animations[0]->Name, "Main");
  EXPECT_EQ(actor.Skeleton.Frames.Count(), 1);
  EXPECT_EQ(frame, 0);
  EXPECT_TRUE(host.Messages.empty());

  anims[0].Frames.emplace_back(2);
  frame = 5;
  UpdateActorAnimations(actor, skel, frame);
  EXPECT_EQ(actor.Skeleton.Frames.Count(), 1);
  EXPECT_EQ(frame, 5);
}
