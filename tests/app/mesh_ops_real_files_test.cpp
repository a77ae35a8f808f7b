// The mesh library's editing operations on real models nobody here made: every face group of
// every mesh, fully selected, goes through each operation; the records stay consistent, every
// corner and texture index stays in range and no position becomes a non-number.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../formats/format_test_support.h"
#include "../model/mesh_invariants.h"
#include "../primitives/primitive_test_support.h"
#include "app/file_dispatch.h"
#include "common/geometry_3d.h"
#include "common/rotation_frame_logic.h"
#include "engine/vector_geometry.h"
#include "formats/format_registry.h"
#include "model/auto_smooth.h"
#include "model/contour.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/hollow.h"
#include "model/point_triangulation.h"
#include "model/texture_layers.h"
#include "model/triangle_joining.h"
#include "model/triangle_splitting.h"
#include "model/triangle_subdivision.h"
#include "model/welding.h"
#include "primitives/primitive_cut.h"
#include "primitives/vexmo_elements.h"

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
// number of files opened. With SkipUnreadable a file this build cannot read yet is left out
// instead of failing the test.
int ForEachRealModel(const std::vector<std::string>& Files,
                     const std::function<void(const std::string&, TDocument&)>& Use,
                     bool SkipUnreadable = false) {
  RegisterVectorFileFormats();
  int Opened = 0;
  for (const std::string& Name : Files) {
    const std::string Path = formattest::ModelsDir("") + Name;
    if (!std::filesystem::exists(Path)) continue;
    TDocument Doc;
    TEditorHost Host;
    TFileDispatch Dispatch(Doc, Host);
    if (!Dispatch.OpenFile1(Path, false, std::string(), false)) {
      if (!SkipUnreadable) ADD_FAILURE() << Path;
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

// The angle join on the reference character, every face group fully selected in turn: its
// holes stay as many, no edge gains a third triangle, a wider limit joins no less, and at 20
// degrees it joins.
TEST(MeshOpsRealFiles, JoiningByAnglesKeepsTheSurfaceOfARealModel) {
  const int Opened =
      ForEachRealModel({"obj/WusonOBJ.obj"}, [](const std::string& Name, TDocument& Doc) {
        for (size_t k = 0; k < Doc.MeshA1.size(); ++k)
          for (size_t g = 0; g < Doc.MeshA1[k].FaceG.size(); ++g) {
            int32_t Last = 0;
            for (const float Limit : {1.0f, 10.0f, 20.0f, 45.0f}) {
              TMeshA m = Doc.MeshA1[k];
              for (TTrigA& t : m.FaceG[g].FgTrig) t.Selected = 1;
              const int Loops = fixtures::BorderLoops(m);
              TUndoPointOnce NoUndo(nullptr, "");
              const int32_t Joined =
                  JoinTrianglesByAngles(m, static_cast<int32_t>(g), Limit, Limit, NoUndo).Joined;
              const std::string What = Name + " mesh " + std::to_string(k) + " group " +
                                       std::to_string(g) + " at " + std::to_string(Limit);
              EXPECT_EQ(fixtures::BorderLoops(m), Loops) << What;
              EXPECT_LE(fixtures::MostEdgeUses(m), 2) << What;
              EXPECT_GE(Joined, Last) << What;
              if (Limit == 20) {
                EXPECT_GT(Joined, 0) << What;
              }
              Last = Joined;
              ExpectSound(m, What);
            }
          }
      });
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
}

// The plane cut on real models, each face group of each mesh fully selected in turn, through
// the middle of the mesh's points: each crossed edge gets one point, which the triangles on both
// sides share (those of the other face groups too), so the border keeps its length, no edge
// gains a third triangle and the area stays.
TEST(MeshOpsRealFiles, APlaneCutKeepsTheSurfaceOfRealModels) {
  const std::vector<std::string> Files = {"obj/WusonOBJ.obj", "3ds/fels.3ds", "3ds/test1.3ds",
                                          "3ds/RotatingCube.3DS"};
  int Cut = 0;
  const int Opened = ForEachRealModel(Files, [&Cut](const std::string& Name, TDocument& Doc) {
    for (size_t k = 0; k < Doc.MeshA1.size(); ++k)
      for (size_t g = 0; g < Doc.MeshA1[k].FaceG.size(); ++g) {
        TMeshA m = Doc.MeshA1[k];
        for (TTrigA& t : m.FaceG[g].FgTrig) t.Selected = 1;
        TAffineVector Mid{0, 0, 0};
        for (const TPointA& p : m.Points) Mid = VectorAdd(Mid, p.Position());
        if (!m.Points.empty()) Mid = VectorScale(Mid, 1.0f / static_cast<float>(m.Points.size()));
        const double Border = fixtures::BorderLength(m), Area = fixtures::SurfaceArea(m);
        const int Most = std::max(fixtures::MostEdgeUses(m), 2);
        if (!PlaneCutFaceGroup(m, static_cast<int32_t>(g), Mid, false, 0.0001f, {0.3f, 1, 0.2f}))
          continue;
        ++Cut;
        const std::string What =
            Name + " mesh " + std::to_string(k) + " group " + std::to_string(g);
        EXPECT_NEAR(fixtures::BorderLength(m), Border, 1e-5 * std::max(1.0, Border)) << What;
        EXPECT_LE(fixtures::MostEdgeUses(m), Most) << What;
        EXPECT_NEAR(fixtures::SurfaceArea(m), Area, 1e-5 * Area) << What;
        ExpectSound(m, What);
      }
  });
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
  EXPECT_GT(Cut, 0);
}

// ---- Cutting real models with the primitives ----

// Every closed mesh of the real 3D Studio models (closed by position: seams keep their copies
// of points apart at the same places), cut with "don't cut" by every cutter type in seeded
// random sizes, turns and places around it: no edge by position of one triangle or of more than
// two, and its area and volume stay. The sample cubes lie up to 660 units from the origin.
TEST(MeshOpsRealFiles, RandomCutsOfClosedRealModelsKeepThemClosed) {
  const std::vector<std::string> Files = {"3ds/fels.3ds", "3ds/test1.3ds", "3ds/RotatingCube.3DS",
                                          "3ds/cube_with_diffuse_texture.3DS",
                                          "3ds/cubes_with_alpha.3DS"};
  std::mt19937 Random(3);
  const auto Uniform = [&Random](float Lo, float Hi) {
    return Lo + (Hi - Lo) * static_cast<float>(Random() >> 8) / 16777216.0f;
  };
  int Closed = 0, Cut = 0;
  const int Opened = ForEachRealModel(Files, [&](const std::string& Name, TDocument& Doc) {
    for (size_t k = 0; k < Doc.MeshA1.size(); ++k) {
      const TMeshA& Mesh = Doc.MeshA1[k];
      if (Mesh.MeshType == mtProxy || Mesh.FaceG.empty() || Mesh.Points.empty()) continue;
      const fixtures::TEdgesByPosition Before = fixtures::EdgesByPosition(Mesh, 0);
      if (Before.Open != 0 || Before.Overfull != 0) continue;
      ++Closed;
      TAffineVector Min = Mesh.Points[0].Position(), Max = Min;
      for (const TPointA& p : Mesh.Points)
        for (size_t c = 0; c < 3; ++c) {
          Min[c] = std::min(Min[c], p.Position()[c]);
          Max[c] = std::max(Max[c], p.Position()[c]);
        }
      const TAffineVector Mid = VectorScale(VectorAdd(Min, Max), 0.5f);
      const float Size = VectorDistance(Min, Max);
      const double Area = fixtures::SurfaceArea(Mesh), Volume = primtest::SignedVolume(Mesh);
      for (int32_t Type = 0; Type < PrimitiveTypeCount; ++Type) {
        if (Type == static_cast<int32_t>(TPrimType::Text) ||
            Type == static_cast<int32_t>(TPrimType::LOD))
          continue;
        TVexmoElements E;
        TMeshA Cutter = primtest::NewTarget();
        ASSERT_TRUE(E.BuildPrimitive(Type, Cutter, 0, PrimitiveDefaultParams(Type), true, true));
        TPrimCutSettings S;
        S.Mode = TPrimCutMode::DontCut;
        const float Scale = Size * Uniform(0.3f, 0.9f);
        S.Placement.Scale = {Scale, Scale, Scale};
        const TAffineVector Axis =
            VectorNormalize(TAffineVector{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)});
        S.Placement.Rotation = CreateRotationMatrix(Axis, Uniform(0, 6.283f));
        S.Placement.Position = VectorAdd(
            Mid, VectorScale(TAffineVector{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)},
                             0.2f * Size));
        const int32_t Group = static_cast<int32_t>(Random() % Mesh.FaceG.size());
        SCOPED_TRACE(Name + " mesh " + std::to_string(k) + " group " + std::to_string(Group) +
                     ", type " + std::to_string(Type));
        TMeshA m = Mesh;
        TEditorHost Host;
        if (!CutFaceGroupWithPrimitive(m, Group, Cutter, S, Host, nullptr).Cut) continue;
        ++Cut;
        primtest::ExpectSameClosedSurface(m, Area, Volume);
        ExpectSound(m, "cut");
      }
    }
  });
  if (Opened == 0 || Closed == 0)
    GTEST_SKIP() << "no closed real 3D Studio model in " << formattest::ModelsDir("");
  EXPECT_GT(Cut, 0);
}

// The cuts of the sample cubes that doubled surface (edges of three or more triangles, 49
// square units too much) or opened it: a Round cube through Quader05, placed, scaled and turned
// as typed on the primitive page (Set XYZ: whole degrees about X, then Y, then Z), with "don't
// cut". The cube stays closed and keeps its area and volume.
TEST(MeshOpsRealFiles, RoundCubeCutsOfTheSampleCubesKeepThemClosed) {
  struct TCase {
    TAffineVector Position;
    float Scale;
    TAffineVector Degrees;
  };
  const TCase Cases[] = {{{-188.3f, 762.2f, 112.0f}, 798, {57, -18, 81}},
                         {{-666.3f, 318.8f, 43.8f}, 523, {-69, -51, -128}}};
  const int Opened =
      ForEachRealModel({"3ds/cubes_with_alpha.3DS"}, [&](const std::string&, TDocument& Doc) {
        const auto It = std::find_if(Doc.MeshA1.begin(), Doc.MeshA1.end(),
                                     [](const TMeshA& m) { return m.Name == "Quader05"; });
        ASSERT_NE(It, Doc.MeshA1.end());
        const TMeshA& Mesh = *It;
        ASSERT_EQ(fixtures::EdgesByPosition(Mesh, 0).Open, 0);
        const double Area = fixtures::SurfaceArea(Mesh), Volume = primtest::SignedVolume(Mesh);
        const int32_t Type = static_cast<int32_t>(TPrimType::RoundCube);
        TVexmoElements E;
        TMeshA Cutter = primtest::NewTarget();
        ASSERT_TRUE(E.BuildPrimitive(Type, Cutter, 0, PrimitiveDefaultParams(Type), true, true));
        for (const TCase& c : Cases) {
          SCOPED_TRACE(std::to_string(c.Scale));
          TPrimCutSettings S;
          S.Mode = TPrimCutMode::DontCut;
          S.Placement.Position = c.Position;
          S.Placement.Scale = {c.Scale, c.Scale, c.Scale};
          RotationMatrixXYZ(S.Placement.Rotation, c.Degrees[0] / DegPerRad,
                            c.Degrees[1] / DegPerRad, c.Degrees[2] / DegPerRad);
          TMeshA m = Mesh;
          TEditorHost Host;
          ASSERT_TRUE(CutFaceGroupWithPrimitive(m, 0, Cutter, S, Host, nullptr).Cut);
          primtest::ExpectSameClosedSurface(m, Area, Volume);
          ExpectSound(m, "cut");
        }
      });
  if (Opened == 0) GTEST_SKIP() << "no sample cubes in " << formattest::ModelsDir("");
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

// ---- Whole-model transforms ----

#include "model/model_transforms.h"

namespace {

// Every position of the model: points, then the frames of meshes with vertex animation, then the
// skeleton's keys.
std::vector<TAffineVector> ModelPositions(const TModelState& M) {
  std::vector<TAffineVector> P;
  for (const TMeshA& m : M.MeshA1) {
    for (const TPointA& p : m.Points) P.push_back(p.Position());
    if (m.VertexAnim)
      for (const TMAnim& a : m.MAnims)
        for (const TMFrame& f : a) P.insert(P.end(), f.begin(), f.end());
  }
  for (const TSkelAnim& a : M.SkelAnims)
    for (const TAniFrames& f : a.Frames)
      for (const TAniFrame& k : f) P.push_back(k.Position);
  return P;
}

// Each transform and its inverse bring every point, frame position and skeleton key back.
TEST(MeshOpsRealFiles, WholeModelTransformsAndTheirInversesGiveTheModelBack) {
  const std::vector<std::string> Files = {"obj/WusonOBJ.obj", "3ds/fels.3ds", "md2/faerie.md2",
                                          "ms3d/jeep1.ms3d", "b3d/WusonBlitz.b3d"};
  struct TPair {
    const char* Name;
    std::function<void(TModelState&, TUndoPointOnce&)> There, Back;
  };
  const std::vector<TPair> Pairs = {
      {"move",
       [](TModelState& m, TUndoPointOnce& u) {
         MoveModel(m, {3, -2, 7}, u);
       },
       [](TModelState& m, TUndoPointOnce& u) {
         MoveModel(m, {-3, 2, -7}, u);
       }},
      {"scale",
       [](TModelState& m, TUndoPointOnce& u) {
         ScaleModel(m, {1, 2, 3}, {2, 4, 0.5f}, u);
       },
       [](TModelState& m, TUndoPointOnce& u) {
         ScaleModel(m, {1, 2, 3}, {0.5f, 0.25f, 2}, u);
       }},
      {"rotate",
       [](TModelState& m, TUndoPointOnce& u) {
         RotateModel(m, {1, 2, 3}, {0, 0, 0.7f}, u);
       },
       [](TModelState& m, TUndoPointOnce& u) {
         RotateModel(m, {1, 2, 3}, {0, 0, -0.7f}, u);
       }},
      {"change axis",
       [](TModelState& m, TUndoPointOnce& u) { ChangeModelAxis(m, ChangeAxisMatrix(2), u); },
       [](TModelState& m, TUndoPointOnce& u) { ChangeModelAxis(m, ChangeAxisMatrix(3), u); }},
  };
  const int Opened = ForEachRealModel(
      Files,
      [&Pairs](const std::string& Name, TDocument& Doc) {
        const std::vector<TAffineVector> Before = ModelPositions(Doc);
        for (const TPair& Pair : Pairs) {
          SCOPED_TRACE(Name + ": " + Pair.Name);
          TModelState M = Doc.Model();
          TUndoPointOnce NoUndo(nullptr, "");
          Pair.There(M, NoUndo);
          Pair.Back(M, NoUndo);
          const std::vector<TAffineVector> After = ModelPositions(M);
          ASSERT_EQ(After.size(), Before.size());
          for (size_t i = 0; i < After.size(); ++i)
            for (size_t k = 0; k < 3; ++k)
              ASSERT_NEAR(After[i][k], Before[i][k], 1e-4f * (1 + std::fabs(Before[i][k])))
                  << "position " << i;
        }
      },
      true);
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
}

}  // namespace

// ---- Unfolding, MD2 strips and the script text on real models ----

#include <algorithm>

#include "model/face_group_script.h"
#include "model/md2_strips.h"
#include "model/plain_mesh_procedures.h"

namespace {

TEST(MeshOpsRealFiles, UnfoldingStripsAndScriptTextOfRealModels) {
  const std::vector<std::string> Files = {"obj/WusonOBJ.obj", "3ds/fels.3ds", "3ds/test1.3ds"};
  int Unfolded = 0;
  const int Opened = ForEachRealModel(Files, [&Unfolded](const std::string& Name, TDocument& Doc) {
    for (size_t k = 0; k < Doc.MeshA1.size(); ++k) {
      TMeshA m = Doc.MeshA1[k];
      const std::string Where = Name + ", mesh " + std::to_string(k);
      size_t Triangles = 0;
      for (size_t g = 0; g < m.FaceG.size(); ++g) {
        auto& trigs = m.FaceG[g].FgTrig;
        Triangles += trigs.size();
        // Every other triangle selected: each has mapped neighbours to unfold from.
        for (size_t t = 0; t < trigs.size(); ++t) trigs[t].Selected = t % 2;
        TBooleans Before, After;
        GetFaceTrigsSelection(m, static_cast<int32_t>(g), Before);
        Unfolded += UnfoldTexCoordsFromNeighbours(m, static_cast<int32_t>(g), false);
        GetFaceTrigsSelection(m, static_cast<int32_t>(g), After);
        EXPECT_EQ(Before, After) << Where;
        ExpectSound(m, Where + " unfolded");

        std::string Text;
        if (!FaceGroupToScriptSource(m, static_cast<int32_t>(g), Text)) continue;
        size_t Faces = 0;
        for (size_t at = 0, end; (end = Text.find("\r\n", at)) != std::string::npos; at = end + 2) {
          const std::string_view Line(Text.data() + at, end - at);
          if (Line.starts_with("f("))
            Faces += static_cast<size_t>(std::count(Line.begin(), Line.end(), 'f'));
          // Call lines stay below 80 characters unless one call alone is that long.
          const bool Calls =
              Line.starts_with("p(") || Line.starts_with("t(") || Line.starts_with("f(");
          if (Calls && std::count(Line.begin(), Line.end(), ';') > 1) {
            EXPECT_LT(Line.size(), 80u) << Where;
          }
        }
        EXPECT_EQ(Faces, trigs.size()) << Where;
      }
      // Each vertex after a strip's first two stands for one triangle.
      std::vector<TGlVerts> Strips;
      TMD2NormAns Normals;
      PrepareMD2Vertices(m, Strips, Normals);
      size_t Covered = 0;
      for (const TGlVerts& s : Strips) Covered += static_cast<size_t>(s.Count - 2);
      EXPECT_EQ(Covered, Triangles) << Where;
      EXPECT_EQ(Normals.size(), m.MAnims.size()) << Where;
    }
  });
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
  EXPECT_GT(Unfolded, 0);
}

}  // namespace

// ---- Triangulating a selected patch of points, welding ----

namespace {

// The points the first triangles of each face group use make a patch of the surface; it is
// triangulated seen along a slanted direction, and the whole mesh is welded at a small distance.
TEST(MeshOpsRealFiles, DelaunayOfASelectedPatchAndCombine) {
  const std::vector<std::string> Files = {"obj/WusonOBJ.obj", "3ds/fels.3ds", "3ds/test1.3ds",
                                          "3ds/RotatingCube.3DS"};
  int Triangulated = 0, Welded = 0;
  const TAffineVector Normal = VectorNormalize(TAffineVector{0.2f, 0.3f, 1});
  const int Opened = ForEachRealModel(Files, [&](const std::string& Name, TDocument& Doc) {
    for (size_t k = 0; k < Doc.MeshA1.size(); ++k)
      for (size_t g = 0; g < Doc.MeshA1[k].FaceG.size(); ++g) {
        const std::string Where =
            Name + ", mesh " + std::to_string(k) + " group " + std::to_string(g);
        TMeshA m = Doc.MeshA1[k];
        const auto& Old = m.FaceG[g].FgTrig;
        for (size_t t = 0; t < std::min<size_t>(Old.size(), 60); ++t)
          for (int c = 0; c < 3; ++c) m.Points[static_cast<size_t>(Old[t].Corner(c))].Selected = 1;
        const size_t Before = Old.size();
        TUndoPointOnce NoUndo(nullptr, "");
        TriangulateSelectedPoints(m, static_cast<int32_t>(g), Normal, {1, 0, 0}, NoUndo);
        const auto& New = m.FaceG[g].FgTrig;
        if (New.size() > Before) ++Triangulated;
        for (size_t t = Before; t < New.size(); ++t) {
          const TAffineVector N =
              CalcPlaneNormal(m.Points[static_cast<size_t>(New[t].P0)].Position(),
                              m.Points[static_cast<size_t>(New[t].P1)].Position(),
                              m.Points[static_cast<size_t>(New[t].P2)].Position());
          // Facing the normal; a triangle standing edge-on to it may have turned either way.
          EXPECT_GT(VectorDotProduct(N, Normal), -1e-3f) << Where << " triangle " << t;
          for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(m.Points[static_cast<size_t>(New[t].Corner(c))].IsSelected()) << Where;
        }
        ExpectSound(m, Where + ": Delaunay");
        if (CombineNearestPoints(m, static_cast<int32_t>(g), 1, 0.001f, false, 0,
                                 static_cast<int32_t>(m.Points.size()) - 1) > 0)
          ++Welded;
        ExpectSound(m, Where + ": combine");
      }
  });
  if (Opened == 0) GTEST_SKIP() << "no real model files in " << formattest::ModelsDir("");
  EXPECT_GT(Triangulated, 0);
  EXPECT_GT(Welded, 0);
}

}  // namespace
