// The SMD reader and writer: sections, bone IDs with gaps, bone padding and refused IDs, shared
// vertices and face groups, animation files, the writer's line forms and a write-read round trip.

#include "formats/smd_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "format_test_support.h"

namespace {

using formattest::ModelsDir;
using formattest::TActorHolder;

void ReadSmd(TGLBaseMesh& Holder, const std::string& Text, const std::string& Name = "walk.smd") {
  formattest::ReadModel<TGLSMDVectorFile>(Holder, Text, "/models/" + Name);
}

std::string WriteSmd(TGLBaseMesh& Holder) {
  TGLSMDVectorFile file(&Holder);
  TBinaryWriter out;
  file.SaveToStream(out);
  return std::string(out.Data().begin(), out.Data().end());
}

const std::string kModel =
    "version 1\n"
    "nodes\n"
    "0 \"root bone\" -1\n"
    "1 \"arm\" 0\n"
    "2 \"hand\" 1\n"
    "end\n"
    "skeleton\n"
    "time 0\n"
    "0 1 2 3 0.1 0.2 0.3\n"
    "2 4 5 6 0 0 0\n"
    "end\n"
    "triangles\n"
    "a.bmp\n"
    "0 0 0 0 0 0 1 0 0\n"
    "1 1 0 0 0 0 1 1 0\n"
    "2 1 1 0 0 0 1 1 1 2 1 0.25 2 0.75\n"
    "a.bmp\n"
    "2 1 1 0 0 0 1 1 1 2 1 0.25 2 0.75\n"
    "1 1 0 0 0 0 1 1 0\n"
    "0 0 1 0 0 0 1 0 1\n"
    "null.bmp\n"
    "0 0 0 0 0 0 1 0 0\n"
    "0 0 0 0 0 0 1 0 0\n"
    "0 0 0 0 0 0 1 0 0\n"
    "end\n";

TEST(SmdFile, ReadsBonesFramesAndSkinnedTriangles) {
  TActorHolder h;
  ReadSmd(h.Actor, kModel);
  TSkeleton& sk = h.Actor.Skeleton;
  ASSERT_EQ(sk.BoneCount(), 3);
  EXPECT_EQ(sk.BoneByID(0)->Name, "root bone");
  EXPECT_EQ(sk.BoneByID(2)->Parent(), sk.BoneByID(1));
  // Bone lines for 0 and 2: the gap at 1 stays at rest, the lists cover every bone.
  ASSERT_EQ(sk.Frames.Count(), 1);
  const TSkeletonFrame& f = sk.Frames[0];
  ASSERT_EQ(f.Position.Count(), 3);
  EXPECT_EQ(f.Position[0], (TAffineVector{1, 2, 3}));
  EXPECT_EQ(f.Position[1], (TAffineVector{0, 0, 0}));
  EXPECT_EQ(f.Position[2], (TAffineVector{4, 5, 6}));
  EXPECT_FLOAT_EQ(f.Rotation[0][2], 0.3f);
  EXPECT_EQ(f.Name, "/models/walk.smd time 0");
  ASSERT_EQ(h.Actor.Animations.Count(), 1);
  EXPECT_EQ(h.Actor.Animations[0]->Name, "walk");
  EXPECT_EQ(h.Actor.Animations[0]->Reference, aarSkeleton);

  ASSERT_EQ(h.Actor.MeshObjects.Count(), 1);
  const auto* m = dynamic_cast<const TSkeletonMeshObject*>(h.Actor.MeshObjects[0]);
  ASSERT_NE(m, nullptr);
  // Materials a, a, null: two face groups; equal vertex lines share one vertex.
  ASSERT_EQ(m->FaceGroups.Count(), 2);
  EXPECT_EQ(m->FaceGroups[0]->MaterialName, "a.bmp");
  EXPECT_EQ(m->FaceGroups[0]->TriangleCount(), 2);
  EXPECT_EQ(m->Vertices.Count(), 4);
  EXPECT_EQ(m->BonesPerVertex(), 2);
  const auto* g = dynamic_cast<const TFGVertexNormalTexIndexList*>(m->FaceGroups[0]);
  ASSERT_NE(g, nullptr);
  const int32_t shared = g->VertexIndices[2];
  EXPECT_EQ(g->VertexIndices[3], shared);
  EXPECT_EQ(m->VerticesBonesWeights(shared, 0), (TVertexBoneWeight{1, 0.25f}));
  EXPECT_EQ(m->VerticesBonesWeights(shared, 1), (TVertexBoneWeight{2, 0.75f}));
  // A nine-item line: its bone at full weight.
  EXPECT_EQ(m->VerticesBonesWeights(g->VertexIndices[1], 0), (TVertexBoneWeight{1, 1.0f}));
  // The texture coordinate (1, 0) is met twice and kept once.
  EXPECT_EQ(g->TexCoordIndices[1], g->TexCoordIndices[4]);
  // "null.bmp" gives a material without texture; other names a texture material.
  ASSERT_NE(h.Library.LibMaterialByName("null.bmp"), nullptr);
  EXPECT_FALSE(h.Library.LibMaterialByName("null.bmp")->Texture.Enabled());
  EXPECT_TRUE(h.Library.LibMaterialByName("a.bmp")->Texture.Enabled());
}

TEST(SmdFile, MaterialOrderGivesGroups) {
  const std::string head =
      "version 1\nnodes\n0 \"b\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n"
      "triangles\n";
  const std::string tri = "0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 0 0\n0 1 1 0 0 0 1 0 0\n";
  for (const auto& [order, groups] :
       std::vector<std::pair<std::string, int32_t>>{{"aab", 2}, {"aba", 3}, {"aaa", 1}}) {
    std::string text = head;
    for (char c : order) text += std::string(1, c) + "\n" + tri;
    TActorHolder h;
    ReadSmd(h.Actor, text + "end\n");
    EXPECT_EQ(h.Actor.MeshObjects[0]->FaceGroups.Count(), groups) << order;
  }
}

TEST(SmdFile, AnimationFileAddsFramesToTheModelRead) {
  TActorHolder h;
  ReadSmd(h.Actor, kModel, "ref.smd");
  const std::string anim =
      "version 1\nnodes\n0 \"other\" -1\nend\nskeleton\n"
      "time 0\n0 1 1 1 0 0 0\n1 0 0 0 0 0 0\n2 0 0 0 0 0 0\n"
      "time 1\n0 2 2 2 0 0 0\nend\n";
  ReadSmd(h.Actor, anim, "run.fast.smd");
  // The bone tree stays the model's; the animation covers the new frames only.
  EXPECT_EQ(h.Actor.Skeleton.BoneByID(0)->Name, "root bone");
  ASSERT_EQ(h.Actor.Skeleton.Frames.Count(), 3);
  EXPECT_EQ(h.Actor.Skeleton.Frames[2].Position.Count(), 3);
  ASSERT_EQ(h.Actor.Animations.Count(), 2);
  EXPECT_EQ(h.Actor.Animations[1]->Name, "run");
  EXPECT_EQ(h.Actor.Animations[1]->StartFrame(), 1);
  EXPECT_EQ(h.Actor.Animations[1]->EndFrame(), 2);
  EXPECT_EQ(h.Actor.MeshObjects.Count(), 1);
}

// An animation file numbers the bones as its model's file did, and may list a bone the model
// no longer has: its poses go to the bones of the same names, the missing bone's are left out.
TEST(SmdFile, AnimationFilePosesGoToTheBonesOfTheirNames) {
  TActorHolder h;
  ReadSmd(h.Actor, kModel, "ref.smd");
  const std::string anim =
      "version 1\nnodes\n0 \"hand\" 3\n1 \"gone\" 2\n2 \"root bone\" -1\n3 \"arm\" 2\nend\n"
      "skeleton\ntime 0\n0 1 0 0 0 0 0\n1 2 0 0 0 0 0\n2 3 0 0 0 0 0\n3 4 0 0 0 0 0\nend\n";
  ReadSmd(h.Actor, anim, "run.smd");
  const TSkeleton& sk = h.Actor.Skeleton;
  ASSERT_EQ(sk.Frames.Count(), 2);
  ASSERT_EQ(sk.Frames[1].Position.Count(), 3);
  for (const auto& [name, x] :
       std::vector<std::pair<std::string, float>>{{"root bone", 3}, {"arm", 4}, {"hand", 1}}) {
    const TSkeletonBone* bone = nullptr;
    for (const TSkeletonBone* b : sk.AllBones())
      if (b->Name == name) bone = b;
    ASSERT_NE(bone, nullptr) << name;
    EXPECT_EQ(sk.Frames[1].Position[bone->BoneID][0], x) << name;
  }
}

std::string ManyEmptyFrames(int32_t Count) {
  std::string text;
  for (int32_t f = 0; f < Count; ++f) text += "time " + std::to_string(f) + "\n";
  return text;
}

// Each bone as the read left it: ID, name and its parent's ID (-1 for a root).
std::map<int32_t, std::pair<std::string, int32_t>> BoneTree(const TSkeleton& Sk) {
  std::map<int32_t, std::pair<std::string, int32_t>> tree;
  for (const TSkeletonBone* b : Sk.AllBones())
    tree[b->BoneID] = {b->Name, b->Parent() ? b->Parent()->BoneID : -1};
  return tree;
}

// An SMD of the bones and frames given as lines, with one triangle.
std::string SmdOf(const std::vector<std::string>& Nodes,
                  const std::vector<std::vector<std::string>>& Frames) {
  std::string text = "version 1\nnodes\n";
  for (const std::string& n : Nodes) text += n + "\n";
  text += "end\nskeleton\n";
  for (size_t f = 0; f < Frames.size(); ++f) {
    text += "time " + std::to_string(f) + "\n";
    for (const std::string& l : Frames[f]) text += l + "\n";
  }
  return text +
         "end\ntriangles\nnull.bmp\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 1 0\n0 0 1 0 0 0 1 0 1\nend\n";
}

// Node lines and frame lines name their bones by ID: any order of them reads to the skeleton
// and the poses of the file listed in ascending order, each pose on its own bone and each bone
// under the parent its line names, also one listed after it.
TEST(SmdFile, NodeAndFrameLinesInAnyOrderReadToTheSameSkeletonAndPoses) {
  const std::vector<std::string> nodes = {"0 \"Root\" -1", "1 \"A\" 0", "2 \"B\" 0",
                                          "3 \"C\" 1",     "4 \"D\" 3", "5 \"E\" -1"};
  std::vector<std::vector<std::string>> frames(2);
  for (int32_t f = 0; f < 2; ++f)
    for (int32_t id = 0; id < 6; ++id)
      frames[static_cast<size_t>(f)].push_back(
          std::to_string(id) + " " + std::to_string(id + 10 * f) + " " + std::to_string(-id) +
          " 0.5 " + std::to_string(0.25 * id) + " 0 " + std::to_string(f));
  TActorHolder sorted;
  ReadSmd(sorted.Actor, SmdOf(nodes, frames));
  const auto tree = BoneTree(sorted.Actor.Skeleton);
  ASSERT_EQ(tree.size(), 6u);
  ASSERT_EQ(tree.at(4), (std::pair<std::string, int32_t>{"D", 3}));
  ASSERT_EQ(sorted.Actor.Skeleton.Frames.Count(), 2);
  ASSERT_EQ(sorted.Actor.Skeleton.Frames[1].Position[4], (TAffineVector{14, -4, 0.5f}));

  // Orders of the node lines and of the frame lines, as positions in the sorted lists.
  const std::vector<std::pair<std::vector<size_t>, std::vector<size_t>>> orders = {
      {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}}, {{5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}},
      {{4, 3, 1, 0, 5, 2}, {2, 0, 5, 1, 4, 3}}, {{1, 0, 2, 4, 5, 3}, {3, 5, 4, 0, 2, 1}},
      {{3, 4, 0, 2, 1, 5}, {1, 2, 0, 3, 5, 4}},
  };
  for (const auto& [nodeOrder, frameOrder] : orders) {
    std::vector<std::string> n;
    for (size_t i : nodeOrder) n.push_back(nodes[i]);
    std::vector<std::vector<std::string>> f(2);
    for (size_t k = 0; k < 2; ++k)
      for (size_t i : frameOrder) f[k].push_back(frames[k][i]);
    const std::string text = SmdOf(n, f);
    TActorHolder h;
    ReadSmd(h.Actor, text);
    EXPECT_EQ(BoneTree(h.Actor.Skeleton), tree) << text;
    ASSERT_EQ(h.Actor.Skeleton.Frames.Count(), 2) << text;
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(h.Actor.Skeleton.Frames[k].Position.Data,
                sorted.Actor.Skeleton.Frames[k].Position.Data)
          << text;
      EXPECT_EQ(h.Actor.Skeleton.Frames[k].Rotation.Data,
                sorted.Actor.Skeleton.Frames[k].Rotation.Data)
          << text;
    }
  }
}

// Parents that name no bone give roots: a parent ID outside the list, the bone itself, or a
// ring of bones naming each other, which is opened at the first of its lines.
TEST(SmdFile, ParentsThatNameNoBoneAboveTheRootGiveRoots) {
  const struct {
    std::vector<std::string> Nodes;
    std::map<int32_t, int32_t> Parents;
  } cases[] = {
      {{"0 \"R\" -1", "1 \"A\" 7", "2 \"B\" 1"}, {{0, -1}, {1, -1}, {2, 1}}},
      {{"0 \"R\" -1", "1 \"A\" 1", "2 \"B\" 1"}, {{0, -1}, {1, -1}, {2, 1}}},
      {{"0 \"R\" -1", "2 \"B\" 1", "1 \"A\" 3", "3 \"C\" 2"}, {{0, -1}, {2, -1}, {3, 2}, {1, 3}}},
      {{"1 \"A\" 0", "0 \"R\" 1"}, {{1, -1}, {0, 1}}},
  };
  for (const auto& c : cases) {
    const std::string text = SmdOf(c.Nodes, {{}});
    TActorHolder h;
    ReadSmd(h.Actor, text);
    std::map<int32_t, int32_t> parents;
    for (const auto& [id, bone] : BoneTree(h.Actor.Skeleton)) parents[id] = bone.second;
    EXPECT_EQ(parents, c.Parents) << text;
  }
}

// Node IDs with gaps read as they are: each bone with its ID under its parent (also one listed
// after it), every frame padded up to the highest ID, each pose at its bone's ID and the
// vertices on the bones their lines name.
TEST(SmdFile, BoneIDsWithGapsReadWithEveryBoneAndPose) {
  const struct {
    std::vector<std::string> Nodes;
    std::map<int32_t, std::pair<std::string, int32_t>> Tree;
  } cases[] = {
      {{"0 \"R\" -1", "5 \"A\" 0", "9 \"B\" 5"}, {{0, {"R", -1}}, {5, {"A", 0}}, {9, {"B", 5}}}},
      {{"3 \"C\" 12", "12 \"B\" 40", "40 \"R\" -1", "7 \"D\" 40"},
       {{3, {"C", 12}}, {12, {"B", 40}}, {40, {"R", -1}}, {7, {"D", 40}}}},
      {{"32767 \"Top\" -1", "1 \"Low\" 32767"}, {{1, {"Low", 32767}}, {32767, {"Top", -1}}}},
  };
  for (const auto& c : cases) {
    // Frame f puts bone ID k at (k, f, 1); the frame lines come highest ID first.
    std::vector<std::vector<std::string>> frames(2);
    for (int32_t f = 0; f < 2; ++f)
      for (auto it = c.Tree.rbegin(); it != c.Tree.rend(); ++it)
        frames[static_cast<size_t>(f)].push_back(std::to_string(it->first) + " " +
                                                 std::to_string(it->first) + " " +
                                                 std::to_string(f) + " 1 0 0 0");
    std::string text = SmdOf(c.Nodes, frames);
    // The triangle on the highest and the lowest ID, one vertex of two links.
    const int32_t high = c.Tree.rbegin()->first, low = c.Tree.begin()->first;
    const std::string h = std::to_string(high), l = std::to_string(low);
    text = text.substr(0, text.find("triangles\n")) + "triangles\nm\n" + h + " 0 0 0 0 0 1 0 0\n" +
           l + " 1 0 0 0 0 1 0 0\n" + h + " 0 1 0 0 0 1 0 0 2 " + h + " 0.5 " + l + " 0.5\nend\n";
    TActorHolder a;
    ReadSmd(a.Actor, text);
    EXPECT_EQ(BoneTree(a.Actor.Skeleton), c.Tree) << text;
    ASSERT_EQ(a.Actor.Skeleton.Frames.Count(), 2);
    for (int32_t f = 0; f < 2; ++f) {
      const TSkeletonFrame& frame = a.Actor.Skeleton.Frames[f];
      ASSERT_EQ(frame.Position.Count(), high + 1);
      for (int32_t id = 0; id <= high; ++id) {
        const TAffineVector want =
            c.Tree.contains(id) ? TAffineVector{static_cast<float>(id), static_cast<float>(f), 1}
                                : TAffineVector{0, 0, 0};
        ASSERT_EQ(frame.Position[id], want) << "ID " << id << " in " << text;
      }
    }
    const auto* m = dynamic_cast<const TSkeletonMeshObject*>(a.Actor.MeshObjects[0]);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Vertices.Count(), 3);
    EXPECT_EQ(m->VerticesBonesWeights(0, 0).BoneID, high);
    EXPECT_EQ(m->VerticesBonesWeights(1, 0).BoneID, low);
    EXPECT_EQ(m->VerticesBonesWeights(2, 0), (TVertexBoneWeight{high, 0.5f}));
    EXPECT_EQ(m->VerticesBonesWeights(2, 1), (TVertexBoneWeight{low, 0.5f}));
  }
}

TEST(SmdFile, MalformedFilesAreRefusedWithTheirMessage) {
  const std::string ok =
      "version 1\nnodes\n0 \"b\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n";
  const std::string tri = "triangles\nm\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 0 0\n0 1 1 0 0 0 1 0 0\n";
  const struct {
    std::string Text, Message;
  } cases[] = {
      {"", "SMD version 1 required"},
      {"version 2\nnodes\n", "SMD version 1 required"},
      {"version 1\nbones\n", "nodes not found"},
      {"version 1\nnodes\n0 \"b\" -1\nend\nframes\n" + tri, "skeleton not found"},
      {"version 1\nnodes\n0 \"b\" -1\nend\nskeleton\nframe 0\nend\n" + tri,
       "time not found, got: frame 0"},
      {ok, "SMD is an animation, load model SMD first."},
      // A bone ID beyond the bones would pad every frame up to it.
      {"version 1\nnodes\n0 \"b\" -1\nend\nskeleton\ntime 0\n2000000000 0 0 0 0 0 0\nend\n" + tri +
           "end\n",
       "names no bone"},
      // Node IDs number the bones of a 16-bit list, each once.
      {"version 1\nnodes\n0 \"a\" -1\n32768 \"b\" 0\nend\nskeleton\ntime 0\nend\n" + tri + "end\n",
       "SMD: bone ID 32768 is out of range (0 to 32767)."},
      {"version 1\nnodes\n-2 \"b\" -1\nend\nskeleton\ntime 0\nend\n" + tri + "end\n",
       "SMD: bone ID -2 is out of range (0 to 32767)."},
      {"version 1\nnodes\n4 \"a\" -1\n0 \"b\" 4\n4 \"c\" 0\nend\nskeleton\ntime 0\nend\n" + tri +
           "end\n",
       "SMD: bone ID 4 is used twice."},
      // Frames padded up to a high ID, more of them than the file's bytes could give.
      {"version 1\nnodes\n0 \"a\" -1\n32767 \"b\" 0\nend\nskeleton\n" + ManyEmptyFrames(64) +
           "end\n" + tri + "end\n",
       "more than a file of"},
      {"version 1\nnodes\nx \"b\" -1\nend\n" + tri, "not a valid integer"},
      {ok + "triangles\nm\n0 0 0 0 0 0 1 0\n", "fewer than nine"},
      {ok + "triangles\nm\n0 0 0 0 0 0 1 0 0 5 0 1\n", "more links"},
      {ok + "triangles\nm\n0 0 0 0 0 0 1 0 0\n", "ends inside a triangle"},
      {ok + tri, "no end"},
      // A number no float holds is refused with its line, not read as an infinity.
      {"version 1\nnodes\n0 \"b\" -1\nend\nskeleton\ntime 0\n0 0 1e39 0 0 0 0\nend\n" + tri +
           "end\n",
       "SMD: '1e39' is beyond the range of a 32-bit float: '0 0 1e39 0 0 0 0'."},
      {ok + "triangles\nm\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 -4e38 0\n0 1 1 0 0 0 1 0 0\nend\n",
       "SMD: '-4e38' is beyond the range of a 32-bit float: '0 1 0 0 0 0 1 -4e38 0'."},
  };
  for (const auto& c : cases) {
    TActorHolder h;
    try {
      ReadSmd(h.Actor, c.Text);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EStreamError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

TEST(SmdFile, WriterLineFormsAndRoundTrip) {
  TActorHolder h;
  ReadSmd(h.Actor, kModel);
  const std::string text = WriteSmd(h.Actor);
  EXPECT_EQ(text.rfind("version 1\r\nnodes\r\n  0 \"root bone\"  -1\r\n  1 \"arm\"   0\r\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("time 0\r\n  0 1.000000 2.000000 3.000000 0.100000 0.200000 0.300000\r\n"),
            std::string::npos);
  // Two positive links: the long form; one link of a two-link mesh: nine items.
  EXPECT_NE(text.find("  1 1.0000 1.0000 0.0000 0.0000 0.0000 1.0000 1.0000 1.0000 2 1 0.2500 2 "
                      "0.7500\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  1 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000 1.0000 0.0000\r\n"),
            std::string::npos);

  TActorHolder back;
  ReadSmd(back.Actor, text);
  EXPECT_EQ(back.Actor.Skeleton.BoneCount(), 3);
  EXPECT_EQ(back.Actor.Skeleton.Frames.Count(), 1);
  const auto* a = h.Actor.MeshObjects[0];
  const auto* b = back.Actor.MeshObjects[0];
  EXPECT_EQ(b->Vertices.Count(), a->Vertices.Count());
  EXPECT_EQ(b->FaceGroups.Count(), a->FaceGroups.Count());
  EXPECT_EQ(b->TriangleCount(), a->TriangleCount());
  EXPECT_EQ(WriteSmd(back.Actor), text);

  // Without a frame the file would have no skeleton block, which readers refuse: nothing is
  // written.
  back.Actor.Skeleton.Frames.Clear();
  TGLSMDVectorFile frameless(&back.Actor);
  TBinaryWriter w;
  EXPECT_THROW(frameless.SaveToStream(w), EInvalidVectorFile);
  EXPECT_EQ(w.Size(), 0);
}

TEST(SmdFile, SamplesRead) {
  const std::string dir = ModelsDir("smd");
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no test data";
  for (const auto& [file, triangles] : std::vector<std::pair<std::string, int32_t>>{
           {"triangle.smd", 1}, {"holy_grailref.smd", 896}}) {
    TActorHolder h;
    TGLSMDVectorFile reader(&h.Actor);
    reader.ResourceName = dir + "/" + file;
    const auto bytes = ReadFileBytes(reader.ResourceName);
    TBinaryReader in(bytes);
    reader.LoadFromStream(in);
    EXPECT_EQ(h.Actor.MeshObjects.TriangleCount(), triangles) << file;
  }
}

}  // namespace
