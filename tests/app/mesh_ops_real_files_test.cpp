// The mesh library's editing operations on real models nobody here made: every face group of
// every mesh, fully selected, goes through each operation; the records stay consistent, every
// corner and texture index stays in range and no position becomes a non-number.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../formats/format_test_support.h"
#include "../model/mesh_invariants.h"
#include "app/file_dispatch.h"
#include "engine/vector_geometry.h"
#include "formats/format_registry.h"
#include "model/auto_smooth.h"
#include "model/contour.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/hollow.h"
#include "model/texture_layers.h"
#include "model/triangle_joining.h"
#include "model/triangle_splitting.h"
#include "model/triangle_subdivision.h"

namespace {

struct TOperation {
  const char* Name;
  std::function<void(TMeshA&, int32_t)> Run;
};

const std::vector<TOperation>& Operations() {
  // The operations run outside any history.
  static TUndoPointOnce NoUndo(nullptr, "");
  static const std::vector<TOperation> Ops = {
      {"hollow, other side",
       [](TMeshA& m, int32_t g) { HollowFaceGroup(m, g, THollowKind::OtherSide, 0.05f); }},
      {"hollow, both",
       [](TMeshA& m, int32_t g) {
         HollowFaceGroup(m, g, THollowKind::OtherSideAndCountur, -0.05f);
       }},
      {"contour",
       [](TMeshA& m, int32_t g) {
         BuildContour(m, g, {0, 0.1f, 0}, false);
       }},
      {"plane cut",
       [](TMeshA& m, int32_t g) {
         TAffineVector Mid{0, 0, 0};
         for (const TPointA& p : m.Points) Mid = VectorAdd(Mid, p.Position());
         if (!m.Points.empty()) Mid = VectorScale(Mid, 1.0f / static_cast<float>(m.Points.size()));
         PlaneCutFaceGroup(m, g, Mid, false, 0.0001f, {0.3f, 1, 0.2f});
       }},
      {"subdivision into four",
       [](TMeshA& m, int32_t g) {
         TSubdivideCounts Counts;
         EXPECT_EQ(SubdivideTrianglesTo4(m, g, {}, false, 0.5f, false, nullptr, NoUndo, Counts),
                   "");
       }},
      {"rounded subdivision",
       [](TMeshA& m, int32_t g) {
         TSubdivideCounts Counts;
         SubdivideTrianglesTo4(m, g, {}, true, 0.5f, false, nullptr, NoUndo, Counts);
       }},
      {"join by angles", [](TMeshA& m, int32_t g) { JoinTrianglesByAngles(m, g, 30, 30, NoUndo); }},
      {"join by outline", [](TMeshA& m, int32_t g) { JoinTriangles(m, g, nullptr, NoUndo); }},
      {"auto smooth",
       [](TMeshA& m, int32_t g) { AutoSmoothTriangles(m, g, false, 40, 0, false, true); }},
  };
  return Ops;
}

void ExpectSound(const TMeshA& m, const std::string& What) {
  SCOPED_TRACE(What);
  fixtures::ExpectConsistent(m);
  for (const TPointA& p : m.Points)
    ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
  for (const TFaceA& f : m.FaceG)
    for (const TTrigA& t : f.FgTrig)
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) {
          const int32_t i = t.TexInd[l][c];
          ASSERT_TRUE(i == -1 || (i >= 0 && static_cast<size_t>(i) < m.Textr1[l].size()) ||
                      m.Textr1[l].empty())
              << "layer " << l << " index " << i;
        }
}

// Opens each of Files (below the models folder) that exists and hands its document to Use; the
// number of files opened.
int ForEachRealModel(const std::vector<std::string>& Files,
                     const std::function<void(const std::string&, TDocument&)>& Use) {
  RegisterVectorFileFormats();
  int Opened = 0;
  for (const std::string& Name : Files) {
    const std::string Path = formattest::ModelsDir("") + Name;
    if (!std::filesystem::exists(Path)) continue;
    TDocument Doc;
    TEditorHost Host;
    TFileDispatch Dispatch(Doc, Host);
    if (!Dispatch.OpenFile1(Path, false, std::string(), false)) {
      ADD_FAILURE() << Path;
      continue;
    }
    ++Opened;
    Use(Name, Doc);
  }
  return Opened;
}

TEST(MeshOpsRealFiles, EveryOperationKeepsRealModelsSound) {
  const std::vector<std::string> Files = {"obj/WusonOBJ.obj", "3ds/fels.3ds", "3ds/test1.3ds",
                                          "3ds/RotatingCube.3DS",
                                          "3ds/cube_with_diffuse_texture.3DS"};
  std::map<std::string, int> Changed;
  const int Opened = ForEachRealModel(Files, [&Changed](const std::string& Name, TDocument& Doc) {
    for (const TOperation& Op : Operations())
      for (size_t k = 0; k < Doc.MeshA1.size(); ++k)
        for (size_t g = 0; g < Doc.MeshA1[k].FaceG.size(); ++g) {
          TMeshA m = Doc.MeshA1[k];
          for (TTrigA& t : m.FaceG[g].FgTrig) t.Selected = 1;
          for (TPointA& p : m.Points) p.Selected = 1;
          const size_t Before = m.FaceG[g].FgTrig.size();
          Op.Run(m, static_cast<int32_t>(g));
          if (m.FaceG[g].FgTrig.size() != Before) ++Changed[Op.Name];
          ExpectSound(m, Name + ": " + Op.Name + ", mesh " + std::to_string(k) + " group " +
                             std::to_string(g));
        }
  });
  // Each operation that makes triangles made some on these models (auto smooth makes none).
  if (Opened > 0) {
    for (const TOperation& Op : Operations()) {
      const std::string Name = Op.Name;
      // Auto smooth makes no triangles; an outline join of a whole closed group finds no outline.
      if (Name != "auto smooth" && Name != "join by outline") {
        EXPECT_GT(Changed[Op.Name], 0) << Op.Name;
      }
    }
  }
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
}

// ---- Exchanging the texture layers ----

// Two exchanges give layer 0, its indices and the materials back; the layer exchanged in keeps
// every index in range after each.
TEST(MeshOpsRealFiles, ExchangingTextureLayersTwiceGivesLayerZeroBack) {
  const std::vector<std::string> Files = {"obj/WusonOBJ.obj", "3ds/fels.3ds", "3ds/test1.3ds"};
  const int Opened = ForEachRealModel(Files, [](const std::string& Name, TDocument& Doc) {
    for (size_t k = 0; k < Doc.MeshA1.size(); ++k) {
      const TMeshA& Before = Doc.MeshA1[k];
      TMeshA m = Before;
      ASSERT_TRUE(SwapTextureLayers(m));
      ExpectSound(m, Name + ": one exchange, mesh " + std::to_string(k));
      ASSERT_TRUE(SwapTextureLayers(m));
      ExpectSound(m, Name + ": two exchanges, mesh " + std::to_string(k));
      ASSERT_EQ(m.Textr1[0].size(), std::max<size_t>(Before.Textr1[0].size(), 1)) << Name;
      for (size_t i = 0; i < Before.Textr1[0].size(); ++i)
        ASSERT_TRUE(m.Textr1[0][i].U == Before.Textr1[0][i].U &&
                    m.Textr1[0][i].V == Before.Textr1[0][i].V)
            << Name << " coordinate " << i;
      for (size_t g = 0; g < m.FaceG.size(); ++g) {
        EXPECT_EQ(m.FaceG[g].Material, Before.FaceG[g].Material);
        for (size_t t = 0; t < m.FaceG[g].FgTrig.size(); ++t)
          for (int c = 0; c < 3; ++c)
            ASSERT_EQ(int32_t{m.FaceG[g].FgTrig[t].TexInd[0][c]},
                      int32_t{Before.FaceG[g].FgTrig[t].TexInd[0][c]})
                << Name << " group " << g << " triangle " << t;
      }
    }
  });
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
}

}  // namespace
