// The engine's own loader of native files: what a free form or an actor receives through the
// format registry, checked against the main codec's read of the same files, and the loader's
// stricter rules on files the project's writer never makes (built byte by byte here).

#include "vxmfile/engine_vxm_loader.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "texture/light_schemes.h"
#include "vxm_fixtures.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/vxm_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TBody = std::function<void(TBinaryWriter&)>;

// Wraps a body in a chunk whose size is computed by the writer, while the count is whatever the
// caller claims. The damaged-file tests rely on that to declare counts the body does not back up.
Bytes Chunk(std::string_view tag, int32_t count, const TBody& body) {
  TBinaryWriter w;
  WriteChunk(w, tag, count, [&](TBinaryWriter& b) { body(b); });
  return w.Take();
}

// Lays out 8 signature characters, then the container chunk, whose header starts at offset 8 and
// whose body starts at 20. Its count is the number of chunks inside. Later tests patch bytes at
// these offsets.
Bytes NativeFile(const std::vector<Bytes>& chunks, std::string_view signature = "Vexmo3D1",
                 std::string_view container = "VXM1") {
  TBinaryWriter w;
  w.WriteChars(signature);
  WriteChunk(w, container, static_cast<int32_t>(chunks.size()), [&](TBinaryWriter& b) {
    for (const Bytes& c : chunks) b.WriteBytes(c);
  });
  return w.Take();
}

// A mesh body of version 3 over four vertices, each pool's item i distinct from every other
// pool's, with one face group per entry of Corners: group g's vertex indices run through the
// vertices, its normal, texture and lightmap indices through them backwards.
struct TMeshLayout {
  std::string Name = "M";
  // The tests load version 3 and expect 4 to be refused.
  uint8_t Version = 3;
  // With 2, the body gains a second texture coordinate pool and, in each face group, a lightmap
  // material name and a further index list.
  uint8_t Layers = 1;
  // Format 2 puts an extra count of 0 after the vertex indices.
  int32_t Format = 2;
  uint8_t Mode = 0;
  // One entry per face group, holding its number of corners: {3, 6} makes two groups of one and
  // two triangles.
  std::vector<int32_t> Corners{3};
  std::string LightMapMaterial = "LightMap1";
  // Per-vertex bone IDs (the one-bone form) when not empty.
  std::vector<uint8_t> BoneIds;
};

// The size of each pool. It stays small enough for an index to fit in one byte, and it is also the
// first index that lies outside a pool.
constexpr int32_t kPool = 4;

// The values name their origin: item 3 of pool 2 is (2, 3, 23). Texture pools write only the first
// two floats, which still tell pool and item apart.
TAffineVector PoolItem(int32_t pool, int32_t i) {
  return {static_cast<float>(pool), static_cast<float>(i), static_cast<float>(10 * pool + i)};
}

// Wraps round the pool, so corner 5 uses vertex 1.
int32_t CornerVertex(int32_t k) {
  return k % kPool;
}
// Corner 5 gives 3 - 1 = 2. For the same corner this never equals CornerVertex, since r and 3 - r
// differ for each whole r, so a loader that mixes up the index lists produces wrong corners.
int32_t CornerOther(int32_t k) {
  return kPool - 1 - k % kPool;
}

// Writes the fields in the order the loader reads them: name, flags and version, the pools, bone
// data, then the face groups. The order matters beyond this function, because a later test
// overwrites the vertex count by its offset and the last texture index as the final byte.
Bytes MeshBody(const TMeshLayout& s) {
  TBinaryWriter w;
  w.WriteString(s.Name);
  w.WriteByte(0);
  w.WriteByte(s.Version);
  w.WriteByte(1);
  w.WriteInt32(kPool);
  for (int32_t i = 0; i < kPool; ++i) w.WriteArray(PoolItem(0, i).data(), 3);
  w.WriteInt32(kPool);
  for (int32_t i = 0; i < kPool; ++i) w.WriteArray(PoolItem(1, i).data(), 3);
  w.WriteByte(s.Layers);
  w.WriteInt32(kPool);
  // Both layer sizes come before either layer's data.
  if (s.Layers == 2) w.WriteInt32(kPool);
  for (int32_t layer = 0; layer < (s.Layers == 2 ? 2 : 1); ++layer)
    for (int32_t i = 0; i < kPool; ++i) w.WriteArray(PoolItem(2 + layer, i).data(), 2);
  // Without bone IDs both counts are 0. With them, the first count is followed by one byte per ID
  // and the second stays 0. For a skinned mesh the list should have kPool entries, one per vertex.
  if (s.BoneIds.empty()) {
    w.WriteInt32(0);
    w.WriteInt32(0);
  } else {
    w.WriteInt32(static_cast<int32_t>(s.BoneIds.size()));
    for (uint8_t id : s.BoneIds) w.WriteByte(id);
    w.WriteInt32(0);
  }
  w.WriteInt32(static_cast<int32_t>(s.Corners.size()));
  for (std::size_t g = 0; g < s.Corners.size(); ++g) {
    const int32_t n = s.Corners[g];
    const std::string material = "Mat" + std::to_string(g);
    w.WriteInt32(s.Format);
    w.WriteByte(s.Mode);
    w.WriteString("Group" + std::to_string(g));
    w.WriteByte(1);
    // The lengths of both names precede their characters, so WriteString, which keeps length and
    // text together, does not fit here.
    w.WriteInt32(static_cast<int32_t>(material.size()));
    if (s.Layers == 2) w.WriteInt32(static_cast<int32_t>(s.LightMapMaterial.size()));
    w.WriteChars(material);
    if (s.Layers == 2) w.WriteChars(s.LightMapMaterial);
    // Writes a count and then one byte per index. A byte is enough because no index exceeds kPool
    // - 1 = 3.
    const auto indices = [&](auto index) {
      w.WriteInt32(n);
      for (int32_t k = 0; k < n; ++k) w.WriteByte(static_cast<uint8_t>(index(k)));
    };
    indices(CornerVertex);
    if (s.Format == 2) w.WriteInt32(0);
    indices(CornerOther);
    // As with the material names, the counts of both layers come first and the two index lists
    // follow.
    w.WriteInt32(n);
    if (s.Layers == 2) w.WriteInt32(n);
    for (int32_t k = 0; k < n; ++k) w.WriteByte(static_cast<uint8_t>(CornerOther(k)));
    if (s.Layers == 2)
      for (int32_t k = 0; k < n; ++k) w.WriteByte(static_cast<uint8_t>(CornerOther(k)));
  }
  return w.Take();
}

// Each mesh's chunk carries its number of face groups as the count, in step with the count inside
// the body.
Bytes MeshList(const std::vector<TMeshLayout>& meshes) {
  return Chunk("MSL1", static_cast<int32_t>(meshes.size()), [&](TBinaryWriter& w) {
    for (const TMeshLayout& m : meshes) {
      const Bytes body = MeshBody(m);
      WriteChunk(w, "MSH1", static_cast<int32_t>(m.Corners.size()),
                 [&](TBinaryWriter& b) { b.WriteBytes(body); });
    }
  });
}

// Writes one library chunk holding a single material chunk of layout 1: the number of entries,
// then a name and a texture name for each. An empty list is a valid library.
Bytes Materials(const std::vector<std::pair<std::string, std::string>>& entries) {
  return Chunk("MAL1", 1, [&](TBinaryWriter& w) {
    WriteChunk(w, "MAT1", static_cast<int32_t>(entries.size()), [&](TBinaryWriter& b) {
      b.WriteByte(1);
      b.WriteInt32(static_cast<int32_t>(entries.size()));
      for (const auto& [name, texture] : entries) {
        b.WriteString(name);
        b.WriteString(texture);
      }
    });
  });
}

// Parent refers to another bone's ID, with -1 for a root. The loader needs a parent to come before
// its children, so the order of the list matters.
struct TBoneLayout {
  int16_t ID;
  int16_t Parent;
  std::string Name;
};

// The layout byte 1 comes once, ahead of all bones; the number of bones stands only in the chunk's
// count.
Bytes Skeleton(const std::vector<TBoneLayout>& bones) {
  return Chunk("SKL1", static_cast<int32_t>(bones.size()), [&](TBinaryWriter& w) {
    w.WriteByte(1);
    for (const TBoneLayout& b : bones) {
      w.WriteInt16(b.ID);
      w.WriteInt16(b.Parent);
      w.WriteString(b.Name);
    }
  });
}

// The smallest skeleton with a parent link. Animations writes frames for two bones, so files that
// use it pair it with this skeleton.
const std::vector<TBoneLayout> kTwoBones = {{0, -1, "Root"}, {1, 0, "Arm"}};

// Animations of the given frame counts over two bones; bone j of frame f at (f, j, 0).
Bytes Animations(const std::vector<int32_t>& frameCounts) {
  return Chunk("ANS1", static_cast<int32_t>(frameCounts.size()), [&](TBinaryWriter& w) {
    for (std::size_t a = 0; a < frameCounts.size(); ++a) {
      // The frame count is the chunk's count and is not repeated in the body.
      WriteChunk(w, "ANM1", frameCounts[a], [&](TBinaryWriter& b) {
        b.WriteByte(1);
        // The interval 30 + a and the byte a after it differ per animation: number 2 reads back as
        // the extras {32, 2}.
        b.WriteInt32(static_cast<int32_t>(30 + a));
        b.WriteByte(static_cast<uint8_t>(a));
        b.WriteString("Anim" + std::to_string(a));
        for (int32_t f = 0; f < frameCounts[a]; ++f)
          for (int32_t j = 0; j < 2; ++j)
            for (float v : {float(f), float(j), 0.0f, 0.0f, 0.0f, 0.0f}) b.WriteSingle(v);
      });
    }
  });
}

Bytes Info(const std::string& text) {
  return Chunk("INF1", 1, [&](TBinaryWriter& w) { w.WriteChars(text); });
}

Bytes OneColliderList(const std::string& name) {
  return Chunk("CLL1", 1, [&](TBinaryWriter& w) {
    WriteChunk(w, "COL1", 0, [&](TBinaryWriter& b) { b.WriteString(name); });
  });
}

// Collects the loader's messages in the order shown, so a test can compare the whole sequence.
struct TRecordedMessages : TGLFileVXMMessages {
  void ShowMessage(const std::string& text) override { Texts.push_back(text); }
  std::vector<std::string> Texts;
};

class EngineVXMLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVectorFileFormats();
    // The loader's results live in one state shared by the whole program, so each test starts by
    // clearing it. The message sink is set after this call because Reset also clears that pointer.
    GLFileVXMState().Reset();
    GLFileVXMState().Messages = &Messages;
    // Both holders share one library for materials and lightmaps. Holders that a test makes for
    // itself have neither until the test sets them.
    for (TGLBaseMesh* h :
         {static_cast<TGLBaseMesh*>(&FreeForm), static_cast<TGLBaseMesh*>(&Actor)}) {
      h->MaterialLibrary = &Library;
      h->LightmapLibrary = &Library;
    }
  }
  // Drops the pointer to this fixture's Messages before that member is destroyed.
  void TearDown() override { GLFileVXMState().Reset(); }

  // Loads through the loader; "" when it succeeded, else the inner text of the failure, after
  // checking that the failure reached the caller as the loader's one message.
  std::string Load(TGLBaseMesh& holder, const Bytes& bytes, const std::string& resource = {}) {
    TGLVXMVectorFile file(&holder);
    // Stands for the model's path. The loader looks for textures in its folder; no such file has
    // to exist.
    file.ResourceName = resource;
    TBinaryReader r(bytes);
    try {
      file.LoadFromStream(r);
      return {};
    } catch (const EAssertionFailed& e) {
      // The caller sees one fixed text for all failures; the actual reason is the inner text,
      // which the shared state also keeps as LastError.
      EXPECT_STREQ(e.what(), GLFileVXMFailure);
      EXPECT_EQ(e.InnerText(), GLFileVXMState().LastError);
      // A failure without a reason is given a text of its own, since "" means success to the
      // callers.
      return e.InnerText().empty() ? "(no inner text)" : e.InnerText();
    }
  }

  // Declared before the holders that point to it, so it is destroyed after them.
  TGLMaterialLibrary Library;
  TGLFreeForm FreeForm;
  TGLActor Actor;
  TRecordedMessages Messages;
};

// ---- Files of the project's writer ----

// The position, normal and texture coordinate each corner of a face group draws with.
struct TCorner {
  TAffineVector Vertex, Normal, Tex, Light;
  friend bool operator==(const TCorner&, const TCorner&) = default;
};

// Resolves each corner's indices to values, so that a mesh with shared vertices and one with a
// vertex per corner compare equal when they draw the same thing.
std::vector<TCorner> Corners(const TMeshObject& m, const TFaceGroup& g) {
  std::vector<TCorner> out;
  // An index outside the list, or a list that is empty, yields the zero vector, so a missing
  // normal or coordinate compares as zero on both sides.
  const auto at = [](const TAffineVectorList& l, int32_t i) {
    return i >= 0 && i < l.Count() ? l[i] : TAffineVector{0, 0, 0};
  };
  // The group's class decides which indices apply. A plain vertex list uses the vertex index for
  // everything; nt adds separate normal and texture indices; lm adds lightmap indices as well.
  const auto* vi = dynamic_cast<const TFGVertexIndexList*>(&g);
  const auto* nt = dynamic_cast<const TFGVertexNormalTexIndexList*>(&g);
  const auto* lm = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&g);
  for (int32_t k = 0; k < g.CornerCount(); ++k) {
    const int32_t v = vi->VertexIndices[k];
    TCorner c;
    c.Vertex = at(m.Vertices, v);
    c.Normal = at(m.Normals, nt ? nt->NormalIndexAt(k) : v);
    c.Tex = at(m.TexCoords, nt ? nt->TexCoordIndexAt(k) : v);
    c.Light = at(m.LightMapTexCoords,
                 lm ? (lm->LightMapIndices.Empty() ? v : lm->LightMapIndices[k]) : (nt ? -1 : v));
    out.push_back(c);
  }
  return out;
}

// The engine load matches the main codec's: same meshes, groups, corners, materials, bones,
// frames and (for an actor) animations.
void ExpectSameAsCodec(const TGLBaseMesh& engine, const TGLActor& codec, bool actor) {
  // Counts are asserted before the loops, because the loops run over the codec's counts and index
  // the engine's lists with them.
  ASSERT_EQ(engine.MeshObjects.Count(), codec.MeshObjects.Count());
  for (int32_t i = 0; i < codec.MeshObjects.Count(); ++i) {
    const TMeshObject& e = *engine.MeshObjects[i];
    const TMeshObject& c = *codec.MeshObjects[i];
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(e.Name, c.Name);
    EXPECT_EQ(e.Visible, c.Visible);
    EXPECT_EQ(dynamic_cast<const TSkeletonMeshObject*>(&e) != nullptr,
              dynamic_cast<const TSkeletonMeshObject*>(&c) != nullptr);
    // Whether the codec found lightmap coordinates decides the form expected of the engine's mesh.
    const bool lightmap = !c.LightMapTexCoords.Empty();
    ASSERT_EQ(e.FaceGroups.Count(), c.FaceGroups.Count());
    for (int32_t g = 0; g < c.FaceGroups.Count(); ++g) {
      const TFaceGroup& eg = *e.FaceGroups[g];
      const TFaceGroup& cg = *c.FaceGroups[g];
      EXPECT_EQ(dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&eg), nullptr);
      // A lightmapped mesh is expanded to one vertex per corner, so a plain vertex list serves it.
      // Without a lightmap the groups keep separate normal and texture indices.
      EXPECT_EQ(dynamic_cast<const TFGVertexNormalTexIndexList*>(&eg) != nullptr, !lightmap);
      EXPECT_EQ(eg.MaterialName, cg.MaterialName);
      EXPECT_EQ(eg.Mode, cg.Mode);
      // Compares resolved corners instead of raw indices, which differ between the two loads once
      // a mesh has been expanded.
      std::vector<TCorner> ec = Corners(e, eg), cc = Corners(c, cg);
      if (!lightmap)
        for (TCorner& k : cc) k.Light = {0, 0, 0};
      EXPECT_EQ(ec, cc) << "face group " << g;
    }
    // With a lightmap the counts may differ, since the engine's mesh has one vertex per corner, so
    // only meshes without one are compared.
    if (!lightmap) {
      EXPECT_EQ(e.Vertices.Count(), c.Vertices.Count()) << "shared vertices stay shared";
    }
  }
  // Bones are compared in list order, so both loads must also list them alike.
  ASSERT_EQ(engine.Skeleton.BoneCount(), codec.Skeleton.BoneCount());
  const auto eb = engine.Skeleton.AllBones(), cb = codec.Skeleton.AllBones();
  for (std::size_t b = 0; b < cb.size(); ++b) {
    EXPECT_EQ(eb[b]->BoneID, cb[b]->BoneID);
    EXPECT_EQ(eb[b]->Name, cb[b]->Name);
  }
  const auto* engineActor = dynamic_cast<const TGLActor*>(&engine);
  if (actor) {
    ASSERT_NE(engineActor, nullptr);
    EXPECT_EQ(engine.Skeleton.Frames.Count(), codec.Skeleton.Frames.Count());
    ASSERT_EQ(engineActor->Animations.Count(), codec.Animations.Count());
    for (int32_t a = 0; a < codec.Animations.Count(); ++a) {
      EXPECT_EQ(engineActor->Animations[a]->Name, codec.Animations[a]->Name);
      EXPECT_EQ(engineActor->Animations[a]->StartFrame(), codec.Animations[a]->StartFrame());
      EXPECT_EQ(engineActor->Animations[a]->EndFrame(), codec.Animations[a]->EndFrame());
    }
  } else if (codec.Animations.Count() > 0) {
    // A free form takes the first animation's frames only.
    EXPECT_EQ(engine.Skeleton.Frames.Count(), codec.Animations[0]->EndFrame() + 1);
  }
}

// Each fixture is saved once, read once by the codec as the reference, and then loaded into a free
// form and an actor. Meshes are compared through ExpectSameAsCodec; what has no place in a holder
// is compared through the shared state.
TEST_F(EngineVXMLoader, FilesOfTheWriterLoadAsTheMainCodecReadsThem) {
  for (auto [name, model] : vxmfixtures::Fixtures()) {
    SCOPED_TRACE(name);
    TBinaryWriter w;
    ASSERT_TRUE(vxmfixtures::SaveModel(model, w, vxmfixtures::FullOptions(model.Skeleton)));
    const Bytes bytes = w.Take();

    // The codec fills a library of its own, so its materials cannot stand in for ones the engine
    // load failed to add.
    TGLMaterialLibrary codecLibrary;
    TGLActor codec;
    codec.MaterialLibrary = &codecLibrary;
    TVXMFileData data;
    TBinaryReader r(bytes);
    ASSERT_TRUE(TVXMSave2().LoadFromStream(r, &codec, data, false));

    for (const bool actor : {false, true}) {
      SCOPED_TRACE(actor ? "actor" : "free form");
      // Colliders and scenarios survive a load that does not replace them, so without this an
      // earlier fixture's lists could be taken for the present one's.
      GLFileVXMState().Reset();
      TGLMaterialLibrary library;
      TGLActor intoActor;
      TGLFreeForm intoFreeForm;
      // Both holders are created, but only the chosen one is loaded; the base reference lets the
      // rest of the loop ignore the difference.
      TGLBaseMesh& holder = actor ? static_cast<TGLBaseMesh&>(intoActor) : intoFreeForm;
      holder.MaterialLibrary = &library;
      ASSERT_EQ(Load(holder, bytes), "");
      ExpectSameAsCodec(holder, codec, actor);

      // Materials by name; embedded textures (TXTL) do not reach the engine holder.
      for (const auto& m : codecLibrary.Materials()) {
        const TGLLibMaterial* e = library.LibMaterialByName(m->Name);
        ASSERT_NE(e, nullptr) << m->Name;
        EXPECT_FALSE(e->Texture.HasImage()) << m->Name;
        EXPECT_EQ(e->FrontProperties.Diffuse, m->FrontProperties.Diffuse);
      }
      const TGLFileVXMState& s = GLFileVXMState();
      EXPECT_EQ(s.InfoText, data.Info);
      ASSERT_EQ(s.LightSchemes.size(), data.Schemes.size());
      for (std::size_t i = 0; i < s.LightSchemes.size(); ++i)
        EXPECT_EQ(s.LightSchemes[i].Name, data.Schemes[i].Name);
      // The flag tells whether schemes were loaded, so it must be false for a file without any.
      EXPECT_EQ(s.LightSchemeResult, !data.Schemes.empty());
      EXPECT_FALSE(s.PhysicsPresent) << "the physics switch is off";
      if (!data.Groups.empty()) {
        // The codec keeps the groups of each mesh, the loader only those of the last one.
        EXPECT_EQ(s.FaceGroupExtras, data.Groups.back());
      }
      ASSERT_EQ(s.Colliders.size(), data.Colliders.size());
      for (std::size_t i = 0; i < s.Colliders.size(); ++i) {
        EXPECT_EQ(s.Colliders[i].Name, data.Colliders[i].Name);
        ASSERT_EQ(s.Colliders[i].Colliders.size(), data.Colliders[i].Colliders.size());
        for (std::size_t c = 0; c < s.Colliders[i].Colliders.size(); ++c)
          EXPECT_EQ(s.Colliders[i].Colliders[c].BoneID, data.Colliders[i].Colliders[c].BoneID);
      }
      ASSERT_EQ(s.MorphCols.size(), data.MorphCols.size());
      for (std::size_t i = 0; i < s.MorphCols.size(); ++i) {
        EXPECT_EQ(s.MorphCols[i].Name, data.MorphCols[i].Name);
        EXPECT_EQ(s.MorphCols[i].Anims.size(), data.MorphCols[i].Anims.size());
      }
      ASSERT_EQ(s.MeshAnims.size(), data.VertexAnims.size());
      for (std::size_t i = 0; i < s.MeshAnims.size(); ++i)
        EXPECT_EQ(s.MeshAnims[i].Anims, data.VertexAnims[i].Anims);
      ASSERT_EQ(s.Scenarios.size(), data.Scenarios.size());
      for (std::size_t i = 0; i < s.Scenarios.size(); ++i)
        EXPECT_EQ(s.Scenarios[i].Name, data.Scenarios[i].Name);
      if (actor) {
        EXPECT_EQ(s.AnimExtras, data.AnimExtras);
      }
      EXPECT_TRUE(Messages.Texts.empty());
    }
  }
}

// Real models saved by the editor: the engine load delivers what the main codec reads. The
// 3DS model gets a lightmap layer (a copy of its texture layer) before it is saved.
TEST_F(EngineVXMLoader, RealModelsSavedByTheEditorLoadAsTheMainCodecReadsThem) {
  const std::string root = TestDataDir() + "/models/";
  // Counts the models that were really compared, so a run without model files ends as skipped and
  // not as passed.
  int32_t loaded = 0;
  QTemporaryDir dir;
  for (const char* name :
       {"obj/WusonOBJ.obj", "3ds/test1.3ds", "smd/holy_grailref.smd", "md2/faerie.md2"}) {
    SCOPED_TRACE(name);
    TDocument doc;
    TFileDispatch files(doc);
    // A model that is absent or cannot be opened is passed over; only the ones that open have to
    // save and load.
    if (!QFileInfo::exists(QString::fromStdString(root + name)) || !files.CanOpen(root + name) ||
        !files.OpenFile1(root + name, false, "", false)) {
      continue;
    }
    const bool lightmap = std::string(name).ends_with(".3ds");
    if (lightmap) {
      // The material is added to the document first, under the name the face groups receive below.
      doc.GLMaterialLibrary.Add("LightMap1");
      for (TMeshA& m : doc.MeshA1) {
        // The coordinates are copied to layer 1 and the indices below are copied with them, so
        // each corner finds the same point in both layers.
        m.Textr1[1] = m.Textr1[0];
        for (TFaceA& g : m.FaceG) {
          g.Material2 = "LightMap1";
          for (TTrigA& t : g.FgTrig)
            for (int k = 0; k < 3; ++k) t.TexInd[1][k] = t.TexInd[0][k];
        }
      }
    }
    const std::string saved = dir.path().toStdString() + "/saved.vxm";
    ASSERT_TRUE(files.SaveToFile(saved)) << files.LastError;
    ++loaded;

    TGLMaterialLibrary codecLibrary;
    TGLActor codec;
    codec.MaterialLibrary = &codecLibrary;
    TVXMFileData data;
    TVXMSave2 reader;
    ASSERT_TRUE(reader.LoadFromFile(saved, &codec, data, false)) << reader.ErrorText;
    for (const bool actor : {false, true}) {
      SCOPED_TRACE(actor ? "actor" : "free form");
      TGLMaterialLibrary library;
      TGLActor intoActor;
      TGLFreeForm intoFreeForm;
      TGLBaseMesh& holder = actor ? static_cast<TGLBaseMesh&>(intoActor) : intoFreeForm;
      holder.MaterialLibrary = &library;
      holder.LightmapLibrary = &library;
      // Goes by file name through the format registry instead of calling the loader class
      // directly.
      LoadVectorFile(&holder, saved);
      ExpectSameAsCodec(holder, codec, actor);
      // Every material the codec keeps; the loader also adds those the saved model only named.
      for (const auto& m : codecLibrary.Materials())
        EXPECT_NE(library.LibMaterialByName(m->Name), nullptr) << m->Name;
      if (lightmap) {
        ASSERT_GT(holder.MeshObjects.Count(), 0);
        const TMeshObject& m = *holder.MeshObjects[0];
        // Expansion gives each vertex a lightmap coordinate of its own, so the two lists are
        // equally long.
        EXPECT_EQ(m.LightMapTexCoords.Count(), m.Vertices.Count());
        EXPECT_EQ(m.FaceGroups[0]->LightMapIndex, library.IndexOfName("LightMap1"));
      }
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no real model files in " << root;
}

TEST_F(EngineVXMLoader, IsTheRegistrysReadOnlyVxmFormat) {
  // The upper-case extension is deliberate here, as is the one in the file name below: the lookup
  // must work for both.
  const TVectorFileFormat* f = GetVectorFileFormats().FindExt("VXM");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Description, "Vexmo 3d models editor files");
  // Read is the only capability, which is why the save at the end of the test has to throw.
  EXPECT_EQ(f->Capabilities, dfcRead);
  // Loading by file name goes through it.
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/m.VXM";
  const Bytes bytes = NativeFile({Materials({}), MeshList({TMeshLayout{}})});
  TBinaryWriter w;
  w.WriteBytes(bytes);
  w.SaveToFile(path);
  LoadVectorFile(&FreeForm, path);
  ASSERT_EQ(FreeForm.MeshObjects.Count(), 1);
  // Saving through the registry is refused.
  EXPECT_THROW(SaveVectorFile(&FreeForm, dir.path().toStdString() + "/out.vxm"),
               EInvalidVectorFile);
}

// ---- The container ----

TEST_F(EngineVXMLoader, SignatureIgnoresCaseButTheContainerTagDoesNot) {
  const std::vector<Bytes> chunks = {Info("x")};
  // The case of most letters is swapped against "Vexmo3D1", and the file still loads.
  EXPECT_EQ(Load(FreeForm, NativeFile(chunks, "vEXMO3d1")), "");
  EXPECT_EQ(GLFileVXMState().InfoText, "x");
  EXPECT_EQ(Load(FreeForm, NativeFile(chunks, "Vexmo3D2")), "Not valid *.VXM file.");
  // Three bytes cannot hold the 8-character signature; the failure is the same as for a wrong one.
  EXPECT_EQ(Load(FreeForm, Bytes{'V', 'e', 'x'}), "Not valid *.VXM file.");
  EXPECT_EQ(Load(FreeForm, NativeFile(chunks, "Vexmo3D1", "vxm1")),
            "Wrong version of *.VXM file loader. Try to download a new version from Vexmo's site");
  // Without an owner nothing is read and nothing fails.
  TGLVXMVectorFile orphan(nullptr);
  // These bytes would fail the signature check if they were read, so the missing exception shows
  // that the loader stopped before it.
  const Bytes junk{1, 2, 3};
  TBinaryReader r(junk);
  EXPECT_NO_THROW(orphan.LoadFromStream(r));
}

TEST_F(EngineVXMLoader, ChunkOrderDecidesWhatIsTaken) {
  // A skeleton after the meshes is skipped: the meshes are plain.
  ASSERT_EQ(Load(Actor, NativeFile({MeshList({TMeshLayout{}}), Skeleton(kTwoBones)})), "");
  // The loader takes chunks in file order and settles the mesh class while reading the meshes,
  // when no skeleton was there yet.
  EXPECT_EQ(Actor.Skeleton.BoneCount(), 0);
  EXPECT_EQ(dynamic_cast<TSkeletonMeshObject*>(Actor.MeshObjects[0]), nullptr);

  // Colliders and animations without a skeleton before them are skipped by their size.
  TGLActor second;
  ASSERT_EQ(Load(second, NativeFile({OneColliderList("Early"), Animations({2}),
                                     MeshList({TMeshLayout{}}), Info("after")})),
            "");
  EXPECT_TRUE(GLFileVXMState().Colliders.empty());
  EXPECT_EQ(second.Skeleton.Frames.Count(), 0);
  EXPECT_EQ(second.Animations.Count(), 0);
  // Reading the info text proves that the skipped chunks were passed by their exact size.
  EXPECT_EQ(GLFileVXMState().InfoText, "after");

  // With the skeleton first, the meshes are skinned and bound to it.
  TGLActor third;
  TMeshLayout skinned;
  // One ID per vertex; vertex 2 has bone 1, which is checked below.
  skinned.BoneIds = {0, 1, 1, 0};
  ASSERT_EQ(Load(third, NativeFile({Skeleton(kTwoBones), MeshList({skinned})})), "");
  auto* skin = dynamic_cast<TSkeletonMeshObject*>(third.MeshObjects[0]);
  ASSERT_NE(skin, nullptr);
  // Skinning needs the inverse bone matrices, and the loader must have prepared them by the end of
  // the load.
  EXPECT_TRUE(skin->BoneMatrixInvertedMeshesPrepared());
  EXPECT_EQ(skin->VerticesBonesWeights(2, 0).BoneID, 1);
}

TEST_F(EngineVXMLoader, AFreeFormTakesTheFirstAnimationsFramesAndAnActorAllAnimations) {
  const Bytes file =
      NativeFile({Skeleton(kTwoBones), Animations({2, 3, 4}), Info("read after ANS1")});
  ASSERT_EQ(Load(FreeForm, file), "");
  // Two frames, from the first animation alone. The extras below still cover all three animations,
  // and the chunk after them is found.
  EXPECT_EQ(FreeForm.Skeleton.Frames.Count(), 2);
  EXPECT_EQ(GLFileVXMState().InfoText, "read after ANS1");
  ASSERT_EQ(GLFileVXMState().AnimExtras.size(), 3u);
  EXPECT_EQ(int32_t{GLFileVXMState().AnimExtras[0].Interval}, 30);

  ASSERT_EQ(Load(Actor, file), "");
  // The frames of all animations go into one list: 2 + 3 + 4 = 9.
  EXPECT_EQ(Actor.Skeleton.Frames.Count(), 9);
  ASSERT_EQ(Actor.Animations.Count(), 3);
  EXPECT_EQ(Actor.Animations[2]->Name, "Anim2");
  // The third animation starts after the 2 + 3 frames before it, at 5, and its 4 frames end at 8.
  EXPECT_EQ(Actor.Animations[2]->StartFrame(), 5);
  EXPECT_EQ(Actor.Animations[2]->EndFrame(), 8);
  EXPECT_EQ(Actor.Skeleton.Frames[5].Name, "a5");
  EXPECT_EQ((GLFileVXMState().AnimExtras[2]), (TVXMAnimExData1{32, 2}));

  // An animation of no frames adds nothing; the next one is still read.
  TGLActor other;
  ASSERT_EQ(Load(other, NativeFile({Skeleton(kTwoBones), Animations({0, 2})})), "");
  EXPECT_EQ(other.Animations.Count(), 1);
  EXPECT_EQ(other.Skeleton.Frames.Count(), 2);
}

TEST_F(EngineVXMLoader, ChunksWithoutAPlaceInTheHolderAreSkipped) {
  // These bodies would make no sense to a parser, so a successful load shows that the chunks were
  // stepped over unread.
  const TBody junk = [](TBinaryWriter& w) { w.WriteChars("not a body of its kind"); };
  ASSERT_EQ(
      Load(FreeForm, NativeFile({Chunk("TXTL", 1, junk), Chunk("SHDL", 1, junk),
                                 Chunk("PXL1", 1, junk), Chunk("IMG1", 1, junk),
                                 Chunk("MSL2", 1, junk), Chunk("PHS1", 2, junk), Info("end")})),
      "");
  EXPECT_EQ(GLFileVXMState().InfoText, "end");
  EXPECT_FALSE(GLFileVXMState().PhysicsPresent);
}

// ---- Meshes ----

TEST_F(EngineVXMLoader, MeshLayoutsTheLoaderDoesNotKnowFailTheLoad) {
  // Each case changes one field of a valid layout, so the failure can only come from that field.
  // Inner is the start of the expected reason; the loader may add more after it.
  struct TCase {
    const char* Name;
    std::function<void(TMeshLayout&)> Change;
    std::string Inner;
  };
  const std::vector<TCase> cases = {
      {"mesh version 4", [](TMeshLayout& s) { s.Version = 4; }, "Unknown mesh mode : 4."},
      {"layer count 0", [](TMeshLayout& s) { s.Layers = 0; }, "Wrong texture per mesh number : 0."},
      {"layer count 3", [](TMeshLayout& s) { s.Layers = 3; }, "Wrong texture per mesh number : 3."},
      {"face-group format 3", [](TMeshLayout& s) { s.Format = 3; }, "Unknown FaceGroups format"},
      {"face-group mode 5", [](TMeshLayout& s) { s.Mode = 5; }, "Invalid face group mode 5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMeshLayout layout;
    c.Change(layout);
    // A fresh holder per case keeps the remains of one failed load out of the next.
    TGLFreeForm holder;
    const std::string inner = Load(holder, NativeFile({MeshList({layout})}));
    EXPECT_EQ(inner.rfind(c.Inner, 0), 0u) << inner;
  }
}

TEST_F(EngineVXMLoader, TwoLayerMeshGetsOneVertexPerCorner) {
  // "LIGHTMAP1" is third, at index 2, and differs in case from the name in the mesh. "Other" makes
  // its index differ from the number of face groups that have materials here.
  Library.Add("Mat0");
  Library.Add("Other");
  Library.Add("LIGHTMAP1");
  TMeshLayout layout;
  layout.Layers = 2;
  layout.Corners = {3, 6};
  layout.LightMapMaterial = "lightmap1";
  ASSERT_EQ(Load(FreeForm, NativeFile({MeshList({layout})})), "");
  const TMeshObject& m = *FreeForm.MeshObjects[0];
  // Four stored vertices become 3 + 6 = 9, one per corner, and the other three lists grow to the
  // same length.
  EXPECT_EQ(m.Vertices.Count(), 9);
  EXPECT_EQ(m.Normals.Count(), 9);
  EXPECT_EQ(m.TexCoords.Count(), 9);
  EXPECT_EQ(m.LightMapTexCoords.Count(), 9);
  ASSERT_EQ(m.FaceGroups.Count(), 2);
  // Runs on across both groups, because the expanded vertices are numbered through the whole mesh:
  // the second group starts at 3.
  int32_t c = 0;
  for (int32_t g = 0; g < 2; ++g) {
    const auto* fg = dynamic_cast<const TFGVertexIndexList*>(m.FaceGroups[g]);
    ASSERT_NE(fg, nullptr);
    EXPECT_EQ(dynamic_cast<const TFGVertexNormalTexIndexList*>(fg), nullptr);
    EXPECT_EQ(fg->MaterialName, "Mat" + std::to_string(g));
    EXPECT_EQ(fg->LightMapIndex, 2) << "found without regard to case";
    for (int32_t k = 0; k < fg->CornerCount(); ++k, ++c) {
      ASSERT_EQ(fg->VertexIndices[k], c);
      // For k = 4 in the second group, c is 7; the vertex is item 0 of its pool and the normal,
      // texture and lightmap values are item 3 of theirs.
      EXPECT_EQ(m.Vertices[c], PoolItem(0, CornerVertex(k)));
      EXPECT_EQ(m.Normals[c], PoolItem(1, CornerOther(k)));
      const TAffineVector t = PoolItem(2, CornerOther(k)), l = PoolItem(3, CornerOther(k));
      // Files store two floats per texture coordinate; the third component becomes 0.
      EXPECT_EQ(m.TexCoords[c], (TAffineVector{t[0], t[1], 0}));
      EXPECT_EQ(m.LightMapTexCoords[c], (TAffineVector{l[0], l[1], 0}));
    }
  }
  EXPECT_EQ(GLFileVXMState().FaceGroupExtras.size(), 2u);

  // Without a lightmap library the index stays -1.
  TGLFreeForm bare;
  ASSERT_EQ(Load(bare, NativeFile({MeshList({layout})})), "");
  EXPECT_EQ(bare.MeshObjects[0]->FaceGroups[0]->LightMapIndex, -1);
}

TEST_F(EngineVXMLoader, SkinnedTwoLayerMeshGivesEachCornerItsVertexsWeights) {
  TMeshLayout layout;
  layout.Layers = 2;
  layout.Corners = {3, 6};
  layout.BoneIds = {0, 1, 1, 0};
  ASSERT_EQ(Load(Actor, NativeFile({Skeleton(kTwoBones), MeshList({layout})})), "");
  auto* skin = dynamic_cast<TSkeletonMeshObject*>(Actor.MeshObjects[0]);
  ASSERT_NE(skin, nullptr);
  // The weights must be expanded along with the vertices, or corner c would take the weight of an
  // unrelated vertex.
  ASSERT_EQ(skin->VerticeBoneWeightCount(), 9);
  int32_t c = 0;
  // The expected bone goes back through the stored vertex: corner 2 of the second group is c = 5,
  // uses vertex 2 and so has bone 1.
  for (int32_t corners : layout.Corners)
    for (int32_t k = 0; k < corners; ++k, ++c)
      EXPECT_EQ(skin->VerticesBonesWeights(c, 0).BoneID, layout.BoneIds[CornerVertex(k)]) << c;
  EXPECT_TRUE(skin->BoneMatrixInvertedMeshesPrepared());
}

TEST_F(EngineVXMLoader, FaceGroupExtrasHoldTheLastMeshsGroups) {
  TMeshLayout a, b, c;
  a.Corners = {3};
  b.Corners = {3, 3};
  c.Corners = {3, 3, 6};
  ASSERT_EQ(Load(FreeForm, NativeFile({MeshList({a, b, c})})), "");
  ASSERT_EQ(FreeForm.MeshObjects.Count(), 3);
  const TVXMGroupsExs& groups = GLFileVXMState().FaceGroupExtras;
  // Three groups, not 1 + 2 + 3 = 6: each mesh replaces the extras of the one before.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2].Name, "Group2");
  // One layer: shared vertices and the engine's separately indexed groups.
  const TMeshObject& m = *FreeForm.MeshObjects[2];
  // All 6 corners of the last group share the 4 stored vertices, in contrast to the two-layer
  // case.
  EXPECT_EQ(m.Vertices.Count(), kPool);
  EXPECT_NE(dynamic_cast<const TFGVertexNormalTexIndexList*>(m.FaceGroups[2]), nullptr);
}

TEST_F(EngineVXMLoader, BoneIdsOutsideTheSkeletonFailTheLoad) {
  TMeshLayout layout;
  // The skeleton has IDs 0 and 1, so the 2 on the third vertex refers to no bone.
  layout.BoneIds = {0, 1, 2, 0};
  const std::string inner = Load(Actor, NativeFile({Skeleton(kTwoBones), MeshList({layout})}));
  EXPECT_NE(inner.find("Bone ID 2 outside the skeleton"), std::string::npos) << inner;
}

// ---- Materials ----

TEST_F(EngineVXMLoader, TexturesAreLookedForInTheFilesFolderOnly) {
  QTemporaryDir files, textures;
  ASSERT_TRUE(files.isValid() && textures.isValid());
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(files.path() + "/beside.bmp"));
  ASSERT_TRUE(picture.save(textures.path() + "/elsewhere.bmp"));
  // Points the library's search folder at the second directory, where elsewhere.bmp would be found
  // if the loader used that folder.
  Library.TexturePaths = textures.path().toStdString();
  // Only the folder part matters; the model bytes come from memory and no file of this name is
  // written.
  const std::string model = files.path().toStdString() + "/model.vxm";
  // Material records of a saved model that had no such material are still added.
  const Bytes file = NativeFile({Materials({{"Near", "beside.bmp:Second"},
                                            {"Far", "elsewhere.bmp"},
                                            {"Climb", "../x/beside.bmp"},
                                            {"Missing", "none.bmp"}})});
  ASSERT_EQ(Load(FreeForm, file, model), "");
  ASSERT_EQ(Library.Count(), 4);
  EXPECT_TRUE(Library.Items(0).Texture.HasImage());
  // The part after the colon names the second texture and is kept apart from the file name.
  EXPECT_EQ(Library.Items(0).Texture2Name, "Second");
  EXPECT_FALSE(Library.Items(1).Texture.HasImage()) << "texture folders are not searched";
  EXPECT_TRUE(Library.Items(2).Texture.HasImage()) << "a climbing name by its bare name";
  EXPECT_FALSE(Library.Items(3).Texture.HasImage());
  EXPECT_EQ(Library.TexturePaths, textures.path().toStdString()) << "folders restored";

  // Layout 0 reads nothing more; a layout above 3 fails.
  const auto layout = [](uint8_t version) {
    // The material body is nothing but the layout byte. Layout 0 loading without error therefore
    // shows that no further bytes were wanted.
    return Chunk("MAL1", 1, [version](TBinaryWriter& w) {
      WriteChunk(w, "MAT1", 0, [version](TBinaryWriter& b) { b.WriteByte(version); });
    });
  };
  EXPECT_EQ(Load(FreeForm, NativeFile({layout(0)})), "");
  EXPECT_EQ(Load(FreeForm, NativeFile({layout(4)})),
            "Wrong material type. Download a new version of UVexmoUtils file.");
}

// ---- Skeleton and light schemes ----

TEST_F(EngineVXMLoader, SkeletonRulesFailTheLoad) {
  // The child comes first and refers to parent 0, which has not been read yet, so the load fails
  // although that bone follows.
  EXPECT_EQ(Load(Actor, NativeFile({Skeleton({{1, 0, "Child"}, {0, -1, "Root"}})})),
            "Error ! Parent bone number ( 0 ) is not valid.");

  const Bytes good = NativeFile({Skeleton(kTwoBones)});
  TGLActor twice;
  ASSERT_EQ(Load(twice, good), "");
  EXPECT_EQ(twice.Skeleton.BoneCount(), 2);
  // A holder takes one skeleton. The second load is refused before any bone is added, so the count
  // stays at 2.
  EXPECT_EQ(Load(twice, good), "Error ! Skeletone is already exisxts");
  EXPECT_EQ(twice.Skeleton.BoneCount(), 2);

  const Bytes version2 = NativeFile({Chunk("SKL1", 0, [](TBinaryWriter& w) { w.WriteByte(2); })});
  TGLActor fresh;
  EXPECT_EQ(Load(fresh, version2),
            "Wrong skeletone type. Download a new version of the loader from Vexmo3D site.");
}

TEST_F(EngineVXMLoader, LightSchemeRecordsAreCheckedLikeLightDat) {
  // Starts from a valid scheme record and overwrites two header fields, the tag at offset 0 and
  // the 32-bit value at offset 8, so that the rest of the record cannot be the cause of a failure.
  const auto schemes = [](std::string_view tag, int32_t third) {
    TBinaryWriter one;
    WriteLightScheme(one, DefaultLightScheme());
    Bytes record = one.Take();
    std::memcpy(record.data(), tag.data(), 4);
    std::memcpy(record.data() + 8, &third, 4);
    return Chunk("LGS1", 1, [record](TBinaryWriter& w) { w.WriteBytes(record); });
  };
  // The lower-case tag passes, so its case is ignored here, unlike that of the container tag.
  ASSERT_EQ(Load(FreeForm, NativeFile({schemes("lig1", 8)})), "");
  ASSERT_EQ(GLFileVXMState().LightSchemes.size(), 1u);
  EXPECT_EQ(GLFileVXMState().LightSchemes[0].Name, DefaultLightScheme().Name);
  EXPECT_TRUE(GLFileVXMState().LightSchemeResult);
  EXPECT_EQ(Load(FreeForm, NativeFile({schemes("LIG1", 7)})), "Wrong light scheme !");
  // The earlier success had set the flag; a failed load must take it back.
  EXPECT_FALSE(GLFileVXMState().LightSchemeResult);
}

// ---- Module state ----

TEST_F(EngineVXMLoader, MorphAndScenarioChunksTheLoaderRefusesAreSkippedWithAMessage) {
  // Each of the three bodies is refused by its own reader. That costs the chunk and leaves a
  // message, but the load goes on and succeeds.
  const Bytes man1 = Chunk("MAN1", 1, [](TBinaryWriter& w) { w.WriteInt32(5); });
  const Bytes scn1 = Chunk("SCN1", 1, [](TBinaryWriter& w) { w.WriteByte(255); });
  const Bytes mmd1 = Chunk("MMD1", 1, [](TBinaryWriter& w) {
    w.WriteInt32(0);
    for (int32_t v : {1, 1, 0, 1, 3}) w.WriteInt32(v);
    w.WriteChars("MCol");
    w.WriteInt32(1);
    w.WriteBytes(Bytes(12, 0));
  });
  ASSERT_EQ(Load(FreeForm, NativeFile({man1, scn1, mmd1, Info("still read")})), "");
  // The messages appear in the order of the chunks in the file, one for each refused chunk.
  EXPECT_EQ(Messages.Texts,
            (std::vector<std::string>{"Wrong type of block MAN1. Update the loader.",
                                      "Error Wrong scenario type: 255 Update the loader",
                                      "Wrong data in block MAN1. coInd1: -1"}));
  EXPECT_EQ(GLFileVXMState().InfoText, "still read");
  EXPECT_TRUE(GLFileVXMState().MorphCols.empty());
  EXPECT_TRUE(GLFileVXMState().MeshAnims.empty());
  EXPECT_TRUE(GLFileVXMState().Scenarios.empty());
}

TEST_F(EngineVXMLoader, ModuleStateKeepsWhatTheNextFileDoesNotReplace) {
  ASSERT_EQ(
      Load(FreeForm, NativeFile({Skeleton(kTwoBones), OneColliderList("First"), Info("one")})), "");
  TGLFileVXMState& s = GLFileVXMState();
  ASSERT_EQ(s.Colliders.size(), 1u);
  // Fills the state by hand, with no file behind it, so what the next load keeps and what it
  // empties can be seen directly.
  s.MorphCols.resize(2);
  s.Scenarios.resize(1);

  TGLFreeForm next;
  // This file has only meshes, so nothing in it can replace the lists; what disappears was cleared
  // by the load itself.
  ASSERT_EQ(Load(next, NativeFile({MeshList({TMeshLayout{}})})), "");
  ASSERT_EQ(s.Colliders.size(), 1u) << "collider lists are kept";
  EXPECT_EQ(s.Colliders[0].Name, "First");
  EXPECT_EQ(s.Scenarios.size(), 1u) << "scenarios are kept";
  EXPECT_TRUE(s.InfoText.empty()) << "the info text is emptied";
  EXPECT_TRUE(s.MorphCols.empty()) << "morph collections are emptied";

  // Unlike a load, Reset also drops the colliders and the message sink.
  s.Reset();
  EXPECT_TRUE(s.Colliders.empty());
  EXPECT_EQ(s.Messages, nullptr);
}

// ---- Damaged files ----

TEST_F(EngineVXMLoader, EveryTruncationFailsTheLoadAndTheProgramGoesOn) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (auto [name, model] : vxmfixtures::Fixtures()) {
    // Leaves four fixtures, which cover skinning, lightmaps, morph data and light schemes; the
    // animation file is added after the loop.
    if (name != "skinned, 4 weights per vertex" && name != "lightmap layer" &&
        name != "morph collections and animated meshes" && name != "light schemes and info text")
      continue;
    TBinaryWriter w;
    ASSERT_TRUE(vxmfixtures::SaveModel(model, w, vxmfixtures::FullOptions(model.Skeleton)));
    files.emplace_back(name, w.Take());
  }
  files.emplace_back("animations", NativeFile({Skeleton(kTwoBones), Animations({2, 3})}));
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    // Tries each length from 0 up to one byte short of the whole file.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      TGLMaterialLibrary library;
      // A new actor for each cut: one that already had bones would refuse the next skeleton, and
      // that failure would be mistaken for the effect of the cut.
      TGLActor actor;
      actor.MaterialLibrary = &library;
      ASSERT_NE(Load(actor, cut), "") << "cut at " << n;
    }
    TGLMaterialLibrary library;
    TGLActor actor;
    actor.MaterialLibrary = &library;
    // The uncut bytes load, so the failures above come from the cutting.
    EXPECT_EQ(Load(actor, bytes), "");
  }
}

TEST_F(EngineVXMLoader, DamagedCountsAndIndicesFailBeforeAnythingIsSizedByThem) {
  struct TCase {
    const char* Name;
    Bytes File;
  };
  TMeshLayout tooFar;
  Bytes body = MeshBody(tooFar);
  // Puts a damaged mesh body into an otherwise correct file, with sizes computed from that body.
  const auto withMesh = [](Bytes meshBody) {
    return NativeFile({Chunk("MSL1", 1, [meshBody](TBinaryWriter& w) {
      WriteChunk(w, "MSH1", 1, [&](TBinaryWriter& b) { b.WriteBytes(meshBody); });
    })});
  };
  Bytes badIndex = body;
  // The last byte is the last texture index: point it past the pool.
  badIndex.back() = kPool;
  Bytes hugeVertexCount = body;
  const int32_t huge = 0x7fffffff;
  // The vertex count lies at offset 8: 4 bytes of name length, 1 for "M", and three single bytes.
  std::memcpy(hugeVertexCount.data() + 4 + 1 + 3, &huge, 4);
  const std::vector<TCase> cases = {
      {"index outside its pool", withMesh(badIndex)},
      {"vertex count beyond the data", withMesh(hugeVertexCount)},
      {"mesh count beyond the data", NativeFile({Chunk("MSL1", 1 << 30, [](TBinaryWriter&) {})})},
      {"scheme count beyond the data", NativeFile({Chunk("LGS1", 1 << 30, [](TBinaryWriter&) {})})},
      {"animation count beyond the data",
       NativeFile({Skeleton(kTwoBones), Chunk("ANS1", -1, [](TBinaryWriter&) {})})},
      {"chunk size past the end",
       [] {
         // The info chunk's header begins at 20, after the 8-byte signature and the 12-byte
         // container header; its size field is 4 bytes further on.
         Bytes f = NativeFile({Info("abc")});
         const int32_t size = 1000;
         std::memcpy(f.data() + 20 + 4, &size, 4);
         return f;
       }()},
      {"more chunks than the file holds",
       [] {
         // The container's count is 8 bytes into its header at offset 8. It now promises two
         // chunks where the body ends after one.
         Bytes f = NativeFile({Info("abc")});
         const int32_t count = 2;
         std::memcpy(f.data() + 8 + 8, &count, 4);
         return f;
       }()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLFreeForm holder;
    holder.MaterialLibrary = &Library;
    // Only failure is required here; the reasons differ from case to case.
    EXPECT_NE(Load(holder, c.File), "");
  }
}

}  // namespace
