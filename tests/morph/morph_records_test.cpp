/*
 * Checks the rules for collections of morph animations: finding names and making free ones,
 * repairing array lengths, resolving and breaking bone parent links, sorting parents before
 * children, copying, swapping and merging a loaded file into a model. Collections, bones and
 * meshes refer to one another by name without regard to letter case, and some links are also held
 * as indices, so renaming or reordering has to carry those references along. The repair functions
 * return true when they found nothing to correct, which lets a second call prove that the first
 * one finished the job. Preparing for writing joins these steps, with repair coming before the
 * sorts.
 */
#include "morph/morph_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"

namespace {

// Point i is (i, 10 + i, -i), so point 3 is (3, 13, -3). The values do not depend on Count, so a
// longer mesh begins with the same points as a shorter one.
TMeshA PointsMesh(const std::string& Name, int Count) {
  TMeshA m;
  m.Name = Name;
  for (int i = 0; i < Count; ++i) {
    TPointA p;
    p.X = float(i);
    p.Y = float(10 + i);
    p.Z = float(-i);
    m.Points.push_back(p);
  }
  return m;
}

TMorphCol Col(const std::string& Name, const std::string& Parent = "") {
  TMorphCol c = NewMorphCol(Name);
  c.ParentName = Parent;
  return c;
}

// Sets the frame count alone; tracks and colliders stay empty until a test adds them or
// CheckMorphColBones fills them in.
TMorphAnim Anim(const std::string& Name, int32_t Frames) {
  TMorphAnim a = NewMorphAnim(Name);
  a.FramesCount = Frames;
  return a;
}

std::vector<std::string> Names(const TMorphCols& Cols) {
  std::vector<std::string> n;
  for (const TMorphCol& c : Cols) n.push_back(c.Name);
  return n;
}

std::vector<std::string> BoneNames(const TMorphCol& c) {
  std::vector<std::string> n;
  for (const TMorphBoneNames& b : c.BonesNames) n.push_back(b.Name);
  return n;
}

// Moves along X only, so composing several bones adds their numbers and the sum tells which bones
// took part.
TMatrix Translation(float X) {
  TMatrix m = IdentityHmgMatrix;
  m[3][0] = X;
  return m;
}

TEST(MorphLookups, NamesIgnoreLetterCaseAndFreeNamesSkipTakenOnes) {
  TMorphCols cols = {Col("Legs"), Col("Anim1"), Col("anim2")};
  EXPECT_EQ(IndexOfMorphCol(cols, "LEGS"), 0);
  EXPECT_EQ(IndexOfMorphCol(cols, "Arms"), -1);
  // Anim1 and anim2 are both taken when case is ignored, so counting from 1 stops at 3; from 5,
  // the first try is already free.
  EXPECT_EQ(UniqueMorphColName(cols, "Anim", 1), "Anim3");
  EXPECT_EQ(UniqueMorphColName(cols, "Anim", 5), "Anim5");
  // The name has to be free in both lists: the first takes 1 and 2, the second takes 3, which
  // leaves Anim4.
  EXPECT_EQ(UniqueMorphColNameIn2(cols, {Col("ANIM3")}, "Anim", 1), "Anim4");

  TMorphAnims anims = {Anim("run1", 1), Anim("Walk", 1)};
  EXPECT_EQ(IndexOfMorphAnim(anims, "WALK"), 1);
  EXPECT_EQ(FreeMorphAnimName(anims, "Run"), "Run2");

  TMorphCol bones = Col("B");
  bones.BonesNames = {{"bone1", "", 0}};
  EXPECT_EQ(IndexOfMorphBone(bones, "BONE1"), 0);
  EXPECT_EQ(FreeMorphBoneName(bones, "Bone"), "Bone2");
}

TEST(MorphLookups, AnimSourceColIsTheCollectionItselfOrTheProxysTarget) {
  TMorphCols cols = {Col("Legs"), Col("Copy"), Col("Lost")};
  cols[1].IsProxy = true;
  cols[1].ProxyName = "LEGS";
  cols[2].IsProxy = true;
  cols[2].ProxyName = "Gone";
  // A plain collection gives its own index, a proxy gives its target's, and a proxy whose target
  // does not exist gives -1.
  const struct {
    int32_t Col;
    int32_t Want;
  } cases[] = {{0, 0}, {1, 0}, {2, -1}};
  for (const auto& c : cases) EXPECT_EQ(AnimSourceCol(cols, c.Col), c.Want) << c.Col;
}

TEST(MorphRepairs, CheckMorphColBonesFillsTracksCollidersAndBoneNames) {
  // BonesCount 3, no bone names, animations of 5 and 0 frames without tracks or colliders.
  TMorphCols cols = {Col("A")};
  cols[0].BonesCount = 3;
  cols[0].Anims = {Anim("Long", 5), Anim("Empty", 0)};
  // False means something had to be corrected; the second call further down returns true on the
  // same data.
  EXPECT_FALSE(CheckMorphColBones(cols));
  const TMorphCol& c = cols[0];
  ASSERT_EQ(c.Anims[0].Bones.size(), 3u);
  for (const TMorphBone& t : c.Anims[0].Bones) EXPECT_EQ(t, TMorphBone(5, IdentityHmgMatrix));
  ASSERT_EQ(c.Anims[0].Colliders.size(), 5u);
  EXPECT_EQ(c.Anims[0].Colliders[4].Radius, 0);
  ASSERT_EQ(c.Anims[1].Bones.size(), 3u);
  for (const TMorphBone& t : c.Anims[1].Bones) EXPECT_TRUE(t.empty());
  EXPECT_TRUE(c.Anims[1].Colliders.empty());
  EXPECT_EQ(BoneNames(c), (std::vector<std::string>{"Bone1", "Bone2", "Bone3"}));
  EXPECT_TRUE(CheckMorphColBones(cols));

  // One bone "Bone1" raised to three: the new ones take the next free numbers.
  TMorphCols raised = {Col("R")};
  raised[0].BonesCount = 1;
  raised[0].BonesNames = {{"Bone1", "", 0}};
  raised[0].Anims = {Anim("Walk", 2)};
  // This first call gives the collection its one track, so the next one has to grow existing data
  // rather than fill an empty animation.
  ASSERT_FALSE(CheckMorphColBones(raised));
  raised[0].BonesCount = 3;
  EXPECT_FALSE(CheckMorphColBones(raised));
  EXPECT_EQ(BoneNames(raised[0]), (std::vector<std::string>{"Bone1", "Bone2", "Bone3"}));

  // Lowered: tracks and names are cut; a collection without animations only loses names.
  raised[0].BonesCount = 1;
  TMorphCol bare = Col("Bare");
  // BonesCount decides: with a count of 1 and two names, the second name goes.
  bare.BonesCount = 1;
  bare.BonesNames = {{"X", "", 0}, {"Y", "", 0}};
  raised.push_back(bare);
  EXPECT_FALSE(CheckMorphColBones(raised));
  EXPECT_EQ(raised[0].Anims[0].Bones.size(), 1u);
  EXPECT_EQ(BoneNames(raised[0]), std::vector<std::string>{"Bone1"});
  EXPECT_EQ(BoneNames(raised[1]), std::vector<std::string>{"X"});

  // The colliders alone follow the frames without counting as a correction.
  raised[0].Anims[0].Colliders.clear();
  EXPECT_TRUE(CheckMorphColBones(raised));
  EXPECT_EQ(raised[0].Anims[0].Colliders.size(), 2u);
}

TEST(MorphRepairs, CheckMeshVertexAnimsKeepsOnePositionPerPointInEveryFrame) {
  TMorphCols cols = {Col("Legs")};
  cols[0].Anims = {Anim("Walk", 2)};
  // The mesh spells the collection's name in capitals, so membership here also depends on names
  // matching without regard to case.
  const auto member = [](int Points) {
    TMeshA m = PointsMesh("M", Points);
    m.VertexAnim = true;
    m.MorphName = "LEGS";
    return m;
  };
  const auto frameOf = [](const TMeshA& m) {
    TMFrame f;
    for (const TPointA& p : m.Points) f.push_back(p.Position());
    return f;
  };

  // Four points, no animations yet: two frames of the base positions; the next call is clean.
  TMeshAs meshes = {member(4)};
  EXPECT_FALSE(CheckMeshVertexAnims(meshes, cols));
  // One animation of two frames, as in the collection, with each frame equal to the mesh's own
  // points.
  EXPECT_EQ(meshes[0].MAnims, TMAinms(1, TMAnim(2, frameOf(meshes[0]))));
  EXPECT_TRUE(CheckMeshVertexAnims(meshes, cols));

  struct Case {
    const char* Title;
    int PointsBefore, PointsAfter;
  };
  for (const Case& c : std::vector<Case>{{"grown", 4, 6}, {"shrunk", 6, 3}}) {
    SCOPED_TRACE(c.Title);
    TMeshAs ms = {member(c.PointsBefore)};
    CheckMeshVertexAnims(ms, cols);
    // Moved frame positions stay; new points start at their base position.
    ms[0].MAnims[0][1][0] = {7, 7, 7};
    const TMeshA after = PointsMesh("M", c.PointsAfter);
    // Only the points are replaced. The frames keep the old length, which is the mismatch that the
    // next call has to repair.
    ms[0].Points = after.Points;
    EXPECT_FALSE(CheckMeshVertexAnims(ms, cols));
    TMFrame want = frameOf(ms[0]);
    EXPECT_EQ(ms[0].MAnims[0][0], want);
    // Frame 1 keeps its moved point 0 at (7, 7, 7) whether the mesh grew from 4 to 6 points or
    // shrank from 6 to 3; the other positions equal the base.
    want[0] = {7, 7, 7};
    EXPECT_EQ(ms[0].MAnims[0][1], want);
  }

  // Frames and animations beyond the collection's are cut; missing frames are added.
  TMeshAs extra = {member(2)};
  // Three animations of five frames, against one animation of two frames in the collection.
  extra[0].MAnims = TMAinms(3, TMAnim(5, frameOf(extra[0])));
  EXPECT_FALSE(CheckMeshVertexAnims(extra, cols));
  EXPECT_EQ(extra[0].MAnims, TMAinms(1, TMAnim(2, frameOf(extra[0]))));

  // No member: an unknown collection drops the flag, a cleared flag drops the animations; a
  // proxy mesh is never touched.
  TMeshAs others = {member(2), member(2), member(2)};
  others[0].MorphName = "Arms";
  others[1].VertexAnim = false;
  others[1].MAnims = {{}};
  others[2].MeshType = mtProxy;
  others[2].MorphName = "Arms";
  // One empty animation, which would be cut or filled if the mesh were treated as a member; its
  // count of 1 is checked at the end.
  others[2].MAnims = {{}};
  EXPECT_FALSE(CheckMeshVertexAnims(others, cols));
  EXPECT_FALSE(others[0].VertexAnim);
  EXPECT_TRUE(others[0].MAnims.empty());
  EXPECT_TRUE(others[1].MAnims.empty());
  EXPECT_TRUE(others[2].VertexAnim);
  EXPECT_EQ(others[2].MAnims.size(), 1u);
}

TEST(MorphBones, CyclesAreBrokenAndWorldMatricesEndOnACycle) {
  // A (root), B (parent A), C (parent D), D (parent C), E (parent missing).
  TMorphCols cols = {Col("C")};
  TMorphCol& c = cols[0];
  c.BonesNames = {{"A", "", 0}, {"B", "a", 0}, {"C", "D", 0}, {"D", "C", 0}, {"E", "Z", 0}};
  c.BonesCount = 5;
  TMorphAnim a = Anim("Walk", 1);
  // Bone b moves by 2 to the power b, so A to E give 1, 2, 4, 8 and 16, and a sum points to one
  // set of bones.
  for (int b = 0; b < 5; ++b) a.Bones.push_back({Translation(float(1 << b))});
  c.Anims = {a};

  // Before the repair, indices on a cycle must not make the walk run away.
  c.BonesNames[2].ParentIndex = 3;
  c.BonesNames[3].ParentIndex = 2;
  const TMatrix cyclic = MorphBoneWorldMatrix(cols, 2, 0, 0, 0);
  // C alone would give 4, so more than 4 shows that the walk reached D and still came to an end.
  // How often it goes round is left open.
  EXPECT_GT(cyclic[3][0], 4.0f);

  BreakMorphBoneCycles(c);
  std::vector<std::string> parents;
  for (const TMorphBoneNames& b : c.BonesNames) parents.push_back(b.ParentName);
  // Both bones on the cycle become roots, not just one of them. E loses its missing parent Z too,
  // and B keeps its valid link to A.
  EXPECT_EQ(parents, (std::vector<std::string>{"", "a", "", "", ""}));

  // Breaking cycles works on parent names, so the indices are resolved again afterwards to match
  // them.
  ResolveMorphBoneParents(cols, 0);
  EXPECT_EQ(c.BonesNames[1].ParentIndex, 0);
  EXPECT_EQ(c.BonesNames[2].ParentIndex, -1);
  // B's matrix first, then A's: translations add up.
  EXPECT_EQ(MorphBoneWorldMatrix(cols, 1, 0, 0, 0)[3][0], 3.0f);
  EXPECT_EQ(MorphBoneWorldMatrixByName(cols, "b", 0, 0, 0)[3][0], 3.0f);
  // The bone is the last argument here, but comes right after the collections in
  // MorphBoneWorldMatrix. B's parent is A, hence 1; a root gets the identity.
  EXPECT_EQ(GetMorphBoneParentMatrix(cols, 0, 0, 0, 1)[3][0], 1.0f);
  EXPECT_EQ(GetMorphBoneParentMatrix(cols, 0, 0, 0, 0), IdentityHmgMatrix);
  // Indices outside the arrays give the identity.
  EXPECT_EQ(MorphBoneWorldMatrix(cols, 1, 0, 0, 1), IdentityHmgMatrix);
  EXPECT_EQ(MorphBoneWorldMatrix(cols, 9, 0, 0, 0), IdentityHmgMatrix);
  EXPECT_EQ(MorphBoneWorldMatrix(cols, 0, 2, 0, 0), IdentityHmgMatrix);
}

TEST(MorphSort, ParentsComeBeforeChildren) {
  TMorphCols cols = {Col("W", "Y"), Col("Z"), Col("Y", "X"), Col("X"), Col("Orphan", "Gone")};
  SortMorphColsByParent(cols);
  // Z and X have no parent and keep their order, Y waits for X, and W waits for Y. Orphan names a
  // parent that is not in the list and still stays in the result.
  EXPECT_EQ(Names(cols), (std::vector<std::string>{"Z", "X", "Y", "W", "Orphan"}));

  // Repeated and empty names, as a file may hold them: every collection stays, none twice.
  TMorphCols repeated = {Col("A"),      Col("B", "a"), Col("", "B"), Col("A"),
                         Col("B", "A"), Col("A", "B"), Col("C", "")};
  SortMorphColsByParent(repeated);
  std::vector<std::string> sorted = Names(repeated);
  // A and B name each other as parents and several names repeat, so no exact order is demanded;
  // sorting the names checks just that none is lost or doubled.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"", "A", "A", "A", "B", "B", "C"}));

  // Bones: the tracks move with their names.
  TMorphCol c = Col("Body");
  c.BonesNames = {{"Hand", "Arm", 0}, {"Arm", "", 0}, {"Leg", "", 0}};
  c.BonesCount = 3;
  TMorphAnim a = Anim("Walk", 1);
  // Each track carries its old bone index as X: Hand 0, Arm 1, Leg 2. After the sort the first
  // track must therefore hold 1 and the second 0.
  for (int b = 0; b < 3; ++b) a.Bones.push_back({Translation(float(b))});
  c.Anims = {a};
  TMorphCols one = {c};
  SortAllMorphColBones(one);
  EXPECT_EQ(BoneNames(one[0]), (std::vector<std::string>{"Arm", "Hand", "Leg"}));
  EXPECT_EQ(one[0].Anims[0].Bones[0][0][3][0], 1.0f);
  EXPECT_EQ(one[0].Anims[0].Bones[1][0][3][0], 0.0f);

  // A chain as long as a file may hold is sorted without deep recursion, in little time.
  TMorphCols chain;
  for (int i = 0; i < 100000; ++i)
    chain.push_back(Col("C" + std::to_string(i), i == 0 ? "" : "C" + std::to_string(i - 1)));
  // Reversed, each child stands before its parent, so a sort that recursed along parents would go
  // 100000 levels deep from the first entry.
  std::reverse(chain.begin(), chain.end());
  SortMorphColsByParent(chain);
  EXPECT_EQ(chain.front().Name, "C0");
  EXPECT_EQ(chain.back().Name, "C99999");
}

TEST(MorphSort, SortingEveryCollectionsBonesKeepsHangingPartsOnTheirBones) {
  TMorphCol body = Col("Body");
  body.BonesNames = {{"Hand", "Arm", 0}, {"Leg", "", 0}, {"Arm", "", 0}};
  body.BonesCount = 3;
  TMorphCol glove = Col("Glove", "Body");
  // ParentBone is an index into the parent's bones, so sorting Body's bones must renumber it in
  // the collections that hang on Body, directly or through a proxy.
  glove.ParentBone = 0;  // Hand
  TMorphCol shoe = Col("Shoe", "Body");
  shoe.ParentBone = 1;  // Leg
  TMorphCol copy = Col("Copy");
  copy.IsProxy = true;
  copy.ProxyName = "Body";
  TMorphCol ring = Col("Ring", "Copy");
  ring.ParentBone = 2;  // Arm, through the proxy
  TMorphCol loose = Col("Loose", "Body");
  loose.ParentBone = -1;
  TMorphCols cols = {body, glove, shoe, copy, ring, loose};
  SortAllMorphColBones(cols);
  const std::vector<std::string> bones = BoneNames(cols[0]);
  // Looks indices up by name, so the checks do not depend on where Leg ends up. A name that is not
  // found would give the bone count.
  const auto at = [&](const char* Name) {
    return int32_t(std::find(bones.begin(), bones.end(), Name) - bones.begin());
  };
  // Hand was at 0 and Arm at 2, so this order proves that indices really moved and that the checks
  // below test a renumbering.
  ASSERT_LT(at("Arm"), at("Hand"));
  EXPECT_EQ(cols[1].ParentBone, at("Hand"));
  EXPECT_EQ(cols[2].ParentBone, at("Leg"));
  EXPECT_EQ(cols[4].ParentBone, at("Arm"));
  EXPECT_EQ(cols[5].ParentBone, -1);
}

TEST(MorphSort, PreparingForWritingRepairsLengthsThenSortsCollectionsAndBones) {
  // A child collection before its parent, a bone before its parent, short tracks and a member
  // mesh without frames.
  TMorphCol body = Col("Body");
  body.BonesNames = {{"Hand", "Arm", 0}, {"Arm", "", 0}};
  body.BonesCount = 2;
  body.Anims = {Anim("Walk", 2)};
  TMorphCols cols = {Col("Glove", "Body"), body};
  TMeshA mesh = PointsMesh("M", 3);
  mesh.VertexAnim = true;
  mesh.MorphName = "Body";
  TMeshAs meshes = {mesh};
  // Both arguments are changed in place: the collections are reordered, and the mesh gains its
  // missing frames.
  PrepareMorphDataForWriting(meshes, cols);
  EXPECT_EQ(Names(cols), (std::vector<std::string>{"Body", "Glove"}));
  EXPECT_EQ(BoneNames(cols[0]), (std::vector<std::string>{"Arm", "Hand"}));
  ASSERT_EQ(cols[0].Anims[0].Bones.size(), 2u);
  // Bone 1 is Hand after the sort, and its track has a matrix for both frames although Body began
  // without tracks.
  EXPECT_EQ(cols[0].Anims[0].Bones[1].size(), 2u);
  EXPECT_EQ(cols[0].Anims[0].Colliders.size(), 2u);
  ASSERT_EQ(meshes[0].MAnims.size(), 1u);
  ASSERT_EQ(meshes[0].MAnims[0].size(), 2u);
  EXPECT_EQ(meshes[0].MAnims[0][1].size(), 3u);
}

TEST(MorphCopies, CopiesHaveFullLengthAndSwapsCheckIndices) {
  TMorphAnim src = Anim("Walk", 3);
  // One matrix for three frames: the copy must pad the track with identities instead of taking
  // over the short length.
  src.Bones = {{Translation(1)}};
  TMorphAnim dst;
  CopyMorphAnim(dst, src);
  EXPECT_EQ(dst.Bones[0], (TMorphBone{Translation(1), IdentityHmgMatrix, IdentityHmgMatrix}));
  EXPECT_EQ(dst.Colliders.size(), 3u);

  TMorphCols cols = {Col("A"), Col("B")};
  EXPECT_FALSE(SwapMorphCols(cols, 0, 2));
  EXPECT_TRUE(SwapMorphCols(cols, 0, 1));
  EXPECT_EQ(Names(cols), (std::vector<std::string>{"B", "A"}));
  TMorphCol bones = Col("C");
  bones.BonesCount = 1;
  bones.BonesNames = {{"X", "", 0}, {"Y", "", 0}};
  // There are two names but BonesCount is 1, so index 1 is out of range and the swap is refused.
  EXPECT_FALSE(SwapMorphBones(bones, 0, 1));
}

TEST(MorphMerge, AddedCollectionsAreRenamedWithTheirReferences) {
  TMorphCols model = {Col("Legs"), Col("Torso", "Legs")};
  TMeshAs meshes(3);
  meshes[0].MorphName = "Legs";
  // Builds fresh collections for each round, because appending renames and may empty the ones it
  // is given.
  const auto fileCols = [] {
    TMorphCols f = {Col("legs"), Col("Torso2", "LEGS"), Col("Shadow")};
    f[2].IsProxy = true;
    f[2].ProxyName = "Legs";
    return f;
  };
  TSceneBs scenarios(1);
  scenarios[0].Scenes.resize(1);
  scenarios[0].Scenes[0].Main.ColName = "LEGS";
  scenarios[0].Scenes[0].Parts = {{}, {}};
  scenarios[0].Scenes[0].Parts[1].ColName = "legs";

  // Twice: the second file's legs finds legs1 taken as well.
  for (const char* want : {"legs1", "legs2"}) {
    SCOPED_TRACE(want);
    TMorphCols loaded = fileCols();
    // Index of the first mesh that came with the file. Meshes before it belong to the model, and
    // their references must not follow the file's renaming.
    const size_t first = meshes.size() - 1;
    meshes.back().MorphName = "legs";
    // A copy, because the call renames in place; the original must still say LEGS in the second
    // round.
    TSceneBs fileScenarios = scenarios;
    AppendLoadedMorphCols(model, loaded, meshes, first, fileScenarios);
    const size_t n = model.size();
    EXPECT_EQ(model[n - 3].Name, want);
    EXPECT_EQ(model[n - 2].ParentName, want);
    EXPECT_EQ(model[n - 1].ProxyName, want);
    EXPECT_EQ(meshes.back().MorphName, want);
    EXPECT_EQ(fileScenarios[0].Scenes[0].Main.ColName, want);
    EXPECT_EQ(fileScenarios[0].Scenes[0].Parts[1].ColName, want);
    EXPECT_EQ(fileScenarios[0].Scenes[0].Parts[0].ColName, "");
    // An empty mesh for the next round's file. The one just renamed now counts as the model's own.
    meshes.emplace_back();
  }
  // The model's own meshes and names stay; names not taken stay too.
  EXPECT_EQ(meshes[0].MorphName, "Legs");
  // In the second round legs, Torso2 and Shadow are all taken. Torso2 becomes Torso1, because that
  // lower number is still free, while legs has to go on to legs2.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Legs", "Torso", "legs1", "Torso2", "Shadow",
                                                    "legs2", "Torso1", "Shadow1"}));
}

}  // namespace
