// The conversions between the model and the exchange record, the export with its read-back
// comparison and the import of a plug-in's result.

#include "vxmfile/plugin_exchange.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "vexmo_fixtures.h"
#include "vxmfile/vexmo_conversions.h"

using namespace vexmofixtures;
namespace VT = VexmoTypes;

namespace {

std::string PathIn(const QTemporaryDir& dir, const char* name) {
  return QDir(dir.path()).filePath(QLatin1String(name)).toStdString();
}

// The assertion sits in a helper, so when saving fails it leaves this function alone and the
// calling test goes on; the failure is still recorded.
void WriteRecord(const std::string& file, const TVexmoData& d) {
  ASSERT_TRUE(SaveVexmoDataToFile(file, d));
}

}  // namespace

// Model meshes go to the record and back, and the result is compared with the source mesh by mesh.
// Sizes that later steps index by or pass to memcmp are mostly asserted first, so a wrong count
// ends the test instead of reading past a buffer.
TEST(VexmoConversions, MeshesTravelWithTheirLayersWeightsAndProxies) {
  TFullModel f;
  FillFullModel(f);
  VT::TVXMMeshs record;
  MeshesToVexmo(f.M.Meshes, record);
  ASSERT_EQ(record.size(), f.M.Meshes.size());
  // A lightmapped mesh has two layers and two material names per face group; a plain one one.
  EXPECT_EQ(record[0].Textures.size(), 2u);
  EXPECT_EQ(record[0].FaceGroups[0].Materials.size(), 2u);
  EXPECT_EQ(record[1].Textures.size(), 1u);
  EXPECT_EQ(record[1].FaceGroups[0].Materials.size(), 1u);
  EXPECT_FALSE(record[0].Normals.empty());

  // The target list starts with five default meshes. The read has to end with exactly the record's
  // number of meshes and has to turn slot 2 into a proxy mesh, whatever stood there before.
  TMeshAs back(5);
  VexmoToMeshes(back, record);
  ASSERT_EQ(back.size(), record.size());
  for (size_t i = 0; i < back.size(); ++i) {
    const TMeshA& a = f.M.Meshes[i];
    const TMeshA& b = back[i];
    EXPECT_EQ(b.Name, a.Name);
    ASSERT_EQ(b.Points.size(), a.Points.size());
    // A mesh without points has no buffers, and memcmp takes no null pointers.
    if (!a.Points.empty()) {
      EXPECT_EQ(std::memcmp(b.Points.data(), a.Points.data(), a.Points.size() * sizeof(TPointA)),
                0);
    }
    EXPECT_EQ(b.BoneWeights.size(), a.BoneWeights.size()) << a.Name;
    // Weights are indexed by slot first and by point second, so the inner loop runs over the
    // points of the mesh and not over the slots.
    for (size_t s = 0; s < a.BoneWeights.size(); ++s) {
      for (size_t v = 0; v < a.Points.size(); ++v) {
        EXPECT_EQ(b.BoneWeights[s][v].BoneID, a.BoneWeights[s][v].BoneID);
        EXPECT_EQ(b.BoneWeights[s][v].Weight, a.BoneWeights[s][v].Weight);
      }
    }
    ASSERT_EQ(b.FaceG.size(), a.FaceG.size());
    for (size_t k = 0; k < a.FaceG.size(); ++k) {
      ASSERT_EQ(b.FaceG[k].FgTrig.size(), a.FaceG[k].FgTrig.size());
      // The comparison is on raw bytes, so point, normal and texture indices must return
      // unchanged. The equal sizes asserted above keep it inside both buffers.
      EXPECT_EQ(std::memcmp(b.FaceG[k].FgTrig.data(), a.FaceG[k].FgTrig.data(),
                            a.FaceG[k].FgTrig.size() * sizeof(TTrigA)),
                0);
      EXPECT_EQ(b.FaceG[k].Material2, a.FaceG[k].Material2);
    }
  }
  // The proxy mesh, read into the slot of an ordinary one, is a proxy mesh; its items name their
  // source mesh and keep their mirror axis; the spline nodes come back byte for byte.
  EXPECT_EQ(back[1].MeshType, mtMesh);
  ASSERT_EQ(back[2].MeshType, mtProxy);
  const ::TProxyItem& rail = back[2].Proxies.Items[1];
  EXPECT_EQ(back[2].Proxies.Items[0].Mirror, 1);
  EXPECT_EQ(back[2].Proxies.Items[0].MeshName, "Post");
  EXPECT_EQ(rail.MeshName, "Post");
  EXPECT_EQ(rail.MeshIndex, 1);
  // The node count is asserted because the comparison below reads three nodes from both sides.
  ASSERT_EQ(rail.SplineNodes.size(), 3u);
  EXPECT_EQ(std::memcmp(rail.SplineNodes.data(), f.M.Meshes[2].Proxies.Items[1].SplineNodes.data(),
                        3 * sizeof(TProxySplineNode)),
            0);
}

// The model stores weights per slot, the record stores a list of influences per point. What
// survives the trip is the set of influences of a point, not the slot in which one stood.
TEST(VexmoConversions, WeightSlotsAndInfluenceListsConvertWithoutLoss) {
  // Slots of three points: the second point has no influence at all, the third only in slot 1.
  const TVertexBoneWeightAss weightSlots = {{{1, 0.5f}, {0, 0}, {0, 0}},
                                            {{2, 0.5f}, {0, 0}, {3, 1}}};
  // Point 0 gets the entries (1, 0.5) and (2, 0.5). Point 1 has no influence but keeps a single
  // entry of weight 0, so its list isn't empty. Point 2 drops the unused slot 0 and keeps just (3,
  // 1).
  const VT::TVertexBoneWeightAss lists = WeightSlotsToLists(weightSlots, 3);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[1].size(), 1u);
  EXPECT_EQ(lists[1][0].Weight, 0);
  ASSERT_EQ(lists[2].size(), 1u);
  EXPECT_EQ(lists[2][0].BoneID, 3);
  // The longest list has two entries, so two slots come back. The influence of point 2 stood in
  // slot 1 and now stands in slot 0; slot 1 is filled up with weight 0 for that point.
  const TVertexBoneWeightAss back = WeightListsToSlots(lists);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0][2].BoneID, 3);
  EXPECT_EQ(back[0][2].Weight, 1);
  EXPECT_EQ(back[1][2].Weight, 0);
  EXPECT_EQ(back[1][0].BoneID, 2);
  // Without slots the result has no lists at all, rather than three empty ones, so a mesh without
  // weights stays recognizable as such.
  EXPECT_TRUE(WeightSlotsToLists({}, 3).empty());
}

TEST(VexmoConversions, OneLayerRecordEmptiesTheOldLightmapLayer) {
  TFullModel f;
  FillFullModel(f);
  VT::TVXMMeshs record;
  // The record is made from mesh 1, which has one texture layer, and is then read over a copy of
  // mesh 0, which has two.
  MeshesToVexmo({f.M.Meshes[1]}, record);
  TMeshAs model = {f.M.Meshes[0]};
  // This precondition gives the test its meaning: the second layer must hold coordinates before
  // the read, or finding it empty afterwards would prove nothing.
  ASSERT_FALSE(model[0].Textr1[1].empty());
  VexmoToMeshes(model, record);
  EXPECT_TRUE(model[0].Textr1[1].empty());
}

TEST(VexmoConversions, SkeletonPhysicsAndMaterialRecords) {
  VT::TVexmoSkeletons skeletons;
  // An empty skeleton still yields one record, without bones. CompareSkeletons counts on exactly
  // one skeleton on either side.
  SkeletonToVexmo({}, skeletons);
  ASSERT_EQ(skeletons.size(), 1u);
  EXPECT_TRUE(skeletons[0].Bones.empty());

  TPhysicsDescription physics;
  TVXMPhysBodGe body;
  body.IsBody = true;
  body.Name = "Base";
  // The list keeps its own copy of what is added, so the same variable can be renamed and added
  // again. The index returned for "Arm" becomes the parent of the geom below.
  physics.Bodies.Add(body);
  body.Name = "Arm";
  const uint32_t arm = physics.Bodies.Add(body);
  TVXMPhysBodGe geom;
  geom.Parent = arm;
  geom.Name = "Wheel";
  physics.Bodies.Add(geom);
  VT::TVXMPhysic physic;
  // Bodies and geoms share one list in the model and are told apart by IsBody. The record splits
  // them into two lists, each in the order of the source: "Base" and "Arm" on one side, "Wheel" on
  // the other.
  PhysicsToVexmo({}, physics.Bodies, physics.Joints, physic);
  ASSERT_EQ(physic.Bodys.size(), 2u);
  EXPECT_EQ(physic.Bodys[0].Name, "Base");
  EXPECT_EQ(physic.Bodys[1].Name, "Arm");
  ASSERT_EQ(physic.Geoms.size(), 1u);
  EXPECT_EQ(physic.Geoms[0].Name, "Wheel");

  // A stale table entry for a material is replaced, so a later save names the new texture.
  TGLMaterialLibrary library;
  library.Add("Old");
  TMatFileNames names;
  names.Add("Wood", "old.bmp");
  VT::TVexmoMaterials materials;
  materials.Items.push_back({"Wood", "", "Second", {}});
  // The library is replaced, not extended: "Old" is gone and "Wood" is the single material left.
  // Its blank texture name also has to overwrite "old.bmp" in the name table.
  VexmoToMaterials(library, materials, names);
  ASSERT_EQ(library.Count(), 1);
  EXPECT_EQ(library.Items(0).Name, "Wood");
  EXPECT_EQ(library.Items(0).Texture2Name, "Second");
  EXPECT_EQ(names.GetFileName("Wood"), "");
  // A texture name that leads to no file is an error, whereas the blank name above was accepted.
  EXPECT_THROW(
      {
        materials.Items[0].TextureFile = "no-such-texture.bmp";
        VexmoToMaterials(library, materials, names);
      },
      EStreamError);
}

TEST(PluginExchange, CompareTexts) {
  TLightOptAss a = {DefaultLightScheme(), DefaultLightScheme()};
  a[0].Name = "A";
  a[1].Name = "B";
  // With the two schemes swapped, both indexes differ in name; the text reports index 0, the first
  // difference found.
  TLightOptAss b = {a[1], a[0]};
  std::string text;
  EXPECT_FALSE(CompareLightSchemes(a, b, text));
  EXPECT_EQ(text, "Wrong ligth scheme names. Index: 0 Name1: 'A' Name2: 'B");
  b = a;
  // The names agree again, so the comparison gets as far as the light data and reports entry 1.
  b[1].Lights[3].Shining = 1;
  EXPECT_FALSE(CompareLightSchemes(a, b, text));
  EXPECT_EQ(text, "Wrong ligth scheme data. Index: 1");

  VT::TVexmoMaterials ma, mb;
  ma.Items.push_back({"M", "a.bmp", "", {}});
  mb = ma;
  mb.Items[0].TextureFile = "b.bmp";
  // File name and options both differ here, and the text speaks of the file name: it is compared
  // before the options. The next case changes an option alone to reach the second text.
  mb.Items[0].Props[85] = 1;
  EXPECT_FALSE(CompareMaterials(ma, mb, text));
  EXPECT_EQ(text, "Wrong materials FileName. Mat index : 0");
  mb = ma;
  mb.Items[0].Props[96] = 3;
  EXPECT_FALSE(CompareMaterials(ma, mb, text));
  EXPECT_EQ(text, "Wrong materials options. Mat index : 0");

  VT::TVexmoSkeletons sa(1), sb;
  EXPECT_FALSE(CompareSkeletons(sa, sb, {}, {}, text));
  EXPECT_EQ(text, "Wrong skel bones number : 1 and 0 ( must be =1 ).");
}

TEST(PluginExchange, ExportReadsBackWhatItWrote) {
  QTemporaryDir dir;
  const std::string file = PathIn(dir, "temp100.vxm");
  TFullModel f;
  FillFullModel(f);
  // An empty string is the success result of the export, meaning that the record read back from
  // the file matched the one written.
  EXPECT_EQ(ExportModelForPlugin(file, PartsOf(f)), "");

  // Without bones, and with bones but no animation: the skeleton travels as it is.
  TFullModel bare;
  bare.M.Meshes.push_back(vxmfixtures::GridMesh("Plain", {}));
  EXPECT_EQ(ExportModelForPlugin(file, PartsOf(bare)), "");
  f.M.Anims.clear();
  EXPECT_EQ(ExportModelForPlugin(file, PartsOf(f)), "");
  // The last export is loaded once more, independently of the export's own comparison, to see that
  // the three bones reached the file although no animation uses them.
  TVexmoData back;
  ASSERT_TRUE(LoadVexmoDataFromFile(file, back));
  EXPECT_EQ(back.Skeletons.at(0).Bones.size(), 3u);
}

TEST(PluginExchange, ImportTakesMeshesMaterialsAndInfo) {
  QTemporaryDir dir;
  const std::string file = PathIn(dir, "temp100.vxm");
  TFullModel source;
  FillFullModel(source);
  TVexmoData d = ModelToVexmoData(PartsOf(source));
  // Two meshes in the file against five in the target show that the import shortens the list. The
  // blank texture name spares the import a texture file that it would have to find on disk.
  d.Meshs.resize(2);
  d.Materials.Items[0].TextureFile = "";
  WriteRecord(file, d);

  TFullModel target;
  for (int i = 0; i < 5; ++i) target.M.Meshes.push_back(vxmfixtures::GridMesh("Old", {}));
  target.M.Info = "old info";
  int undoPoints = 0;
  // The callback sets the undo point, and one import must call it exactly once, however many parts
  // of the model it replaces.
  ImportModelFromPlugin(file, PartsOf(target), [&] { ++undoPoints; });
  EXPECT_EQ(undoPoints, 1);
  ASSERT_EQ(target.M.Meshes.size(), 2u);
  EXPECT_EQ(target.M.Meshes[0].Name, "Skin");
  // The file carries no vertex animations and no collection names.
  EXPECT_TRUE(target.M.Meshes[1].MAnims.empty());
  EXPECT_EQ(target.M.Info, "Made for the exchange");
  EXPECT_EQ(target.Library.Count(), 3);

  // A file without INF1 keeps the model's info text.
  d.isINF1 = false;
  WriteRecord(file, d);
  target.M.Info = "kept";
  ImportModelFromPlugin(file, PartsOf(target), {});
  EXPECT_EQ(target.M.Info, "kept");
}

TEST(PluginExchange, RecordsUnfitForTheModelAreFound) {
  TFullModel source;
  FillFullModel(source);
  TVexmoData d = ModelToVexmoData(PartsOf(source));
  // The unbroken record passes first, so each later refusal can be put down to the one fault
  // applied.
  EXPECT_EQ(CheckVexmoMeshes(d.Meshs), "");
  // The faults are indices outside the point and texture coordinate lists, a face group without
  // material names, one weight list fewer than there are points, and a third texture layer where
  // the face groups name two materials.
  const std::vector<std::function<void(VT::TVXMMesh&)>> faults = {
      [](VT::TVXMMesh& m) { m.FaceGroups[0].Trigs[0].P[0] = 1000; },
      [](VT::TVXMMesh& m) { m.FaceGroups[0].Trigs[0].T1[2] = -2; },
      [](VT::TVXMMesh& m) { m.FaceGroups[0].Trigs[0].T2[1] = 99; },
      [](VT::TVXMMesh& m) { m.FaceGroups[1].Materials.clear(); },
      [](VT::TVXMMesh& m) { m.BoneWeights.pop_back(); },
      [](VT::TVXMMesh& m) { m.Textures.push_back({}); },
  };
  for (const auto& fault : faults) {
    // A fresh copy per fault keeps the faults from adding up and hiding one another.
    VT::TVXMMeshs meshs = d.Meshs;
    fault(meshs[0]);
    EXPECT_NE(CheckVexmoMeshes(meshs), "");
  }
}

// A damaged file and a missing texture change nothing.
TEST(PluginExchange, ImportRefusesUnfitFilesAndLeavesTheModelAlone) {
  QTemporaryDir dir;
  const std::string file = PathIn(dir, "temp100.vxm");
  TFullModel source;
  FillFullModel(source);
  const TVexmoData good = ModelToVexmoData(PartsOf(source));

  const auto damaged = [&] {
    TBinaryWriter w;
    ASSERT_TRUE(WriteVexmoData(w, good));
    std::vector<uint8_t> bytes = w.Take();
    // Half of a valid file starts like a good one and breaks off later, so the import has to read
    // to the end before it touches the model.
    bytes.resize(bytes.size() / 2);
    TBinaryWriter cut;
    cut.WriteBytes(bytes);
    cut.SaveToFile(file);
  };
  const auto missingTexture = [&] {
    TVexmoData d = good;
    // The second material is the faulty one. An import that took over materials one at a time
    // would already have replaced "KeptMat" when it came to this one.
    d.Materials.Items[1].TextureFile = "missing.bmp";
    WriteRecord(file, d);
  };
  // The two lambdas have different types; wrapping them in std::function gives the list a common
  // element type.
  for (const auto& make : {std::function<void()>(damaged), std::function<void()>(missingTexture)}) {
    make();
    TFullModel target;
    target.M.Meshes.push_back(vxmfixtures::GridMesh("Kept", {}));
    target.M.Info = "kept";
    target.Library.Add("KeptMat");
    target.Names.Add("KeptMat", "kept.bmp");
    int undoPoints = 0;
    EXPECT_THROW(ImportModelFromPlugin(file, PartsOf(target), [&] { ++undoPoints; }), EStreamError);
    // A refused import must not leave an undo step behind, so the file and its textures have to be
    // checked before the callback runs.
    EXPECT_EQ(undoPoints, 0);
    ASSERT_EQ(target.M.Meshes.size(), 1u);
    EXPECT_EQ(target.M.Meshes[0].Name, "Kept");
    EXPECT_EQ(target.M.Info, "kept");
    ASSERT_EQ(target.Library.Count(), 1);
    EXPECT_EQ(target.Names.GetFileName("KeptMat"), "kept.bmp");
  }
}
