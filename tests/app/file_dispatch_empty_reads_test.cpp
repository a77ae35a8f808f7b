// Files that give no triangle are refused with the reason when it is known, through File > Open
// and through vxminfo, and the model stays as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>

#include "../fake_host.h"
#include "../formats/formats2_test_files.h"
#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "model/model_statistics.h"
#include "vxminfo_run.h"

namespace {

using namespace formats2files;

class FileDispatchEmptyReads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
  }
  std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) const {
    const std::string Path = QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
    return Path;
  }
  std::string Write(const std::string& Name, const std::string& Text) const {
    return Write(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
  }
  std::string Report() const {
    std::string text;
    ModelStatisticsReport(doc.MeshA1, text);
    return text;
  }

  QTemporaryDir dir;
  TDocument doc;
  TFakeHost host;
  TFileDispatch files{doc, host};
};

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

}  // namespace
