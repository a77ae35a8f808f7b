// The start handler of the Plugins menu: entry 0 exports a real model and reads it back
// without differences; entry 1 takes a plug-in's file back as one undoable command, and
// refuses a damaged one without changing the model; proxies make the trip as through a native
// file.

#include "app/plugin_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <sstream>

#include "../fake_host.h"
#include "../test_paths.h"
#include "../vxmfile/vxm_fixtures.h"
#include "app/file_dispatch.h"
#include "engine/vector_geometry.h"
#include "formats/format_registry.h"
#include "meshedit/command_runner.h"
#include "meshedit/native_save_load.h"
#include "model/placement_matrices.h"
#include "model/undo_history.h"

namespace {

// Every mesh's name and type and every field of its proxy items, floats to the last bit.
std::string ProxyText(const TMeshAs& Meshes) {
  std::ostringstream s;
  const auto bits = [&](float v) {
    s << ' ' << std::hex << std::bit_cast<uint32_t>(v) << std::dec;
  };
  for (const TMeshA& m : Meshes) {
    s << "mesh " << m.Name << " type " << int(m.MeshType) << '\n';
    for (const TProxyItem& it : m.Proxies.Items) {
      s << " item " << it.Name << " parent " << it.ParentName << " source " << it.MeshName << " @"
        << it.MeshIndex << " visible " << it.Visible << it.ChildsVisible << " expand " << it.Expand
        << " texts " << it.Text1 << '|' << it.Text2 << '|' << it.Text3 << " mirror "
        << int(it.Mirror) << " type " << int(it.ProxyType) << " count " << it.SplineMeshCount
        << " spare " << int(it.Spare1) << ',' << int(it.Spare2) << " node " << it.SelNode << '\n'
        << "  matrix";
      for (const auto& row : it.Matrix)
        for (float v : row) bits(v);
      s << "\n  placement";
      for (float v : it.Placement.Position) bits(v);
      for (float v : it.Placement.Rotation.ImagPart) bits(v);
      bits(it.Placement.Rotation.RealPart);
      for (float v : it.Placement.Scale) bits(v);
      s << "\n  indent";
      for (float v : it.SplineIndent) bits(v);
      s << '\n';
      for (const TProxySplineNode& n : it.SplineNodes) {
        s << "  spline node";
        for (float v : {n.Position[0], n.Position[1], n.Position[2], n.Scale1, n.Scale2, n.Extra1,
                        n.Rotation, n.Extra2, n.Extra3})
          bits(v);
        s << ' ' << n.Up << ' ' << int(n.Bend) << '\n';
      }
      for (const TWayPointNode& w : it.WayPoints) {
        s << "  way point " << w.Value << ' ' << int(w.Flag) << " links " << w.Links.size();
        for (const TAffineVector* v : {&w.Position, &w.VectorA, &w.VectorB, &w.VectorC})
          for (float f : *v) bits(f);
        s << '\n';
      }
    }
  }
  return s.str();
}

TProxyItem ProxyItem(const char* Name, const char* Parent, const char* Source, TProxyType Type,
                     uint8_t Mirror, float Turn) {
  TProxyItem it;
  it.Name = Name;
  it.ParentName = Parent;
  it.MeshName = Source;
  it.Visible = true;
  it.ProxyType = Type;
  it.Mirror = Mirror;
  TProxyPlacement p;
  p.Position = {Turn, -2 * Turn, 0.5f};
  p.Rotation = QuaternionFromAngleAxis(0.3f + Turn, {0.2f, 1, -0.5f});
  p.Scale = {1.5f, 0.75f, Turn > 1 ? -2.0f : 1.0f};
  SetProxyPlacement(it, p);
  return it;
}

// The model of the proxy round trips: ordinary meshes Post (0) and Beam (2), proxy meshes Fence
// (1: a mirrored plain copy, a mirrored spline child, a way point with its nodes) and Yard (3: a
// hidden plain copy, a spline, a copy of a mesh the model lacks).
TMeshAs ProxyModel() {
  TMeshA fence;
  fence.Name = "Fence";
  fence.Visible = true;
  fence.MeshType = mtProxy;
  TProxyItem left = ProxyItem("Left", "", "Post", ptNone, 1, 0.25f);
  left.MeshIndex = 3;  // out of date: the name decides
  left.ChildsVisible = true;
  left.Text1 = "note";
  TProxyItem rail = ProxyItem("Rail", "Left", "Beam", ptSpline, 2, 1.5f);
  rail.Expand = true;
  rail.SplineMeshCount = 4;
  rail.SplineIndent = {0.5f, 0.25f, 0.125f};
  rail.SelNode = 1;
  rail.Spare1 = 7;
  rail.SplineNodes = {vxmfixtures::SplineNode(0, 1, 0), vxmfixtures::SplineNode(1, 2, 1),
                      vxmfixtures::SplineNode(2, 4, 0)};
  TProxyItem gate = ProxyItem("Gate", "Left", "Post", ptWayPoint, 3, 2.5f);
  gate.SelNode = 5;
  TWayPointNode way;
  way.Value = 9;
  way.Position = {1, 2, 3};
  way.Links.resize(2);
  gate.WayPoints = {way};
  fence.Proxies.Items = {left, rail, gate};

  TMeshA yard;
  yard.Name = "Yard";
  yard.Visible = true;
  yard.MeshType = mtProxy;
  TProxyItem row = ProxyItem("Row", "", "Beam", ptNone, 0, 3.5f);
  row.Visible = false;
  TProxyItem bent = ProxyItem("Bent", "Row", "Post", ptSpline, 0, 0.75f);
  bent.SplineMeshCount = 2;
  bent.SplineIndent = {1, 0, 0.5f};
  bent.SplineNodes = {vxmfixtures::SplineNode(0, 0, 0), vxmfixtures::SplineNode(3, 5, 0)};
  TProxyItem loose = ProxyItem("Loose", "", "Gone", ptNone, 2, 1.25f);
  yard.Proxies.Items = {row, bent, loose};

  return {vxmfixtures::GridMesh("Post", {}), fence,
          vxmfixtures::GridMesh("Beam", {.Columns = 1, .Rows = 1}), yard};
}

// The model as a native file keeps it: items name their source by its index (found by name),
// way points, the editor's notes and spare bytes stay behind. The file holds the selected node of
// a spline item, which the exchange takes back and the native load does not.
TMeshAs AsTheFileKeepsIt(TMeshAs Meshes, bool SelectedSplineNode) {
  for (TMeshA& m : Meshes) {
    for (TProxyItem& it : m.Proxies.Items) {
      const bool known = it.MeshName == "Post" || it.MeshName == "Beam";
      it.MeshIndex = !known ? -1 : it.MeshName == "Post" ? 0 : 2;
      if (!known) it.MeshName.clear();
      it.ChildsVisible = false;
      it.Text1.clear();
      it.Spare1 = 0;
      it.WayPoints.clear();
      if (it.ProxyType != ptSpline) it.ProxyType = ptNone;
      if (it.ProxyType != ptSpline || !SelectedSplineNode) it.SelNode = 0;
    }
  }
  return Meshes;
}

// Writes Meshes to a native file and reads it into a document of its own.
TMeshAs ThroughNativeFile(const TMeshAs& Meshes, const std::string& File) {
  TDocument source;
  source.MeshA1 = Meshes;
  TDocumentData sourceData;
  TNativeSaveLoad writer(source);
  writer.Document = &sourceData;
  TNativeSaveOptions options;
  options.MakeBackup = false;
  EXPECT_TRUE(writer.SaveModelFile(File, options)) << writer.ErrorText;
  TDocument target;
  TDocumentData targetData;
  TNativeSaveLoad reader(target);
  reader.Document = &targetData;
  reader.LoadModelFileIntoEditors(File, false);
  return target.MeshA1;
}

class PluginStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
    host.Files = &files;
    doc.Undo.Host = &host;
  }
  std::string Exchange() const { return QDir(dir.path()).filePath("temp100.vxm").toStdString(); }
  void Click(int32_t Index) {
    TPluginStartContext context{doc, files, runner, host, Exchange(), true};
    OnPluginStartClick(context, items, Index);
  }

  QTemporaryDir dir;
  TDocument doc;
  // Passes the undo history's restores on to the file dispatch, as the main window does.
  struct TRestoringHost : TFakeHost {
    TFileDispatch* Files = nullptr;
    void UndoStateRestored(uint64_t From, uint64_t To) override {
      if (Files) Files->RestoreMaterials(From, To);
    }
  } host;
  TFileDispatch files{doc, host};
  TCommandRunner runner{doc, host};
  TPlugMenuItems items = {{"export", "/bin/true", 0, false},
                          {"import", "/bin/true", 0, false},
                          {"other", "/bin/true", 0, false}};
};

}  // namespace

TEST_F(PluginStart, ExportOfARealModelReadsBackWithoutDifferences) {
  const std::string model = TestDataDir() + "/models/3ds/test1.3ds";
  if (!QFile::exists(QString::fromStdString(model))) GTEST_SKIP() << model;
  ASSERT_TRUE(files.OpenFile1(model, false, "", false)) << files.LastError;
  ASSERT_FALSE(doc.MeshA1.empty());
  // The open reports the model's missing texture files; only the export's reports count here.
  host.Errors.clear();
  host.Messages.clear();
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  EXPECT_TRUE(host.Errors.empty());
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(host.Status[2], "File 'temp100.vxm' saved 2.");
}

TEST_F(PluginStart, ImportIsOneUndoableCommand) {
  doc.MeshA1 = {vxmfixtures::GridMesh("First", {.Columns = 3, .Rows = 2}),
                vxmfixtures::GridMesh("Second", {})};
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(Exchange())));

  // The plug-in's result replaces the model; one Undo brings the model before it back.
  doc.MeshA1.resize(1);
  doc.MeshA1[0].Name = "Changed";
  const int32_t pointsBefore = doc.Undo.UndoPos();
  Click(1);
  EXPECT_TRUE(host.Errors.empty()) << host.Errors.front();
  EXPECT_EQ(host.Status[2], "File 'temp100.vxm' loaded 3.");
  ASSERT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].Name, "First");
  EXPECT_EQ(doc.MeshA1[0].FaceG[0].FgTrig.size(), 12u);
  EXPECT_EQ(doc.Undo.UndoPos(), pointsBefore + 1);
  ASSERT_TRUE(doc.Undo.UndoStep());
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  EXPECT_EQ(doc.MeshA1[0].Name, "Changed");
}

TEST_F(PluginStart, DamagedFileIsRefusedAndOtherEntriesOnlyReport) {
  doc.MeshA1.resize(2);
  doc.MeshA1[0].Name = "Kept";
  Click(0);
  QFile file(QString::fromStdString(Exchange()));
  ASSERT_TRUE(file.resize(file.size() - 5));
  const int32_t pointsBefore = doc.Undo.UndoPos();
  Click(1);
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_NE(host.Errors[0].find("cannot be taken"), std::string::npos) << host.Errors[0];
  EXPECT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].Name, "Kept");
  EXPECT_EQ(doc.Undo.UndoPos(), pointsBefore);

  host.Messages.clear();
  Click(2);
  Click(9);
  EXPECT_EQ(host.Messages,
            (std::vector<std::string>{"Plugin 2 ready to run.\r\nFileName: /bin/true",
                                      "Plugin unknown index 9 clicked."}));
}

TEST_F(PluginStart, PicturesWithoutAFileTravelWithTheExchangeAndUndoBringsTheOldOnesBack) {
  doc.MeshA1 = {vxmfixtures::GridMesh("Floor", {.Columns = 2, .Rows = 2})};
  for (TFaceA& Face : doc.MeshA1[0].FaceG) Face.Material = "lightmap";
  const auto Paint = [&](QRgb Colour) {
    TGLLibMaterial* M = doc.GLMaterialLibrary.LibMaterialByName("lightmap");
    if (!M) M = doc.GLMaterialLibrary.Add("lightmap");
    QImage Baked(4, 4, QImage::Format_RGB32);
    Baked.fill(Colour);
    M->Texture.SetEnabled(true);
    M->Texture.Image = Baked;
  };
  const auto PixelNow = [&] {
    const TGLLibMaterial* M = doc.GLMaterialLibrary.LibMaterialByName("lightmap");
    return M && M->Texture.HasImage() ? M->Texture.Image.pixel(1, 1) : QRgb(0);
  };
  // A baked picture: no file behind it. The export writes it beside the exchange file.
  Paint(qRgb(10, 20, 30));
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("temp100_lightmap.png")));
  EXPECT_EQ(files.TextureNames->GetFileName("lightmap"), "");

  // The user bakes again; the plug-in's result brings the exported picture back, and Undo the
  // later one.
  Paint(qRgb(40, 50, 60));
  Click(1);
  ASSERT_TRUE(host.Errors.empty()) << host.Errors.front();
  EXPECT_EQ(PixelNow(), qRgb(10, 20, 30));
  ASSERT_TRUE(doc.Undo.UndoStep());
  EXPECT_EQ(PixelNow(), qRgb(40, 50, 60));
  EXPECT_EQ(files.TextureNames->GetFileName("lightmap"), "");
  ASSERT_TRUE(doc.Undo.RedoStep());
  EXPECT_EQ(PixelNow(), qRgb(10, 20, 30));
  EXPECT_EQ(files.TextureNames->GetFileName("lightmap"), "temp100_lightmap.png");
}

// The plug-in exchange carries proxies as the native file does: every item keeps its source mesh,
// mirror axis, placement and spline, a proxy mesh read into a slot of an ordinary one is a proxy
// mesh (and the other way round), and a native save afterwards keeps the items.
TEST_F(PluginStart, ProxiesTravelThroughTheExchangeAsThroughANativeFile) {
  const TMeshAs model = ProxyModel();
  const std::string want = ProxyText(AsTheFileKeepsIt(model, true));
  const std::string wantNative = ProxyText(AsTheFileKeepsIt(model, false));
  const std::string native = QDir(dir.path()).filePath("n.vxm").toStdString();
  ASSERT_EQ(ProxyText(ThroughNativeFile(model, native)), wantNative);

  doc.MeshA1 = model;
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  // The plug-in's file is read into a model whose proxy meshes sit in other slots.
  TMeshA oldProxy;
  oldProxy.MeshType = mtProxy;
  oldProxy.Proxies.Items = {ProxyItem("Old", "", "Old1", ptNone, 1, 0)};
  doc.MeshA1 = {oldProxy, vxmfixtures::GridMesh("Old1", {}), oldProxy,
                vxmfixtures::GridMesh("Old3", {}), vxmfixtures::GridMesh("Old4", {})};
  Click(1);
  ASSERT_TRUE(host.Errors.empty()) << host.Errors.front();
  EXPECT_EQ(ProxyText(doc.MeshA1), want);

  EXPECT_EQ(ProxyText(ThroughNativeFile(doc.MeshA1, native)), wantNative);
}
