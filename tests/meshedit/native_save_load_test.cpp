/*
 * Checks saving a model to the native file and loading it back, either replacing the open model or
 * adding to it. The first three tests call the load helpers directly on meshes in memory; the rest
 * write a real file in a temporary directory. A round trip usually saves from the fixture's
 * document and reads into a second one, so whatever is found there must have come through the
 * file. Adding is the harder mode: mesh indices shift by the number of meshes already present,
 * clashing names get new numbers, and references must follow both. Refused files must leave the
 * receiving document as it was.
 */
#include "meshedit/native_save_load.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../vxmfile/morph_expect.h"
#include "../vxmfile/vxm_fixtures.h"
#include "engine/vector_geometry.h"
#include "model/placement_matrices.h"

namespace {

using vxmfixtures::GridMesh;

// Three small meshes of the same shape; only the names differ, so a test can tell by name which
// one an index reached.
TMeshAs ThreeMeshes() {
  TMeshAs m;
  for (const char* name : {"A", "B", "C"}) m.push_back(GridMesh(name, {.Columns = 1, .Rows = 1}));
  return m;
}

// Builds an entry with a single animation whose frames each hold the given number of positions.
// Count carries the index of the mesh within the file read, so the loader has to add the base to
// it.
TMAnimN AnimFor(int32_t mesh, size_t points, int frames) {
  TMAnimN n;
  n.Name = "Morph1";
  n.Count = mesh;
  n.Anims.push_back(TMAnim(static_cast<size_t>(frames), TMFrame(points)));
  return n;
}

TEST(NativeLoad, VertexAnimationsAreCheckedAgainstTheMesh) {
  struct Case {
    const char* Title;
    TMAnimN Entry;
    int32_t Base;
    int32_t Skipped;
  };
  // The meshes share one shape, so the point count of the first also fits the mesh at index 1, the
  // target of the accepted cases.
  const size_t points = ThreeMeshes()[0].Points.size();
  // With base 1, file mesh 0 is model mesh 1. File mesh 2 would be 1 + 2 = 3, one past the three
  // meshes. File mesh -1 would land on the valid index 0, so the sign has to be tested before the
  // base is added. An animation without frames has nothing of the wrong length and is accepted.
  const std::vector<Case> cases = {
      {"fits", AnimFor(0, points, 3), 1, 0},
      {"no frames", AnimFor(0, points, 0), 1, 0},
      {"frame shorter than the points", AnimFor(0, points - 1, 2), 1, 1},
      {"frame longer than the points", AnimFor(0, points + 5, 2), 1, 1},
      {"mesh past the model", AnimFor(2, points, 1), 1, 1},
      {"negative mesh", AnimFor(-1, points, 1), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TMeshAs meshes = ThreeMeshes();
    TFakeHost host;
    const std::vector<std::string>& messages = host.Messages;
    // Each case passes one entry, so the returned number of skipped entries is 0 or 1.
    EXPECT_EQ(ApplyLoadedVertexAnims({c.Entry}, meshes, c.Base, host), c.Skipped);
    const TMeshA& target = meshes[1];
    if (c.Skipped == 0) {
      EXPECT_TRUE(target.VertexAnim);
      EXPECT_EQ(target.MorphName, "Morph1");
      EXPECT_EQ(target.MAnims.size(), 1u);
      EXPECT_TRUE(messages.empty());
    } else {
      // A refused entry must not land on a neighbouring mesh either, so every mesh is looked at,
      // not just the target.
      for (const TMeshA& m : meshes) EXPECT_FALSE(m.VertexAnim);
      EXPECT_EQ(messages, std::vector<std::string>{"Error loadimg morph animations."});
    }
  }
}

// The base is 1 and two meshes count as read. The list for file mesh 1 therefore goes to model
// mesh 2, and its source 0 becomes model mesh 1, which is "B".
TEST(NativeLoad, ProxiesMoveByTheAddedMeshes) {
  TMeshAs meshes = ThreeMeshes();
  TProxyListA list;
  list.MeshIndex = 1;  // the second mesh read, the third of the model
  TProxyItem toFirst, toNone;
  toFirst.Name = "P1";
  toFirst.MeshIndex = 0;
  toNone.Name = "P2";
  toNone.MeshIndex = -1;
  list.Items = {toFirst, toNone};
  // Index 2 would become 2 + 1 = 3, past the end of the model, so this list has to be dropped.
  TProxyListA outside = list;
  outside.MeshIndex = 2;  // beyond the two meshes read
  // Its target, model mesh 1, exists, but a list without items must not turn that mesh into a
  // proxy.
  TProxyListA empty;
  empty.MeshIndex = 0;
  ApplyLoadedProxies({list, outside, empty}, meshes, 1, 2);
  EXPECT_EQ(meshes[0].MeshType, mtMesh);
  EXPECT_EQ(meshes[1].MeshType, mtMesh);
  ASSERT_EQ(meshes[2].MeshType, mtProxy);
  ASSERT_EQ(meshes[2].Proxies.Items.size(), 2u);
  EXPECT_EQ(meshes[2].Proxies.Items[0].MeshIndex, 1);
  EXPECT_EQ(meshes[2].Proxies.Items[0].MeshName, "B");
  // "No source" stays so instead of pointing at a mesh of the model.
  EXPECT_EQ(meshes[2].Proxies.Items[1].MeshIndex, -1);
  EXPECT_EQ(meshes[2].Proxies.Items[1].MeshName, "");
}

TEST(NativeLoad, AddedMeshNamesBecomeUnique) {
  TMeshAs meshes = ThreeMeshes();
  meshes.push_back(GridMesh("a", {}));
  meshes.push_back(GridMesh("New", {}));
  meshes.push_back(GridMesh("NEW", {}));
  meshes.push_back(GridMesh("Mesh1", {}));
  // The 3 is the index of the first added mesh; those before it keep their names. Names are
  // compared without regard to case, so "a" clashes with "A" and "NEW" with the "New" just before
  // it, while "New" itself is kept.
  MakeLoadedMeshNamesUnique(meshes, 3);
  std::vector<std::string> names;
  for (const TMeshA& m : meshes) names.push_back(m.Name);
  // "Mesh1" is borne by the last mesh, so the first free name is "Mesh2".
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Mesh2", "New", "Mesh3", "Mesh1"}));
}

class NativeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // directory.
    ASSERT_TRUE(dir.isValid());
    io.Document = &doc;
    model.MeshA1.push_back(GridMesh("Box", {.FaceGroups = 2}));
    path = QDir(dir.path()).filePath("n.vxm").toStdString();
  }
  // Members are built in this order and destroyed in reverse. The document has to come before the
  // references and the saver bound to it. Both model and lib refer into that same document, so a
  // load through io is visible in them at once.
  QTemporaryDir dir;
  TDocument document;
  TModelState& model = document;
  TGLMaterialLibrary& lib = document.GLMaterialLibrary;
  TDocumentData doc;
  TNativeSaveLoad io{document};
  std::string path;
};

TEST_F(NativeFileTest, PhysicsDisplayIsRebuiltWhenItsPageIsShown) {
  ASSERT_TRUE(io.SaveModelFile(path, {})) << io.ErrorText;
  struct TPhysicsHost : TFakeHost {
    int Rebuilt = 0;
    // The comparison adds 1 for the physics page and 0 for another, so refreshes of other pages do
    // not disturb the count.
    void RefreshEditorPage(TEditorPage P) override { Rebuilt += P == TEditorPage::Physics; }
  };
  for (bool shown : {false, true}) {
    TPhysicsHost host;
    host.Page = shown ? TEditorPage::Physics : TEditorPage::Model;
    io.Host = &host;
    io.LoadModelFileIntoEditors(path, false);
    EXPECT_EQ(host.Rebuilt, shown ? 1 : 0);
  }
  // Each host lived for one pass of the loop while io lives on in the fixture, so the pointer must
  // not be left on a destroyed host.
  io.Host = &NullEditorHost();
}

TEST_F(NativeFileTest, DocumentDataTravelsWithTheFile) {
  doc.InfoText = "About";
  doc.Picture = vxmfixtures::TestPicture(8, 8);
  // Colliders go with the skeleton only.
  model.CollidersList = vxmfixtures::TestColliders();
  doc.LightSchemes = {DefaultLightScheme()};
  lib.Add("Mat1")->FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
  ASSERT_TRUE(io.SaveModelFile(path, {})) << io.ErrorText;
  // Leaving out the colliders does not fail the save; it succeeds and reports the loss as a
  // message.
  EXPECT_EQ(io.Messages,
            (TChunkMessages{"CLL1. The colliders were not saved: the model has no bones"}));

  TDocument other;
  TGLMaterialLibrary& otherLib = other.GLMaterialLibrary;
  TDocumentData otherDoc;
  TNativeSaveLoad reader(other);
  reader.Document = &otherDoc;
  reader.LoadModelFileIntoEditors(path, false);
  EXPECT_EQ(otherDoc.InfoText, "About");
  EXPECT_EQ(otherDoc.Picture.size(), QSize(8, 8));
  EXPECT_EQ(otherDoc.LightSchemes.size(), 1u);
  // Confirms that the file really lacks the colliders, as the message on saving said.
  EXPECT_TRUE(other.CollidersList.empty());
  // The face groups' materials come with the file; one that the saved model lacked (Mat0)
  // stays missing.
  ASSERT_NE(otherLib.LibMaterialByName("Mat1"), nullptr);
  EXPECT_EQ(otherLib.LibMaterialByName("Mat1")->FrontProperties.Diffuse[1], 0.5f);
  EXPECT_EQ(otherLib.LibMaterialByName("Mat0"), nullptr);

  // Adding appends the info text and keeps the document's own picture.
  otherDoc.Picture = QImage();
  // The picture was cleared first, so a null picture afterwards shows that adding does not take
  // the one in the file, even when the document has none.
  reader.LoadModelFileIntoEditors(path, true);
  EXPECT_EQ(otherDoc.InfoText, "AboutAbout");
  EXPECT_TRUE(otherDoc.Picture.isNull());
  EXPECT_EQ(otherDoc.LightSchemes.size(), 2u);
  EXPECT_EQ(other.MeshA1.size(), 2u);
  EXPECT_TRUE(reader.Messages.empty());
}

// Scenarios are saved from the model and read into it; an added file's follow the model's own,
// which keep their names, and undo takes the add back.
TEST_F(NativeFileTest, ScenariosTravelWithTheFile) {
  model.Scenarios = vxmfixtures::TestScenarios();
  model.Scenarios[0].Scenes[0].Main.PlayOnce = true;
  ASSERT_TRUE(io.SaveModelFile(path, {})) << io.ErrorText;

  TDocument other;
  TDocumentData otherDoc;
  TNativeSaveLoad reader(other);
  reader.Document = &otherDoc;
  reader.LoadModelFileIntoEditors(path, false);
  // Comparing the serialized bytes covers what the format stores of each scenario without a check
  // per field.
  EXPECT_EQ(vxmfixtures::ScenarioBytes(other.Scenarios),
            vxmfixtures::ScenarioBytes(model.Scenarios));
  EXPECT_TRUE(other.Scenarios[0].Scenes[0].Main.PlayOnce);

  // The hook is set after the first load, so only the two adds make undo points. It has to run
  // before the model changes, or the undo point would already contain the added scenarios.
  reader.BeforeModelChange = [&] { other.Undo.AddUndoPoint("Add"); };
  reader.LoadModelFileIntoEditors(path, true);
  reader.LoadModelFileIntoEditors(path, true);
  std::vector<std::string> names;
  for (const TSceneB& s : other.Scenarios) names.push_back(s.Name);
  // A clashing name loses its trailing number and gets the lowest free one. "Idle2" becomes
  // "Idle1" on the first add; on the second, 1 and 2 are both taken, which gives "Idle3".
  EXPECT_EQ(names, (std::vector<std::string>{"S", "Idle2", "Long", "S1", "Idle1", "Long1", "S2",
                                             "Idle3", "Long2"}));
  // Index 8 is the third scenario of the second add (2 x 3 + 2); its scenes must have come along
  // with the new name.
  EXPECT_EQ(other.Scenarios[8].Scenes[1].Main.AnimName, "land");
  ASSERT_TRUE(other.Undo.UndoStep());
  EXPECT_EQ(other.Scenarios.size(), 6u);

  // A new document has none.
  other.Reset();
  EXPECT_TRUE(other.Scenarios.empty());
}

// A hundred saves and opens of the native file leave every proxy placement as the proxy page
// made it, to the last bit: plain copies (mirrored too), a spline, a way point, turned and
// scaled; and every save writes the same file.
TEST_F(NativeFileTest, ProxyPlacementsStayExactThroughAHundredSaves) {
  TMeshA proxy;
  proxy.Name = "Fence";
  proxy.Visible = true;
  proxy.MeshType = mtProxy;
  // Six items give each of the three types twice and each of the four mirror values at least once.
  for (int k = 0; k < 6; ++k) {
    TProxyItem& item = proxy.Proxies.Items.emplace_back();
    item.Name = "Item" + std::to_string(k);
    item.MeshName = "Box";
    item.Visible = true;
    item.ProxyType = static_cast<TProxyType>(k % 3);
    item.Mirror = static_cast<uint8_t>(k % 4);
    if (item.ProxyType == ptSpline) {
      item.SplineMeshCount = 2;
      item.SplineNodes = {vxmfixtures::SplineNode(0, 1, 0), vxmfixtures::SplineNode(1, 2, 1)};
    }
    const float f = static_cast<float>(k);
    TProxyPlacement placement;
    placement.Position = {1.1f * f, -3.3f, 0.07f * f};
    placement.Rotation = QuaternionFromAngleAxis(0.37f + 0.61f * f, {0.2f * f, 1, -0.5f});
    // Item 3 has a negative Z scale beside two positive ones, so its matrix also reverses
    // handedness.
    placement.Scale = {0.5f + 0.77f * f, 1.3f, k == 3 ? -2.0f : 0.9f};
    SetProxyPlacement(item, placement);
  }
  model.MeshA1.push_back(proxy);
  // Taken before the first load replaces the model's meshes, so every pass compares with the
  // original placements and not with the previous pass.
  const TProxyItems want = proxy.Proxies.Items;
  TNativeSaveOptions options;
  options.MakeBackup = false;
  std::vector<uint8_t> first;
  for (int save = 1; save <= 100; ++save) {
    ASSERT_TRUE(io.SaveModelFile(path, options)) << io.ErrorText;
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    if (save == 1) first = bytes;
    ASSERT_EQ(bytes, first) << "save " << save;
    // The load replaces the model, so the next save writes what was just read. A rounding error in
    // either direction would pile up over the passes.
    io.LoadModelFileIntoEditors(path, false);
    ASSERT_EQ(model.MeshA1.size(), 2u);
    const TProxyItems& got = model.MeshA1[1].Proxies.Items;
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      // A bitwise comparison also tells 0 from -0, which comparing the floats with == would not.
      ASSERT_EQ(std::memcmp(&got[i].Matrix, &want[i].Matrix, sizeof(TMatrix)), 0)
          << "save " << save << " item " << i;
      ASSERT_EQ(got[i].Mirror, want[i].Mirror);
      // Only the spline type survives the file; items of the other types come back as ptNone.
      ASSERT_EQ(got[i].ProxyType, want[i].ProxyType == ptSpline ? ptSpline : ptNone);
    }
  }
}

TEST_F(NativeFileTest, FailedLoadThrowsAndChangesNothing) {
  ASSERT_TRUE(io.SaveModelFile(path, {}));
  doc.InfoText = "Mine";
  const TMeshAs before = model.MeshA1;
  auto shader = std::make_shared<TGLSLBumpShader>();
  // The shader holds a plain pointer to the library. If a failed load left it on the copy it read
  // into, the pointer would dangle.
  shader->MaterialLibrary = &lib;
  lib.Add("Bumpy")->Shader = shader;
  int changes = 0;
  io.BeforeModelChange = [&] { ++changes; };
  // No file has this name, so the load fails before the hook that announces a model change. The
  // later load of the good file calls it exactly once.
  EXPECT_THROW(io.LoadModelFileIntoEditors(path + ".missing", false), ENativeLoadError);
  EXPECT_EQ(changes, 0);
  // The copy read into is gone; the document's shaders still name the document's library.
  EXPECT_EQ(shader->MaterialLibrary, &lib);
  EXPECT_EQ(lib.Count(), 1);
  EXPECT_EQ(model.MeshA1.size(), before.size());
  EXPECT_EQ(doc.InfoText, "Mine");
  io.LoadModelFileIntoEditors(path, false);
  EXPECT_EQ(changes, 1);
}

// A damaged physics or collider chunk refuses the file with a message naming the chunk; the
// model, its physics and its colliders stay as they were.
TEST_F(NativeFileTest, DamagedPhysicsOrColliderChunkChangesNothing) {
  vxmfixtures::TVXMModel m;
  vxmfixtures::AddSkeleton(m, 4);
  model.MeshA1 = {GridMesh("Hull", {.BonesPerVertex = 1, .BoneCount = 4})};
  model.SkelBones = m.Bones;
  document.Physics = vxmfixtures::TestPhysics("Hull", "Hull");
  model.CollidersList = vxmfixtures::TestColliders();
  TNativeSaveOptions options;
  // Colliders are written only along with the skeleton; without this option there would be no CLL1
  // chunk to damage.
  options.SkeletonOn = true;
  ASSERT_TRUE(io.SaveModelFile(path, options)) << io.ErrorText;
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray good = f.readAll();
  f.close();

  struct Case {
    const char* Tag;
    int Offset;  // from the chunk's body
  };
  for (const Case& c : {Case{"PHS1", 21}, Case{"PHS1", 13}, Case{"CLL1", 12}, Case{"CLL1", 4}}) {
    SCOPED_TRACE(std::string(c.Tag) + " +" + std::to_string(c.Offset));
    QByteArray bad = good;
    // The body starts 12 bytes after the start of the tag. For an offset of 4, the overwritten
    // value therefore begins 16 bytes after it.
    const qsizetype at = bad.indexOf(c.Tag) + 12 + c.Offset;
    ASSERT_GT(at, 12);
    const int32_t hostile = 0x7fffffff;
    // The non-const data() call detaches this copy, so good stays intact for the next case.
    // Copying bytes also works where the offset is not a multiple of four.
    std::memcpy(bad.data() + at, &hostile, 4);
    const std::string badPath = path + ".bad.vxm";
    QFile out(QString::fromStdString(badPath));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bad);
    out.close();

    // The receiving document has contents of its own, so a partial load would show as a changed
    // name or count.
    TDocument other;
    other.MeshA1 = {GridMesh("Mine", {})};
    other.Physics = vxmfixtures::TestPhysics("Mine", "Mine");
    other.CollidersList = {TSkelColliders{"Own", {}}};
    TDocumentData otherDoc;
    TNativeSaveLoad reader(other);
    reader.Document = &otherDoc;
    // Both modes run on the same document, so the second also starts from whatever the first
    // refusal left behind.
    for (const bool adding : {false, true}) {
      try {
        reader.LoadModelFileIntoEditors(badPath, adding);
        ADD_FAILURE() << "read";
      } catch (const ENativeLoadError& e) {
        EXPECT_NE(std::string(e.what()).find(c.Tag), std::string::npos) << e.what();
      }
      ASSERT_EQ(other.MeshA1.size(), 1u);
      EXPECT_EQ(other.Physics.Bodies.Count(), 4);
      EXPECT_EQ(other.Physics.Bodies.GetItem(2).MeshLinks, "Mine\r\nMine\r\n");
      ASSERT_EQ(other.CollidersList.size(), 1u);
      EXPECT_EQ(other.CollidersList[0].Name, "Own");
    }
  }
}

}  // namespace

namespace {

// Every frame of every animated mesh holds one position per point.
void ExpectFullFrames(const TMeshAs& Meshes) {
  // A mesh without animations contributes no checks and passes.
  for (const TMeshA& m : Meshes)
    for (const TMAnim& a : m.MAnims)
      for (const TMFrame& f : a) EXPECT_EQ(f.size(), m.Points.size()) << m.Name;
}

TEST_F(NativeFileTest, PointAndMeshEditsKeepOnePositionPerPointThroughSaveAndOpen) {
  vxmfixtures::TVXMModel m;
  vxmfixtures::AddMorph(m);
  model.MeshA1 = m.Meshes;
  model.MorphCols = m.MorphCols;
  // Edits made elsewhere: Hips gains a point, Chest loses points, Plain goes and a mesh comes.
  TPointA added;
  added.X = 9;
  // The frames of this mesh are now one position shorter than its point list.
  model.MeshA1[0].Points.push_back(added);
  TMeshA chest = GridMesh("Chest", {.Columns = 1, .Rows = 1});
  chest.VertexAnim = true;
  chest.MorphName = "Torso";
  // The old animations stay on a mesh with fewer points, so these frames are too long, the
  // opposite case to the first mesh.
  chest.MAnims = model.MeshA1[2].MAnims;
  model.MeshA1[2] = chest;
  // Removing and inserting at the same index keeps Chest at index 2, where the checks after
  // loading look for it.
  model.MeshA1.erase(model.MeshA1.begin() + 1);
  model.MeshA1.insert(model.MeshA1.begin() + 1, GridMesh("New", {}));
  ASSERT_TRUE(io.SaveModelFile(path, {})) << io.ErrorText;
  // Saving also brings the frames in the open model to the right length, not just those in the
  // file.
  ExpectFullFrames(model.MeshA1);

  TDocument other;
  TDocumentData otherDoc;
  TNativeSaveLoad reader(other);
  reader.Document = &otherDoc;
  reader.LoadModelFileIntoEditors(path, false);
  vxmfixtures::TVXMModel want;
  want.MorphCols = m.MorphCols;
  ExpectSameMorphCols(other.MorphCols, want.MorphCols);
  ASSERT_EQ(other.MeshA1.size(), 3u);
  ExpectFullFrames(other.MeshA1);
  EXPECT_EQ(other.MeshA1[0].MorphName, "Legs");
  EXPECT_FALSE(other.MeshA1[1].VertexAnim);
  EXPECT_EQ(other.MeshA1[2].MorphName, "Torso");
  // Frame positions of the points that stayed are kept; the new point starts at its base.
  TMFrame frame = m.Meshes[0].MAnims[0][3];
  frame.push_back({9, 0, 0});
  EXPECT_EQ(other.MeshA1[0].MAnims[0][3], frame);
}

TEST_F(NativeFileTest, AddingAFileTwiceRenamesItsCollectionsAndTheirReferences) {
  vxmfixtures::TVXMModel m;
  vxmfixtures::AddMorph(m);
  model.MeshA1 = m.Meshes;
  model.MorphCols = m.MorphCols;
  ASSERT_TRUE(io.SaveModelFile(path, {})) << io.ErrorText;
  // This first load replaces the model, so the names stay as saved and the two adds after it get
  // the numbers 1 and 2.
  io.LoadModelFileIntoEditors(path, false);
  io.LoadModelFileIntoEditors(path, true);
  io.LoadModelFileIntoEditors(path, true);
  std::vector<std::string> names;
  for (const TMorphCol& c : model.MorphCols) names.push_back(c.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Legs", "Torso", "Shadow", "Legs1", "Torso1",
                                             "Shadow1", "Legs2", "Torso2", "Shadow2"}));
  for (const int k : {1, 2}) {
    SCOPED_TRACE(k);
    const std::string n = std::to_string(k);
    // Each copy brings three collections and three meshes, so copy 1 starts at index 3 and copy 2
    // at index 6 in both lists.
    const size_t c = size_t(3 * k);
    // The parent, proxy and mesh references hold names. Without being renamed too, those of an
    // added copy would still lead to the first "Legs".
    EXPECT_EQ(model.MorphCols[c + 1].ParentName, "Legs" + n);
    EXPECT_EQ(model.MorphCols[c + 2].ProxyName, "Legs" + n);
    EXPECT_EQ(model.MeshA1[c].MorphName, "Legs" + n);
    EXPECT_FALSE(model.MeshA1[c + 1].VertexAnim);
    EXPECT_EQ(model.MeshA1[c + 2].MorphName, "Torso" + n);
    EXPECT_EQ(model.MeshA1[c + 2].MAnims, m.Meshes[2].MAnims);
  }
  ExpectFullFrames(model.MeshA1);
}

}  // namespace
