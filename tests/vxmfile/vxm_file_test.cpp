/*
 * Tests the native model file from two sides. Fixture models are saved to bytes, loaded into a
 * fresh model and compared field by field, and byte strings built or patched by hand go to the
 * loader to check which files it refuses, which it reads with a warning and what it skips.
 * SaveModel and LoadModel take a model through engine objects, while TLoaded stops at those
 * objects so that a test can look at the codec's ErrorText and Messages. The hand-made files rely
 * on one layout: an 8-byte signature, then chunks with a 12-byte header of tag, size and count,
 * nested inside one container chunk.
 */
#include "vxmfile/vxm_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "../hand_bytes.h"
#include "engine/worker_threads.h"
#include "morph_expect.h"
#include "vxm_fixtures.h"

namespace {

using namespace vxmfixtures;

// The physics as the file stores it (colours and ids are not stored).
std::vector<uint8_t> PhysicsBytes(const TPhysicsDescription& p, const TMeshAs& meshes) {
  // Both sides of a comparison pass through WritePhysicsChunk, so a new physics field is compared
  // only once that writer stores it. The mesh names are joined first because the geoms refer to
  // meshes by name and the writer needs the list to resolve them.
  std::string names;
  JoinMeshNames(meshes, "\r\n", names);
  TBinaryWriter w;
  WritePhysicsChunk(w, names, p.Bodies, p.Joints);
  return w.Take();
}

// Every stored field; the bone name comes back as the skeleton spells it.
void ExpectSameColliders(const TSkelCollidersList& got, const TSkelCollidersList& want,
                         const TSkelBones& bones) {
  // The sizes are asserted before the loops index both lists. An ASSERT in a helper returns from
  // the helper only, so the calling test goes on after a failure here.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t l = 0; l < want.size(); ++l) {
    EXPECT_EQ(got[l].Name, want[l].Name);
    ASSERT_EQ(got[l].Colliders.size(), want[l].Colliders.size());
    for (std::size_t i = 0; i < want[l].Colliders.size(); ++i) {
      const TSkelCollider &g = got[l].Colliders[i], &w = want[l].Colliders[i];
      // The wanted collider still carries the name as the fixture spelled it, so its bone is
      // looked up here. TestColliders writes "bone1": when that resolves to id 1, the loaded name
      // has to be "Bone1". The id also serves as an index, which holds because AddSkeleton gives
      // each bone its position as ID. An unresolved name gives a negative id and an empty name.
      const int16_t id = BoneIDByName(w.BoneName, bones);
      EXPECT_EQ(g.BoneID, id);
      EXPECT_EQ(g.BoneName, id < 0 ? std::string() : bones[static_cast<std::size_t>(id)].Name);
      EXPECT_EQ(g.Name, w.Name);
      EXPECT_EQ(g.ColliderType, w.ColliderType);
      EXPECT_EQ(g.Matrix, w.Matrix);
      EXPECT_EQ(g.Scale, w.Scale);
      EXPECT_EQ(g.Tag, w.Tag);
      EXPECT_EQ(g.Visible, w.Visible);
      EXPECT_EQ(g.TagFloat, w.TagFloat);
      // The axes are compared as raw memory, so the floats must match bit for bit: 0 and -0 would
      // count as different here, though EXPECT_EQ takes them as equal.
      EXPECT_EQ(std::memcmp(&g.Axis1, &w.Axis1, sizeof(TColliderAxis)), 0);
      EXPECT_EQ(std::memcmp(&g.Axis2, &w.Axis2, sizeof(TColliderAxis)), 0);
    }
  }
}

using TBytes = THandBytes;

// A file of the given top-level chunks (the container's count = their number unless given).
std::vector<uint8_t> FileOf(const std::vector<uint8_t>& chunks, int32_t count) {
  TBytes b;
  // The signature takes bytes 0 to 7, the container's tag 8 to 11, its size 12 to 15 and its count
  // 16 to 19, so the first inner chunk starts at byte 20. The damage tests patch these offsets
  // directly and must change with this layout.
  b.S("Vexmo3D1").Chunk("VXM1", count, chunks);
  return b.B;
}

// MAL1 with an empty MAT1 and MSL1 without meshes: what an empty model writes.
std::vector<uint8_t> EmptyModelChunks() {
  TBytes mat;
  mat.U8(3).I32(0);
  TBytes mal;
  // Sizes nest from the inside out. MAT1 has a body of 5 bytes and takes 17 with its header, so
  // MAL1 has size 17 and takes 29. MSL1 is a bare header of 12, which makes 41 bytes here and a
  // file of 61 with the 20 that FileOf puts in front.
  mal.Chunk("MAT1", 0, mat.B);
  TBytes b;
  b.Chunk("MAL1", 1, mal.B).Chunk("MSL1", 0, {});
  return b.B;
}

// The model is taken by value because SaveModel changes it: SideData resolves the colliders' bones
// and the proxies' mesh indexes in place. The caller's model stays as the fixture built it and can
// still serve as the expected value. A failed save is reported but does not stop the test, which
// then receives whatever was written.
std::vector<uint8_t> Saved(TVXMModel m) {
  TBinaryWriter w;
  std::string error;
  EXPECT_TRUE(SaveModel(m, w, FullOptions(m.Skeleton), &error)) << error;
  return w.Data();
}

// A file loaded into engine objects as the open dispatch loads it.
struct TLoaded {
  // The actor is given a pointer to the Library member beside it, so a TLoaded must stay where it
  // was built: the actor of a copy would still point at the first object's library.
  TGLActor Actor;
  TGLMaterialLibrary Library;
  TVXMFileData Data;
  TVXMSave2 Codec;
  bool Ok = false;
  explicit TLoaded(const std::vector<uint8_t>& file) {
    TBinaryReader r(file);
    Actor.MaterialLibrary = &Library;
    // The last argument is false for opening a file afresh. With true the file is added to what is
    // already loaded, as the picture test does.
    Ok = Codec.LoadFromStream(r, &Actor, Data, false);
  }
};

// The got model comes from a load and the want model is the untouched fixture. Counts are asserted
// before their elements are indexed, and the first wrong count ends the whole comparison, so later
// sections go unreported until it is mended.
void ExpectSameModel(const TVXMModel& got, const TVXMModel& want) {
  ASSERT_EQ(got.Meshes.size(), want.Meshes.size());
  for (std::size_t i = 0; i < want.Meshes.size(); ++i) {
    SCOPED_TRACE("mesh " + std::to_string(i));
    const TMeshA &g = got.Meshes[i], &w = want.Meshes[i];
    EXPECT_EQ(g.Name, w.Name);
    EXPECT_EQ(g.MeshType, w.MeshType);
    ASSERT_EQ(g.Points.size(), w.Points.size());
    for (std::size_t p = 0; p < w.Points.size(); ++p) {
      EXPECT_EQ(g.Points[p].Position(), w.Points[p].Position()) << "point " << p;
    }
    // The second texture layer and its indexes are compared only if the wanted mesh has that
    // layer. Without one, whatever the loaded mesh holds there is left unchecked.
    const bool lightMap = !w.Textr1[1].empty();
    for (int l = 0; l < (lightMap ? 2 : 1); ++l) {
      ASSERT_EQ(g.Textr1[l].size(), w.Textr1[l].size()) << "layer " << l;
      for (std::size_t t = 0; t < w.Textr1[l].size(); ++t) {
        EXPECT_EQ(float{g.Textr1[l][t].U}, float{w.Textr1[l][t].U});
        EXPECT_EQ(float{g.Textr1[l][t].V}, float{w.Textr1[l][t].V});
      }
    }
    ASSERT_EQ(g.FaceG.size(), w.FaceG.size());
    for (std::size_t f = 0; f < w.FaceG.size(); ++f) {
      const TFaceA &gf = g.FaceG[f], &wf = w.FaceG[f];
      EXPECT_EQ(gf.Name, wf.Name);
      EXPECT_EQ(gf.Material, wf.Material);
      EXPECT_EQ(gf.Material2, wf.Material2);
      EXPECT_EQ(gf.Visible, wf.Visible);
      ASSERT_EQ(gf.FgTrig.size(), wf.FgTrig.size());
      for (std::size_t t = 0; t < wf.FgTrig.size(); ++t) {
        const TTrigA &gt = gf.FgTrig[t], &wt = wf.FgTrig[t];
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(gt.Corner(c), wt.Corner(c));
          EXPECT_EQ(int32_t{gt.TexInd[0][c]}, int32_t{wt.TexInd[0][c]});
          if (lightMap) {
            EXPECT_EQ(int32_t{gt.TexInd[1][c]}, int32_t{wt.TexInd[1][c]});
          }
        }
        EXPECT_EQ(uint32_t{gt.SmoothGroups}, uint32_t{wt.SmoothGroups}) << "triangle " << t;
      }
    }
    // The one-slot fixture shows that this bone is taken from the weight. On its grid of 4 points
    // per row, point 4 starts with Bone (0 + 1) % 4 = 1 while its weight names bone 4 % 4 = 0, so
    // 0 has to come back. Without a skeleton neither branch runs, because weights are saved only
    // through an actor.
    if (want.Skeleton && w.BoneWeights.size() == 1 && g.BoneWeights.empty()) {
      // A single full weight comes back as the point's own bone.
      for (std::size_t p = 0; p < w.Points.size(); ++p) {
        EXPECT_EQ(int32_t{g.Points[p].Bone}, w.BoneWeights[0][p].BoneID) << "point " << p;
      }
    } else if (want.Skeleton && !w.BoneWeights.empty()) {
      ASSERT_EQ(g.BoneWeights.size(), w.BoneWeights.size());
      for (std::size_t s = 0; s < w.BoneWeights.size(); ++s) {
        ASSERT_EQ(g.BoneWeights[s].size(), w.BoneWeights[s].size());
        for (std::size_t p = 0; p < w.BoneWeights[s].size(); ++p) {
          EXPECT_EQ(g.BoneWeights[s][p].BoneID, w.BoneWeights[s][p].BoneID);
          EXPECT_EQ(g.BoneWeights[s][p].Weight, w.BoneWeights[s][p].Weight);
        }
      }
    }
    if (w.MeshType == mtProxy) {
      const auto &gi = g.Proxies.Items, &wi = w.Proxies.Items;
      ASSERT_EQ(gi.size(), wi.size());
      for (std::size_t k = 0; k < wi.size(); ++k) {
        EXPECT_EQ(gi[k].Name, wi[k].Name);
        EXPECT_EQ(gi[k].ParentName, wi[k].ParentName);
        // The file keeps the target mesh as an index, and LoadModel turns it back into a name.
        // Equal names therefore show that the index was resolved on saving and still points at the
        // right mesh after loading.
        EXPECT_EQ(gi[k].MeshName, wi[k].MeshName);
        EXPECT_EQ(gi[k].Visible, wi[k].Visible);
        EXPECT_EQ(gi[k].Expand, wi[k].Expand);
        EXPECT_EQ(gi[k].Mirror, wi[k].Mirror);
        EXPECT_EQ(gi[k].ProxyType, wi[k].ProxyType);
        EXPECT_EQ(gi[k].SplineMeshCount, wi[k].SplineMeshCount);
        EXPECT_EQ(gi[k].SplineIndent, wi[k].SplineIndent);
        EXPECT_EQ(gi[k].SelNode, wi[k].SelNode);
        ASSERT_EQ(gi[k].SplineNodes.size(), wi[k].SplineNodes.size());
        for (std::size_t n = 0; n < wi[k].SplineNodes.size(); ++n) {
          EXPECT_EQ(std::memcmp(&gi[k].SplineNodes[n], &wi[k].SplineNodes[n], 41), 0);
        }
        // Matrices get a small tolerance here, as bone frames do further down, while the fields
        // above must match exactly.
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) EXPECT_NEAR(gi[k].Matrix[r][c], wi[k].Matrix[r][c], 1e-6);
      }
    }
  }
  EXPECT_EQ(got.Skeleton, want.Skeleton);
  ASSERT_EQ(got.Bones.size(), want.Bones.size());
  for (std::size_t b = 0; b < want.Bones.size(); ++b) {
    EXPECT_EQ(got.Bones[b].Name, want.Bones[b].Name);
    EXPECT_EQ(got.Bones[b].ID, want.Bones[b].ID);
    EXPECT_EQ(got.Bones[b].Parent, want.Bones[b].Parent);
  }
  ASSERT_EQ(got.Anims.size(), want.Anims.size());
  for (std::size_t a = 0; a < want.Anims.size(); ++a) {
    const TSkelAnim &ga = got.Anims[a], &wa = want.Anims[a];
    EXPECT_EQ(ga.Name, wa.Name);
    EXPECT_EQ(ga.Mode, wa.Mode);
    EXPECT_EQ(ga.Interval, wa.Interval);
    ASSERT_EQ(ga.Frames.size(), wa.Frames.size());
    for (std::size_t f = 0; f < wa.Frames.size(); ++f) {
      ASSERT_EQ(ga.Frames[f].size(), wa.Frames[f].size());
      for (std::size_t b = 0; b < wa.Frames[f].size(); ++b) {
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(ga.Frames[f][b].Position[k], wa.Frames[f][b].Position[k], 1e-5);
          EXPECT_NEAR(ga.Frames[f][b].Rotation[k], wa.Frames[f][b].Rotation[k], 1e-5);
        }
      }
    }
  }
  EXPECT_EQ(got.Info, want.Info);
  ASSERT_EQ(got.Schemes.size(), want.Schemes.size());
  for (std::size_t s = 0; s < want.Schemes.size(); ++s) {
    EXPECT_EQ(got.Schemes[s].Name, want.Schemes[s].Name);
    EXPECT_EQ(std::memcmp(got.Schemes[s].Lights.data(), want.Schemes[s].Lights.data(), 752), 0);
  }
  // Scenarios are compared as written bytes, so a new field counts only once WriteScenariosChunk
  // stores it.
  EXPECT_EQ(ScenarioBytes(got.Scenarios), ScenarioBytes(want.Scenarios));
  ExpectSameMorphCols(got.MorphCols, want.MorphCols);
  ExpectSameVertexAnims(got.Meshes, want.Meshes);
  EXPECT_EQ(PhysicsBytes(got.Physics, got.Meshes), PhysicsBytes(want.Physics, want.Meshes));
  ExpectSameColliders(got.Colliders, want.Colliders, want.Bones);
  EXPECT_EQ(got.Picture.isNull(), want.Picture.isNull());
  if (!want.Picture.isNull()) {
    ASSERT_EQ(got.Picture.size(), want.Picture.size());
    // One pixel stands for the picture, so a fixture picture needs more than 5 pixels each way.
    // TestPicture gives it red and green 5 * 16 = 80, and the lossy coding may move each to
    // anything from 56 to 104.
    const QColor gc = got.Picture.pixelColor(5, 5), wc = want.Picture.pixelColor(5, 5);
    EXPECT_NEAR(gc.red(), wc.red(), 24);  // stored as JPEG
    EXPECT_NEAR(gc.green(), wc.green(), 24);
  }
  ASSERT_EQ(got.Textures.size(), want.Textures.size());
  for (std::size_t t = 0; t < want.Textures.size(); ++t) {
    EXPECT_EQ(got.Textures[t].first, want.Textures[t].first);
    // The pixel format may change on the way through the file, so both images are brought to one
    // format first. The pixels must then be equal, with no tolerance as for the picture.
    EXPECT_EQ(got.Textures[t].second.convertToFormat(QImage::Format_RGB888),
              want.Textures[t].second.convertToFormat(QImage::Format_RGB888));
  }
}

TEST(VXMFile, ModelRoundTripIsLossless) {
  for (auto& [title, model] : Fixtures()) {
    SCOPED_TRACE(title);
    const std::vector<uint8_t> bytes = Saved(model);
    TBinaryReader r(bytes);
    TVXMModel back;
    TGLMaterialLibrary lib;
    std::string error;
    ASSERT_TRUE(LoadModel(r, back, lib, &error)) << error;
    ExpectSameModel(back, model);
    // A second save of what was read gives the same bytes (but for the JPEG, coded anew).
    if (model.Picture.isNull()) {
      // This also covers what ExpectSameModel does not look at: stored data that changed on the
      // way in would show up as different bytes on the way out.
      EXPECT_EQ(Saved(back), bytes);
    }
  }
}

// Under the tests' threaded setting the save of a small model makes its lists and writes its mesh
// chunks in ranges on several threads, as the save of a model of millions of items does, and
// writes the same bytes as on one thread; read back, the load's conversion runs in ranges too and
// gives the same model. These are the sections the fuzz harness vxm_threads_fuzz reaches.
TEST(VXMFile, ThreadedSaveAndLoadOfSmallModelsGiveWhatOneThreadGives) {
  std::set<std::string> reached;
  for (auto& [title, model] : Fixtures()) {
    SCOPED_TRACE(title);
    // The reference bytes are made before the threaded setting exists. The setting lasts as long
    // as the sections object, so the inner block keeps it away from this save and from the
    // comparisons below.
    const std::vector<uint8_t> bytes = Saved(model);
    std::vector<uint8_t> threaded;
    TVXMModel back;
    {
      const TThreadedSectionsForTests sections(4, size_t{1} << 14);
      threaded = Saved(model);
      TBinaryReader r(threaded);
      TGLMaterialLibrary lib;
      std::string error;
      ASSERT_TRUE(LoadModel(r, back, lib, &error)) << error;
      // The names must be read while the sections object is alive. Only the part after the last
      // slash is kept, so "a/b/mesh_chunks.cpp:12" becomes "mesh_chunks.cpp:12". A name without a
      // slash stays whole, because npos + 1 wraps to 0.
      for (const std::string& section : sections.Reached())
        reached.insert(section.substr(section.find_last_of('/') + 1));
    }
    // This holds for the fixture with a picture too: both saves code the same source image, unlike
    // a second save of a picture that was already decoded once.
    EXPECT_EQ(threaded, bytes);
    ExpectSameModel(back, model);
  }
  // The set is gathered over all fixtures, so it is enough that one of them reaches each source.
  // The colon ends the file name, which keeps a longer name with the same beginning from matching.
  const auto reachedIn = [&](const std::string& Source) {
    return std::any_of(reached.begin(), reached.end(),
                       [&](const std::string& s) { return s.starts_with(Source + ":"); });
  };
  EXPECT_TRUE(reachedIn("model_to_engine.cpp"));
  EXPECT_TRUE(reachedIn("mesh_chunks.cpp"));
  EXPECT_TRUE(reachedIn("engine_to_model.cpp"));
}

TEST(VXMFile, GoldenBytesOfAnEmptyModel) {
  EXPECT_EQ(Saved(TVXMModel{}), FileOf(EmptyModelChunks(), 2));

  TVXMModel m;
  m.Info = "hi";
  m.Schemes = {DefaultLightScheme()};
  // This fixes the order of the chunks as well as their bytes: the info text comes before the
  // materials and meshes, the light schemes after them. The text is stored bare, so INF1 has a
  // size of 2 for "hi".
  TBytes want;
  want.Chunk("INF1", 1, TBytes().S("hi").B);
  want.Raw(EmptyModelChunks().data(), EmptyModelChunks().size());
  TBinaryWriter lig;
  WriteLightScheme(lig, DefaultLightScheme());
  want.Chunk("LGS1", 1, lig.Data());
  EXPECT_EQ(Saved(m), FileOf(want.B, 4));
}

TEST(VXMFile, ContainerWalk) {
  const std::vector<uint8_t> empty = EmptyModelChunks();
  struct Case {
    const char* Title;
    std::vector<uint8_t> File;
    bool Ok;
    std::size_t Meshes;
    bool Skeleton;
  };
  TBytes upper;
  upper.S("VEXMO3D1").Chunk("VXM1", 2, empty);
  TBytes unknown;
  // The count of 5 does not fit the three body bytes, so the loader can reach the chunks behind
  // this one only by stepping over it with the size field.
  unknown.Chunk("MSL2", 5, {1, 2, 3}).Raw(empty.data(), empty.size());
  TBytes lateSkeleton;
  // The order of chunks matters: a skeleton is taken only ahead of the mesh list. The two body
  // bytes are not read as bones here, and the load still succeeds with SkeletonLoaded false.
  lateSkeleton.Raw(empty.data(), empty.size()).Chunk("SKL1", 3, {0xFF, 0xFF});
  TBytes orphans;
  orphans.Chunk("ANS1", 1, {7}).Chunk("CLL1", 1, {7}).Raw(empty.data(), empty.size());
  TBytes extra;
  // The third chunk lies inside the container's size, but the file is built with a count of 2. The
  // count ends the walk, so Info must stay empty.
  extra.Raw(empty.data(), empty.size()).Chunk("INF1", 1, TBytes().S("beyond the count").B);
  const std::vector<Case> cases = {
      {"signature in capitals", upper.B, true, 0, false},
      {"no chunks", FileOf({}, 0), true, 0, false},
      {"unknown tag skipped", FileOf(unknown.B, 3), true, 0, false},
      {"skeleton after meshes skipped", FileOf(lateSkeleton.B, 3), true, 0, false},
      {"animations and colliders without skeleton skipped", FileOf(orphans.B, 4), true, 0, false},
      {"chunks beyond the count unread", FileOf(extra.B, 2), true, 0, false},
      {"wrong signature", TBytes().S("Vexmo3D2").Chunk("VXM1", 2, empty).B, false, 0, false},
      {"too short for a signature", TBytes().S("Vexm").B, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TLoaded l(c.File);
    const TGLActor& actor = l.Actor;
    const TVXMFileData& d = l.Data;
    const TVXMSave2& codec = l.Codec;
    EXPECT_EQ(l.Ok, c.Ok) << codec.ErrorText;
    // ErrorText is reserved for a refused file. Skipping a chunk must leave it empty.
    EXPECT_EQ(codec.ErrorText.empty(), c.Ok);
    EXPECT_EQ(actor.MeshObjects.Count(), static_cast<int32_t>(c.Meshes));
    EXPECT_EQ(d.SkeletonLoaded, c.Skeleton);
    EXPECT_TRUE(d.Info.empty());
  }
}

// A damaged header is refused: a negative count or size comes from no writer, and reading
// nothing would pass an empty model off as the file. What the loader skips by the rules (a tag
// it does not know, bytes past the counted chunks) is read around, and the warnings say so.
TEST(VXMFile, DamagedFilesAreRefusedOrWarnOfSkippedData) {
  TVXMModel m;
  m.Meshes.push_back(GridMesh("Only", {}));
  const std::vector<uint8_t> good = Saved(m);
  // Offsets of the top-level chunks: MAL1, then MSL1.
  std::vector<std::size_t> at;
  // The walk starts behind the signature and the container header. Each step adds the 12 header
  // bytes to the size found at offset 4, since the size covers the body alone.
  for (std::size_t p = 20; p + 12 <= good.size();) {
    at.push_back(p);
    int32_t size = 0;
    std::memcpy(&size, good.data() + p + 4, 4);
    p += 12 + static_cast<std::size_t>(size);
  }
  ASSERT_EQ(at.size(), 2u);
  ASSERT_EQ(std::memcmp(good.data() + at[1], "MSL1", 4), 0);
  // Each case patches its own copy in place, so the file keeps its length and only the chosen
  // bytes differ. The offset plus n must stay within the file.
  const auto with = [&](std::size_t offset, const void* bytes, std::size_t n) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + offset, bytes, n);
    return b;
  };
  const int32_t minus1 = -1, minus5 = -5, one = 1;
  std::vector<uint8_t> tail = good;
  tail.insert(tail.end(), {'I', 'N', 'F', '1', 0, 0, 0, 0, 1, 0, 0, 0});
  int32_t grown = 0;
  std::memcpy(&grown, tail.data() + 12, 4);
  // The container has to grow by the 12 bytes of the added header, while its count stays 2.
  // Otherwise the new chunk would lie behind the container and not inside it, past the counted
  // chunks.
  grown += 12;
  std::memcpy(tail.data() + 12, &grown, 4);
  TBytes physics;
  // The sound chunks are taken over without their first 20 bytes, because FileOf writes a new
  // signature and container header with a count of 3.
  physics.Raw(good.data() + 20, good.size() - 20).Chunk("PHS1", 3, {1, 2, 3});

  struct Case {
    const char* Title;
    std::vector<uint8_t> File;
    bool Ok;
    // In the error text when refused, else in the one warning.
    const char* Says;
    std::size_t Meshes;
  };
  const std::vector<Case> cases = {
      {"negative container count", with(16, &minus5, 4), false, "negative chunk count (-5)", 0},
      {"negative container size", with(12, &minus1, 4), false, "negative size (-1)", 0},
      {"negative mesh count", with(at[1] + 8, &minus1, 4), false, "MSL1", 0},
      {"negative material size", with(at[0] + 4, &minus1, 4), false, "MAL1", 0},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 9), false, "cut short", 0},
      {"damaged mesh list tag", with(at[1], "\0SL1", 4), true, "\\x00SL1. ", 0},
      {"damaged material list tag",
       with(at[0],
            "MA\xFF"
            "1",
            4),
       true, "MA\\xFF1. ", 1},
      {"chunks past the count", with(16, &one, 4), true, "skipped", 0},
      {"an unknown physics layout", FileOf(physics.B, 3), true, "PHS1. ", 1},
      {"a chunk past the count", tail, true, "12 bytes after the 2 chunks", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TLoaded l(c.File);
    const TGLActor& actor = l.Actor;
    const TVXMSave2& codec = l.Codec;
    EXPECT_EQ(l.Ok, c.Ok) << codec.ErrorText;
    if (c.Ok) {
      EXPECT_EQ(actor.MeshObjects.Count(), static_cast<int32_t>(c.Meshes));
      // One fault must give exactly one warning, so a message repeated at several levels fails
      // here too.
      ASSERT_EQ(codec.Messages.size(), 1u);
      EXPECT_NE(codec.Messages[0].find(c.Says), std::string::npos) << codec.Messages[0];
      EXPECT_NE(codec.Messages[0].find("skipped"), std::string::npos) << codec.Messages[0];
    } else {
      EXPECT_NE(codec.ErrorText.find(c.Says), std::string::npos) << codec.ErrorText;
    }
  }
  // The good file reads without a word.
  TBinaryReader r(good);
  TVXMModel back;
  TGLMaterialLibrary lib;
  TChunkMessages messages;
  ASSERT_TRUE(LoadModel(r, back, lib, nullptr, &messages));
  EXPECT_TRUE(messages.empty());
}

// A scenario chunk that cannot be read adds nothing and stops nothing: the chunks after it load.
TEST(VXMFile, DamagedScenarioChunkIsLeftOut) {
  const std::vector<uint8_t> empty = EmptyModelChunks();
  // The chunk header is written for the shortened body, so the container around it stays sound.
  // Only the reading of the scenario itself fails, and the INF1 behind it shows that the loader
  // moved on to the right place.
  const std::vector<uint8_t> good = ScenarioBytes(TestScenarios());
  for (const auto& [title, body] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
           {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
           {"unknown type", TBytes().U8(9).B}}) {
    SCOPED_TRACE(title);
    TBytes chunks;
    chunks.Raw(empty.data(), empty.size()).Chunk("SCN1", 3, body);
    chunks.Chunk("INF1", 1, TBytes().S("after").B);
    TLoaded l(FileOf(chunks.B, 4));
    ASSERT_TRUE(l.Ok) << l.Codec.ErrorText;
    EXPECT_TRUE(l.Data.Scenarios.empty());
    EXPECT_EQ(l.Data.Info, "after");
    ASSERT_EQ(l.Codec.Messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the message has to open
    // with the tag.
    EXPECT_EQ(l.Codec.Messages[0].rfind("SCN1. ", 0), 0u) << l.Codec.Messages[0];
  }
}

TEST(VXMFile, PictureChunks) {
  TVXMModel m;
  m.Picture = TestPicture(16, 16);
  const std::vector<uint8_t> bytes = Saved(m);

  // Adding a file keeps the current picture.
  TGLActor actor;
  TGLMaterialLibrary lib;
  actor.MaterialLibrary = &lib;
  TVXMFileData d;
  // The current picture is 4 x 4 and the one in the file 16 x 16, so the size alone tells which of
  // them survived.
  d.Picture = TestPicture(4, 4);
  TVXMSave2 codec;
  TBinaryReader r(bytes);
  ASSERT_TRUE(codec.LoadFromStream(r, &actor, d, true));
  EXPECT_EQ(d.Picture.size(), QSize(4, 4));

  TBinaryReader t(bytes);
  const QImage thumb = ReadVXMThumbnailFromStream(t);
  EXPECT_EQ(thumb.size(), QSize(16, 16));
  EXPECT_EQ(thumb.format(), QImage::Format_RGB888);
  const std::vector<uint8_t> none = Saved(TVXMModel{});
  TBinaryReader n(none);
  EXPECT_TRUE(ReadVXMThumbnailFromStream(n).isNull());

  // A picture count of 2 is refused with its message; the chunk after it is still read.
  TBytes img;
  // The picture's own header is type 0, an extension length of 4 and a data size of 0, then the
  // extension. It is in order for one picture, which leaves the chunk count of 2 as the reason for
  // the refusal.
  img.I32(0).I32(4).I32(0).S(".jpg");
  TBytes chunks;
  chunks.Chunk("IMG1", 2, img.B).Chunk("INF1", 1, TBytes().S("after").B);
  const std::vector<uint8_t> file = FileOf(chunks.B, 2);
  TBinaryReader f(file);
  TVXMFileData d2;
  // The picture is set beforehand so that a null one afterwards proves that opening a file drops
  // the old picture even when the new one is refused. The codec is used for the second time here,
  // so the single message also shows that Messages holds the last load only.
  d2.Picture = TestPicture(2, 2);
  ASSERT_TRUE(codec.LoadFromStream(f, &actor, d2, false));
  EXPECT_TRUE(d2.Picture.isNull());
  EXPECT_EQ(d2.Info, "after");
  ASSERT_EQ(codec.Messages.size(), 1u);
  EXPECT_NE(codec.Messages[0].find("Error Screenshot number. 1 <> 2"), std::string::npos);
}

// BMP pictures are read too; a header claiming more pixels than its bytes can hold is refused
// before anything is allocated for it.
TEST(VXMFile, ScreenshotKindsAndSizes) {
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(TestPicture(6, 5).save(&buffer, "BMP"));
  auto body = [](const std::string& ext, const QByteArray& data) {
    TBytes b;
    b.I32(0).I32(static_cast<int32_t>(ext.size())).I32(static_cast<int32_t>(data.size())).S(ext);
    return b.Raw(data.constData(), static_cast<std::size_t>(data.size())).B;
  };
  QByteArray huge = bmp;
  const int32_t side = 16000;
  // A BMP header keeps the width at byte 18 and the height at byte 22. The patched header claims
  // 16000 * 16000 = 256 million pixels, about 768 MB at three bytes each, over the data of a
  // picture of 30 pixels.
  std::memcpy(huge.data() + 18, &side, 4);
  std::memcpy(huge.data() + 22, &side, 4);
  const std::vector<std::tuple<const char*, std::vector<uint8_t>, bool>> cases = {
      {"bmp", body(".BMP", bmp), true},
      {"png is not a kind", body(".png", bmp), false},
      {"claims 16000 x 16000", body(".bmp", huge), false},
      {"type 1", TBytes().I32(1).I32(4).I32(0).S(".jpg").B, false},
  };
  for (const auto& [title, bytes, ok] : cases) {
    SCOPED_TRACE(title);
    TBinaryReader r(bytes);
    // Starting from a valid picture shows that a refusal clears it and does not merely leave it
    // alone.
    QImage picture = TestPicture(2, 2);
    TChunkMessages messages;
    EXPECT_EQ(ReadScreenshotChunk(r, picture, 1, &messages), ok);
    EXPECT_EQ(picture.isNull(), !ok);
    EXPECT_EQ(messages.empty(), ok);
  }
}

TEST(VXMFile, RefusedLightSchemeEndsTheLoad) {
  TBinaryWriter lig;
  WriteLightScheme(lig, DefaultLightScheme());
  std::vector<uint8_t> record = lig.Data();
  record[8] = 7;  // seven lights
  TBytes chunks;
  // The chunk is whole and its size is right, so the refusal comes from the record's content.
  // Unlike a bad scenario chunk, which is left out with a warning, this one fails the load and is
  // named in ErrorText.
  chunks.Chunk("LGS1", 1, record);
  const std::vector<uint8_t> file = FileOf(chunks.B, 1);
  TBinaryReader r(file);
  TGLActor actor;
  TVXMFileData d;
  TVXMSave2 codec;
  EXPECT_FALSE(codec.LoadFromStream(r, &actor, d, false));
  EXPECT_NE(codec.ErrorText.find("LGS1"), std::string::npos);
}

// Truncated and mutated files fail with a message or load what is sound; never a crash, a
// hang or an allocation the file cannot back.
TEST(VXMFile, CorruptFilesFailCleanly) {
  TVXMModel m;
  AddProxies(m);
  AddSkeleton(m, 2);
  m.Meshes[0].BoneWeights.clear();
  m.Schemes = {DefaultLightScheme()};
  m.Info = "info";
  const std::vector<uint8_t> good = Saved(m);
  auto load = [](const std::vector<uint8_t>& bytes, std::string& error) {
    TBinaryReader r(bytes);
    TVXMModel back;
    TGLMaterialLibrary lib;
    return LoadModel(r, back, lib, &error);
  };
  // The step grows with the position: every length up to 64 is tried, then every second one, and
  // from 128 every third. The headers at the front are cut at each byte while a long file stays
  // quick to test. Every shortened file must be refused, the empty one included.
  for (std::size_t n = 0; n < good.size(); n += 1 + n / 64) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    std::string error;
    EXPECT_FALSE(load(cut, error));
    EXPECT_FALSE(error.empty());
  }
  // Every 32-bit field set to hostile values in turn.
  for (std::size_t at = 8; at + 4 <= good.size(); at += 4) {
    for (int32_t v : {-1, 0x7FFFFFFF, 0x10000}) {
      std::vector<uint8_t> bad = good;
      std::memcpy(bad.data() + at, &v, 4);
      std::string error;
      // Loading may succeed, since a changed coordinate or colour is still a valid value. Only a
      // failure without a message is wrong.
      if (!load(bad, error)) {
        EXPECT_FALSE(error.empty()) << at;
      }
    }
  }
}

TEST(VXMFile, FailedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/model.vxm";
  TVXMModel m;
  AddProxies(m);
  TGLMaterialLibrary lib;
  TGLFreeForm holder;
  holder.MaterialLibrary = &lib;
  ModelToLightMapMeshes(m.Meshes, holder, false);
  // The side data must be gathered after the model is complete: this call resolves the proxies'
  // mesh indexes, and one of them is spoiled further down.
  TVXMFileData d = SideData(m);
  TVXMSave2 codec;
  ASSERT_TRUE(codec.SaveToFile(path, &holder, d, FullOptions(false))) << codec.ErrorText;
  QFile before(QString::fromStdString(path));
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray old = before.readAll();
  before.close();

  // A proxy index that the file cannot hold fails the save before the file is touched.
  d.Proxies[0].Items[0].MeshIndex = 70000;
  EXPECT_FALSE(codec.SaveToFile(path, &holder, d, FullOptions(false)));
  EXPECT_NE(codec.ErrorText.find("16 bits"), std::string::npos);
  EXPECT_FALSE(codec.SaveToFile(path, nullptr, d, FullOptions(false)));
  EXPECT_FALSE(codec.SaveToFile(dir.path().toStdString() + "/missing/m.vxm", &holder, d,
                                FullOptions(false)));
  QFile after(QString::fromStdString(path));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), old);
  // The folder must still hold just the model, so a failed save may not leave a partial or
  // temporary file beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

  TGLActor actor;
  actor.MaterialLibrary = &lib;
  TVXMFileData back;
  ASSERT_TRUE(codec.LoadFromFile(path, &actor, back, false)) << codec.ErrorText;
  EXPECT_EQ(back.Proxies.size(), 1u);
  EXPECT_FALSE(codec.LoadFromFile(path + ".none", &actor, back, false));
  // The model was saved without a picture, so the thumbnail is null although the file itself is
  // sound.
  EXPECT_TRUE(ReadVXMThumbnail(path).isNull());
}

}  // namespace
