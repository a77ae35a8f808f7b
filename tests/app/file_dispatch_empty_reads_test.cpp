// Files that give no triangle are refused with the reason when it is known, through File > Open
// and through vxminfo, and the model stays as it was; vxminfo answers the questions of a save
// with the choices their dialogs show first.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "../file_dispatch_fixture.h"
#include "../formats/formats2_test_files.h"
#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"
#include "formats/md2_file.h"
#include "model/model_statistics.h"
#include "morph/morph_records.h"
#include "vxminfo_run.h"

namespace {

using namespace formats2files;

class FileDispatchEmptyReads : public TFileDispatchTest {};

struct TEmptyCase {
  std::string File;
  std::vector<uint8_t> Bytes;
  std::string Reason;
};

std::vector<uint8_t> Text(const std::string& T) {
  return {T.begin(), T.end()};
}

std::vector<TEmptyCase> EmptyCases() {
  const auto tags = LwoChunk("TAGS", BE().S0("S"));
  const auto layr = LwoChunk("LAYR", BE().U2(0).U2(0).Vec(0, 0, 0).S0("L"));
  const auto pnts = LwoChunk("PNTS", BE().Vec(0, 0, 0).Vec(1, 0, 0).Vec(0, 1, 0).Vec(1, 1, 0));
  const auto subd = LwoChunk("POLS", BE().Id("SUBD").U2(4).U2(0).U2(1).U2(3).U2(2));
  const auto ptag = LwoChunk("PTAG", BE().Id("SURF").U2(0).U2(0));
  std::vector<uint8_t> fourDs = Text("4DX");
  fourDs.resize(64, 0);
  std::vector<uint8_t> oldFourDs = Text(std::string("4DS\0", 4));
  oldFourDs.push_back(28);
  oldFourDs.resize(64, 0);
  // A chunk that is no clump, and nothing after it.
  const std::vector<uint8_t> dff = {0x55, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  return {
      {"world.wrl",
       Text("#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, "
            "1 0 0, 0 1 0] } coordIndex [0 1 2 -1] } }\n"),
       "VRML 2.0 is not read; only VRML 1.0."},
      {"nothing.wrl", Text("#VRML V1.0 ascii\nSeparator { }\n"), "it holds no triangles."},
      {"patches.lwo", LwoForm({tags, layr, pnts, subd, ptag}),
       "its polygons are of the type SUBD, which is not read; only FACE polygons are."},
      {"signature.4ds", fourDs, "it does not begin with the 4DS signature."},
      {"version.4ds", oldFourDs, "its version is 28; only version 29 is read."},
      {"damaged.dff", dff, "no RenderWare clump was found in it."},
  };
}

TEST_F(FileDispatchEmptyReads, FilesWithoutTrianglesAreRefusedWithTheirReason) {
  const std::string good = Write("good.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  ASSERT_TRUE(files.OpenFile1(good, false, "", true)) << files.LastError;
  const std::string before = Report();
  for (const TEmptyCase& c : EmptyCases()) {
    SCOPED_TRACE(c.File);
    const std::string path = Write(c.File, c.Bytes);
    for (bool add : {false, true}) {
      EXPECT_FALSE(files.OpenFile1(path, add, "", true));
      EXPECT_EQ(files.LastError, "Error! Cannot open '" + c.File +
                                     "'. Nothing could be read from the file: " + c.Reason);
      EXPECT_EQ(Report(), before);
    }
  }
}

TEST_F(FileDispatchEmptyReads, VxmInfoFailsOnThemNamingTheReason) {
  for (const TEmptyCase& c : EmptyCases()) {
    SCOPED_TRACE(c.File);
    const TToolRun run = RunTool({QString::fromStdString(Write(c.File, c.Bytes))});
    ASSERT_FALSE(run.Crashed);
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Err.contains(QString::fromStdString(c.Reason))) << run.Err.toStdString();
  }
}

// Two meshes with an MD2 block in the info text: the save asks for the mesh and for the extra
// data; the headless host takes the first of each, as their dialogs show them.
TEST_F(FileDispatchEmptyReads, TheHeadlessHostAnswersWithTheFirstChoiceShown) {
  THeadlessHost headless;
  TDocument model;
  TFileDispatch dispatch(model, headless);
  for (const char* name : {"Body", "Other"}) {
    TMeshA m;
    m.Name = name;
    m.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.Textr1[0] = {{0, 0}, {1, 0}, {0, 1}};
    TFaceA f;
    f.Name = "G";
    TTrigA t;
    t.P1 = 1;
    t.P2 = 2;
    for (int k = 0; k < 3; ++k) t.TexInd[0][k] = k;
    f.FgTrig.push_back(t);
    m.FaceG.push_back(f);
    model.MeshA1.push_back(m);
  }
  model.MeshCur = 0;
  dispatch.Document.InfoText =
      "Additional data from md2 file=old.md2\r\n  Skin=a.pcx\r\n  OpenGLData=00000000\r\nend\r\n";
  const std::string file = QDir(dir.path()).filePath("body.md2").toStdString();
  ASSERT_TRUE(dispatch.SaveToFile(file)) << dispatch.LastError;
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  TBinaryReader r(bytes);
  TFileMD2 md2;
  md2.LoadFromStream(r);
  EXPECT_EQ(md2.Skins, std::vector<std::string>{"a.pcx"});
  EXPECT_EQ(md2.Triangles.size(), 1u);
  EXPECT_TRUE(headless.DeclinedQuestion.empty());

  // Questions without a choice are declined and named.
  int32_t index = -1;
  EXPECT_FALSE(headless.InputQueryComboIndex("Empty", "Choose", "", index));
  EXPECT_EQ(headless.DeclinedQuestion, "Empty");
  // A list with nothing chosen takes its first item; a drop-down keeps its start item.
  EXPECT_TRUE(headless.InputQueryListIndex("List", "Choose", "a\r\nb\r\n", index, 4));
  EXPECT_EQ(index, 0);
  index = 1;
  EXPECT_TRUE(headless.InputQueryComboIndex("Combo", "Choose", "a\r\nb\r\n", index));
  EXPECT_EQ(index, 1);
}

// A real MD2 model opened and saved as MD2 by the tool: the extra data question is answered,
// the file written and read again with the model's triangles.
TEST_F(FileDispatchEmptyReads, VxmInfoSavesAnOpenedMd2) {
  const std::string model = TestDataDir() + "/models/md2/faerie.md2";
  if (!std::filesystem::exists(model)) GTEST_SKIP() << "no test data";
  const std::string out = QDir(dir.path()).filePath("out.md2").toStdString();
  const TToolRun run =
      RunTool({QString::fromStdString(model), "--save", QString::fromStdString(out)});
  ASSERT_FALSE(run.Crashed);
  EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
  ASSERT_TRUE(files.OpenFile1(out, false, "", false)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  size_t triangles = 0;
  for (const TFaceA& f : doc.MeshA1[0].FaceG) triangles += f.FgTrig.size();
  EXPECT_EQ(triangles, 654u);
}

}  // namespace
