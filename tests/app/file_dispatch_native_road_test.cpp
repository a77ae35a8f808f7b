// With the engine's own ".vxm" loader in the format registry, File > Open, Add and the recent
// files still read native files through the main codec: the model gets what only that codec
// delivers (face-group names, proxies, the info text), and adding appends to the model.

#include <gtest/gtest.h>

#include <QDir>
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

}  // namespace
