// With the engine's own ".vxm" loader in the format registry, File > Open, Add and the recent
// files still read native files through the main codec: the model gets what only that codec
// delivers (face-group names, proxies, the info text), and adding appends to the model.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "../vxmfile/vxm_fixtures.h"
#include "app/file_dispatch.h"
#include "engine/vector_file.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "vxmfile/engine_vxm_loader.h"
#include "vxminfo_run.h"

namespace {

struct TRecentHost : TEditorHost {
  void RememberRecentFile(const std::string& f, const std::string&) override {
    Recent.push_back(f);
  }
  std::vector<std::string> Recent;
};

TEST(FileDispatchNativeRoad, NativeFilesKeepTheMainCodecWithTheEngineLoaderRegistered) {
  RegisterVectorFileFormats();
  ASSERT_NE(GetVectorFileFormats().FindExt("vxm"), nullptr);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = QDir(dir.path()).filePath("proxies.vxm").toStdString();
  vxmfixtures::TVXMModel m;
  vxmfixtures::AddProxies(m);
  m.Info = "kept by the main codec";
  TBinaryWriter w;
  ASSERT_TRUE(vxmfixtures::SaveModel(m, w, vxmfixtures::FullOptions(false)));
  w.SaveToFile(path);

  // The engine loader, if it were reached, would note the file in its module state.
  GLFileVXMState().Reset();
  TDocument doc;
  TRecentHost host;
  TFileDispatch files(doc, host);
  ASSERT_TRUE(files.OpenFile1(path, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), m.Meshes.size());
  int32_t proxies = 0;
  for (std::size_t i = 0; i < m.Meshes.size(); ++i) {
    proxies += doc.MeshA1[i].MeshType == mtProxy;
    ASSERT_EQ(doc.MeshA1[i].FaceG.size(), m.Meshes[i].FaceG.size());
    for (std::size_t g = 0; g < m.Meshes[i].FaceG.size(); ++g)
      EXPECT_EQ(doc.MeshA1[i].FaceG[g].Name, m.Meshes[i].FaceG[g].Name);
  }
  EXPECT_GT(proxies, 0);
  EXPECT_EQ(files.Document.InfoText, m.Info);
  EXPECT_EQ(host.Recent, std::vector<std::string>{path});
  EXPECT_TRUE(GLFileVXMState().InfoText.empty()) << "the engine loader was used";

  ASSERT_TRUE(files.OpenFile1(path, true, "", true)) << files.LastError;
  EXPECT_EQ(doc.MeshA1.size(), 2 * m.Meshes.size());
  EXPECT_TRUE(GLFileVXMState().InfoText.empty()) << "the engine loader was used";
}

struct TToolOutput {
  int Code = -1;
  std::string Out, Err;
};

TToolOutput RunVxmInfo(const QStringList& args) {
  const TToolRun t = RunTool(args);
  if (t.Crashed) return {};
  return {t.Code, t.Out.toStdString(), t.Err.toStdString()};
}

// vxminfo --engine shows what a preview's holder receives: a free form takes the first
// animation's frames, an actor every animation; --codec shows the main codec's actor alike.
TEST(FileDispatchNativeRoad, VxmInfoEnginePrintsWhatTheHolderReceives) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = QDir(dir.path()).filePath("skinned.vxm");
  vxmfixtures::TVXMModel m;
  vxmfixtures::AddSkeleton(m, 3);
  m.Meshes.push_back(vxmfixtures::GridMesh("Skin", {.BonesPerVertex = 2, .BoneCount = 3}));
  m.Info = "four";
  TBinaryWriter w;
  ASSERT_TRUE(vxmfixtures::SaveModel(m, w, vxmfixtures::FullOptions(true)));
  w.SaveToFile(path.toStdString());

  const TToolOutput freeForm = RunVxmInfo({"--engine", path});
  ASSERT_EQ(freeForm.Code, 0) << freeForm.Err;
  EXPECT_EQ(freeForm.Out.rfind("Engine load into a free form\nMesh objects: 1\n  mesh \"Skin\" "
                               "(skinned, visible): 9 vertices",
                               0),
            0u)
      << freeForm.Out;
  for (const char* line : {"Bones: 3\n", "Skeleton frames: 3\n", "  info text: 4 bytes\n",
                           "  animation extras: 2 (40 ms, mode 1) (100 ms, mode 0)\n"})
    EXPECT_NE(freeForm.Out.find(line), std::string::npos) << line << freeForm.Out;
  EXPECT_EQ(freeForm.Out.find("Animations:"), std::string::npos);

  const TToolOutput actor = RunVxmInfo({"--engine", path, "--actor"});
  ASSERT_EQ(actor.Code, 0) << actor.Err;
  for (const char* line :
       {"Skeleton frames: 7\n", "Animations: 2\n", "  animation \"Run\": frames 3 to 6\n"})
    EXPECT_NE(actor.Out.find(line), std::string::npos) << line << actor.Out;

  // The same holder report from the main codec, apart from its lightmap face groups.
  const TToolOutput codec = RunVxmInfo({"--codec", path});
  ASSERT_EQ(codec.Code, 0) << codec.Err;
  const auto holderPart = [](std::string text, const char* kind) {
    text = text.substr(text.find('\n') + 1);
    text = text.substr(0, text.find("Module state:"));
    for (std::size_t at; (at = text.find(kind)) != std::string::npos;)
      text.replace(at, std::string(kind).size(), "GROUP");
    return text;
  };
  EXPECT_EQ(holderPart(actor.Out, "vertex-normal-texture indexed"),
            holderPart(codec.Out, "lightmap indexed"));

  // A damaged file: the loader's one failure, its reason beside it.
  QFile::resize(path, 200);
  const TToolOutput damaged = RunVxmInfo({"--engine", path});
  EXPECT_EQ(damaged.Code, 1);
  EXPECT_NE(damaged.Err.find("vxminfo: Something wrong in GLFileVXM .\nvxminfo: because: "),
            std::string::npos)
      << damaged.Err;
}

}  // namespace
