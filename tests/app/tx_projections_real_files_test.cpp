// The texture-coordinate re-projections on real models nobody here made: every face group of
// every mesh, fully selected, goes through each method of "Reposit selected TxCoords ...";
// the new coordinates are numbers inside the rectangle (the lightmap packing: inside the
// texture) and one undo step takes each back.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../formats/format_test_support.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "texture/tx_edit.h"

namespace {

TEST(TxProjectionsRealFiles, EveryMethodLandsInsideAndUndoes) {
  RegisterVectorFileFormats();
  int Opened = 0;
  for (const std::string Name : {"obj/WusonOBJ.obj", "3ds/fels.3ds"}) {
    const std::string Path = formattest::ModelsDir("") + Name;
    if (!std::filesystem::exists(Path)) continue;
    TDocument Doc;
    TEditorHost Quiet;
    TFileDispatch Dispatch(Doc, Quiet);
    ASSERT_TRUE(Dispatch.OpenFile1(Path, false, std::string(), false)) << Path;
    ++Opened;
    TFakeHost Host;
    TTxEdit Ed(Doc, Host);
    // The upper right quarter of the texture.
    Ed.TxView.Ramka.Rect = {0, 0, 0.5f, 0.5f};
    for (size_t m = 0; m < Doc.MeshA1.size(); ++m)
      for (size_t g = 0; g < Doc.MeshA1[m].FaceG.size(); ++g)
        for (int32_t Method = 0; Method < 7; ++Method) {
          SCOPED_TRACE(Name + " mesh " + std::to_string(m) + " group " + std::to_string(g) +
                       " method " + std::to_string(Method));
          Doc.MeshCur = static_cast<int32_t>(m);
          Doc.FaceCur = static_cast<int32_t>(g);
          Doc.TextureCur = 0;
          TMeshA& Mesh = Doc.MeshA1[m];
          for (TTrigA& t : Mesh.FaceG[g].FgTrig) t.Selected = 1;
          Doc.Undo.ClearUndoHistory();
          const TMeshA Before = Mesh;
          TFakeHost::TAnswer A;
          A.Index = Method;
          A.Index2 = 0;
          A.Index3 = 2;
          Host.Answers = {A};
          Ed.ReprojectTexCoords();
          ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u) << Host.Status[3];
          const float Low = Method == 3 ? 0 : 0.5f;
          // The cylinder's seam corners lie one rectangle width beside it.
          const float Seam = Method == 1 ? 0.5f : 0;
          for (const TTrigA& t : Mesh.FaceG[g].FgTrig)
            for (int c = 0; c < 3; ++c) {
              const int32_t i = t.TexInd[0][c];
              ASSERT_TRUE(i >= 0 && static_cast<size_t>(i) < Mesh.Textr1[0].size());
              const TTexturPoint& P = Mesh.Textr1[0][static_cast<size_t>(i)];
              ASSERT_TRUE(P.U >= Low - Seam - 1e-5f && P.U <= 1 + Seam + 1e-5f) << float{P.U};
              ASSERT_TRUE(P.V >= Low - 1e-5f && P.V <= 1 + 1e-5f) << float{P.V};
            }
          if (Method == 3) {
            EXPECT_EQ(Host.Status[3].rfind("LigthMap packing  LMGroops: ", 0), 0u);
          }
          ASSERT_TRUE(Doc.Undo.UndoStep());
          const TMeshA& After = Doc.MeshA1[m];
          ASSERT_EQ(After.Textr1[0].size(), Before.Textr1[0].size());
          for (size_t t = 0; t < Before.FaceG[g].FgTrig.size(); ++t)
            for (int c = 0; c < 3; ++c)
              ASSERT_EQ(int32_t{After.FaceG[g].FgTrig[t].TexInd[0][c]},
                        int32_t{Before.FaceG[g].FgTrig[t].TexInd[0][c]});
        }
  }
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
}

}  // namespace
