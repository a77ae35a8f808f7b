/*
 * Runs whole lightmap bakes on a small model and checks what the model, the material library, the
 * undo probe and the report hold afterwards. BakeRun keeps these together, so a second Bake on it
 * starts from the results of the first. Recorder collects the messages and can refuse a chosen
 * stage, and GreyGather answers for the renderer with a plain grey picture. A bake checks the
 * selection, packs lightmap coordinates, lights the texels and, with radiosity on, adds gathered
 * passes; several tests end it part way. One test calls the sampling and lighting directly to
 * compare thread counts.
 */
#include "texture/lightmap_baking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "../model/undo_probe.h"
#include "texture/light_schemes.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

// What the run reports; Cancel makes the CancelStage-th stage named CancelCaption refuse.
struct Recorder : TLightMapCalls {
  std::vector<std::string> Errors, Steps, Stages;
  std::string CancelCaption;
  int CancelStage = -1;
  bool LogError(const std::string& Text) override {
    Errors.push_back(Text);
    return true;
  }
  bool LogStep(const std::string& Text) override {
    Steps.push_back(Text);
    return true;
  }
  bool LogStage(const std::string& Caption, int32_t) override {
    // The caption is stored before it is counted, so CancelStage counts from 1, and its default of
    // -1 matches no count. Returning false asks the run to stop.
    Stages.push_back(Caption);
    return !(Caption == CancelCaption &&
             std::count(Stages.begin(), Stages.end(), Caption) == CancelStage);
  }
  int Count(const std::string& Step) const {
    return static_cast<int>(std::count(Steps.begin(), Steps.end(), Step));
  }
};

// A uniform grey scene; records what the run asked.
struct GreyGather : TLightmapGatherService {
  int Begun = 0, Ended = 0, Redrawn = 0, Shots = 0;
  int32_t Size = 0, World = 0;
  float Focal = 0;
  std::vector<TAffineVector> Directions, Ups;
  bool BeginGather(int32_t S, int32_t W) override {
    ++Begun;
    Size = S;
    World = W;
    return true;
  }
  void SetGatherFocal(float F) override { Focal = F; }
  QImage GatherSnapshot(const TAffineVector&, const TAffineVector& D,
                        const TAffineVector& Up) override {
    ++Shots;
    // Shots counts each picture, but only the first four directions are kept; the test looks at
    // the first.
    if (Directions.size() < 4) {
      Directions.push_back(D);
      Ups.push_back(Up);
    }
    QImage I(Size, Size, QImage::Format_RGB32);
    I.fill(qRgb(128, 128, 128));
    return I;
  }
  void EndGather() override { ++Ended; }
  void DisplaysChanged() override { ++Redrawn; }
};

// One mesh with three face groups: a floor square (z = 0, facing up), a wall (x = 5, facing
// -X) and a roof square (z = 20, facing down), each two triangles.
TModelState ThreeGroups() {
  TModelState M;
  TMeshA Mesh;
  Mesh.Name = "Mesh";
  Mesh.Visible = true;
  auto Quad = [&](TAffineVector a, TAffineVector b, TAffineVector c, TAffineVector d) {
    // Each square adds four points of its own, i being the first, so the groups share none. The
    // corner order sets the facing: the wall's first two edges are (0, 0, 10) and (0, 10, 0),
    // whose cross product points to -X.
    const int32_t i = static_cast<int32_t>(Mesh.Points.size());
    for (const TAffineVector& p : {a, b, c, d}) Mesh.Points.push_back(Point(p[0], p[1], p[2]));
    Mesh.FaceG.push_back(fixtures::Face({Trig(i, i + 1, i + 2), Trig(i, i + 2, i + 3)}));
  };
  Quad({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0});
  Quad({5, -5, 0}, {5, -5, 10}, {5, 5, 10}, {5, 5, 0});
  Quad({-5, -5, 20}, {-5, 5, 20}, {5, 5, 20}, {5, -5, 20});
  M.MeshA1.push_back(Mesh);
  M.MeshCur = 0;
  M.FaceCur = 0;
  return M;
}

struct BakeRun {
  TModelState Model = ThreeGroups();
  TLightMapOptions Options;
  TLightOptAs Scheme = DefaultLightScheme();
  TGLMaterialLibrary Library;
  Recorder Calls;
  TLightmapGatherService NoGather;
  fixtures::TUndoProbe Undo;

  // Without a Gather the plain base class is passed, which brings no light; WithScheme false
  // passes a null scheme.
  TLightmapBakeOutcome Bake(TLightmapGatherService* Gather = nullptr, bool WithScheme = true) {
    return BakeLightMap(Model, Model.MeshCur, Model.FaceCur, Options,
                        WithScheme ? &Scheme : nullptr, Library, Calls, Gather ? *Gather : NoGather,
                        {}, Undo);
  }
  // The named material has to be in the library already. The result refers to the picture held
  // there, so a test that compares it across two bakes needs a copy.
  const QImage& Image(const std::string& Name) {
    return Library.LibMaterialByName(Name)->Texture.Image;
  }
  // A group counts as packed when the mesh has lightmap coordinates and the first two corners of
  // each of its triangles use different ones. Groups left alone are expected to have equal indices
  // there.
  bool Packed(int32_t g) const {
    const TMeshA& M = Model.MeshA1[0];
    return !M.Textr1[1].empty() &&
           std::all_of(M.FaceG[g].FgTrig.begin(), M.FaceG[g].FgTrig.end(),
                       [&](const TTrigA& t) { return t.TexInd[1][0] != t.TexInd[1][1]; });
  }
};

TEST(LightmapBakingTest, SelectedFaceGroupGetsLightMap1AndASecondBakeReusesIt) {
  BakeRun R;
  R.Model.FaceCur = 1;
  TLightmapBakeOutcome Out = R.Bake();
  ASSERT_EQ(Out.End, TLightmapBakeEnd::Finished)
      << (R.Calls.Errors.empty() ? "" : R.Calls.Errors[0]);
  const TMeshA& M = R.Model.MeshA1[0];
  EXPECT_EQ(M.FaceG[1].Material2, "LightMap1");
  EXPECT_EQ(M.FaceG[0].Material2, "");
  EXPECT_TRUE(R.Packed(1));
  EXPECT_FALSE(R.Packed(0));
  EXPECT_EQ(R.Undo.Captions.size(), 1u);
  ASSERT_EQ(R.Library.Count(), 1);
  const TGLTexture& T = R.Library.Items(0).Texture;
  EXPECT_EQ(T.Image.size(), QSize(128, 128));
  EXPECT_EQ(T.TextureMode, tmModulate);
  EXPECT_TRUE(T.Enabled());
  EXPECT_EQ(Out.Report.rfind("LigthMap Direct Light  LMGroops: 1  Iterations: ", 0), 0u)
      << Out.Report;
  EXPECT_NE(Out.Report.find(" sec.  ScaleFactor:0.0"), std::string::npos) << Out.Report;
  EXPECT_TRUE(Out.Changes.testFlag(TChange::Materials));
  EXPECT_EQ(LightmapBakeScaleFactor(), LightmapStartScale);
  // The wall faces -X, away from both default lights at x = +-1000? The light at x = -1000
  // reaches it: some texel is lit, the outermost rows are not.
  const QImage First = T.Image.copy();
  int Lit = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) Lit += qRed(First.pixel(x, y)) > 0;
  EXPECT_GT(Lit, 1000);
  // The loop walks the top row and the right-hand column, which have to stay black.
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(First.pixel(i, 0), qRgb(0, 0, 0));
    EXPECT_EQ(First.pixel(127, i), qRgb(0, 0, 0));
  }

  // Light 1, at x = -1000, is the one that reaches the wall. Turning it blue has to change the
  // picture, while the name LightMap1 and the number of materials stay the same.
  R.Scheme.Lights[1].Diffuse = TVector{0, 0, 1, 1};
  Out = R.Bake();
  EXPECT_EQ(Out.End, TLightmapBakeEnd::Finished);
  EXPECT_EQ(R.Library.Count(), 1);
  EXPECT_EQ(R.Model.MeshA1[0].FaceG[1].Material2, "LightMap1");
  EXPECT_NE(R.Image("LightMap1"), First);
}

TEST(LightmapBakingTest, AllMakesOneMaterialPerFaceGroupWithTheFirstFreeNumbers) {
  for (bool TwoTaken : {false, true}) {
    BakeRun R;
    // A number already in use is passed over, so with LightMap2 taken the three groups get 1, 3
    // and 4.
    if (TwoTaken) R.Library.Add("LightMap2");
    R.Options.AllFaceGroups = true;
    R.Model.FaceCur = -1;
    ASSERT_EQ(R.Bake().End, TLightmapBakeEnd::Finished);
    const std::vector<std::string> Expected =
        TwoTaken ? std::vector<std::string>{"LightMap1", "LightMap3", "LightMap4"}
                 : std::vector<std::string>{"LightMap1", "LightMap2", "LightMap3"};
    for (int g = 0; g < 3; ++g) {
      EXPECT_EQ(R.Model.MeshA1[0].FaceG[g].Material2, Expected[g]);
      EXPECT_EQ(R.Image(Expected[g]).width(), 128);
    }
    EXPECT_EQ(R.Undo.Captions.size(), 1u);
  }
}

TEST(LightmapBakingTest, SelectionRules) {
  struct Case {
    bool All;
    int32_t Mesh, Face;
    const char* Error;  // empty: the run goes on
  };
  // For all groups only the mesh has to be valid, so face -1 passes. For a selected group both
  // indices count, and 3 is one past the last of the three groups.
  const std::vector<Case> Cases = {
      {true, -1, 0, "Error Mesh is not selected !"},
      {true, 1, 0, "Error Mesh is not selected !"},
      {true, 0, -1, ""},
      {false, 0, -1, "Error Mesh or FaceGroup is not selected !"},
      {false, 0, 3, "Error Mesh or FaceGroup is not selected !"},
      {false, -1, 0, "Error Mesh or FaceGroup is not selected !"},
      {false, 0, 2, ""},
  };
  for (const Case& C : Cases) {
    BakeRun R;
    R.Options.AllFaceGroups = C.All;
    R.Model.MeshCur = C.Mesh;
    R.Model.FaceCur = C.Face;
    const TLightmapBakeOutcome Out = R.Bake();
    const std::string Where = std::string(C.All ? "All " : "Selected ") + std::to_string(C.Mesh) +
                              " " + std::to_string(C.Face);
    if (*C.Error) {
      EXPECT_EQ(R.Calls.Errors, std::vector<std::string>{C.Error}) << Where;
      EXPECT_EQ(Out.End, TLightmapBakeEnd::Ended) << Where;
      // The refusal has to come before the undo step and the packing, so that a wrong selection
      // leaves the model as it was.
      EXPECT_TRUE(R.Undo.Captions.empty()) << Where;
      EXPECT_TRUE(R.Model.MeshA1[0].Textr1[1].empty()) << Where;
    } else {
      EXPECT_TRUE(R.Calls.Errors.empty()) << Where;
      EXPECT_EQ(Out.End, TLightmapBakeEnd::Finished) << Where;
    }
  }
}

TEST(LightmapBakingTest, PackingOnlyPacksEveryChosenGroup) {
  for (bool All : {false, true}) {
    BakeRun R;
    // With DirectLighting off the run ends once the coordinates are packed, and it makes no
    // material and sets no texture.
    R.Options.DirectLighting = false;
    R.Options.AllFaceGroups = All;
    R.Model.FaceCur = 1;
    const TLightmapBakeOutcome Out = R.Bake();
    EXPECT_EQ(Out.End, TLightmapBakeEnd::PackedOnly);
    EXPECT_EQ(Out.Report.rfind("LigthMap packing  LMGroops: 1  Iterations: ", 0), 0u) << Out.Report;
    EXPECT_NE(Out.Report.find(" sec  ScaleFactor:"), std::string::npos) << Out.Report;
    for (int g = 0; g < 3; ++g) EXPECT_EQ(R.Packed(g), All || g == 1) << All << " " << g;
    EXPECT_EQ(R.Library.Count(), 0);
    EXPECT_EQ(R.Calls.Count("SetOrAdd texture ... "), 0);
  }
}

TEST(LightmapBakingTest, WithoutASchemeTheRunEndsAfterThePacking) {
  BakeRun R;
  // The missing scheme is reported only after the packing, so the new coordinates and their one
  // undo step stay although no material is made.
  const TLightmapBakeOutcome Out = R.Bake(nullptr, false);
  EXPECT_EQ(Out.End, TLightmapBakeEnd::Ended);
  EXPECT_EQ(R.Calls.Errors, std::vector<std::string>{"Error. Light scheme is not selected !"});
  EXPECT_TRUE(R.Packed(0));
  EXPECT_EQ(R.Undo.Captions.size(), 1u);
  EXPECT_EQ(R.Library.Count(), 0);
}

TEST(LightmapBakingTest, CancelDuringTheSecondGroupKeepsThePackingOnly) {
  BakeRun R;
  R.Options.AllFaceGroups = true;
  R.Calls.CancelCaption = "Calc triangles ... ";
  // The stage comes once per group, after that group's packing, so refusing the second leaves
  // groups 0 and 1 packed and group 2 not. Nothing reaches the library, not even for group 0, and
  // a cancel is not logged as an error.
  R.Calls.CancelStage = 2;
  const TLightmapBakeOutcome Out = R.Bake();
  EXPECT_EQ(Out.End, TLightmapBakeEnd::Ended);
  EXPECT_TRUE(Out.Report.empty());
  EXPECT_TRUE(R.Packed(0));
  EXPECT_TRUE(R.Packed(1));
  EXPECT_FALSE(R.Packed(2));
  EXPECT_EQ(R.Library.Count(), 0);
  EXPECT_TRUE(R.Calls.Errors.empty());
}

TEST(LightmapBakingTest, RadiosityPassesAddTheGatheredLight) {
  BakeRun Direct;
  ASSERT_EQ(Direct.Bake().End, TLightmapBakeEnd::Finished);
  BakeRun R;
  R.Options.Radiosity = true;
  R.Options.Iterations = 2;
  R.Options.WorldColor = 0x123456;
  GreyGather G;
  ASSERT_EQ(R.Bake(&G).End, TLightmapBakeEnd::Finished);
  // Two iterations follow the direct pass, so each of these steps is reported 1 + 2 = 3 times,
  // while the gathering is begun and ended once for the whole run.
  EXPECT_EQ(R.Calls.Count("SetOrAdd texture ... "), 3);
  EXPECT_EQ(R.Calls.Count("Calc facegroup normals"), 3);
  EXPECT_EQ(G.Begun, 1);
  EXPECT_EQ(G.Ended, 1);
  EXPECT_EQ(G.Redrawn, 1);
  EXPECT_EQ(G.Size, 64);
  EXPECT_EQ(G.World, 0x123456);
  EXPECT_FLOAT_EQ(G.Focal, R.Options.RadiosityFocal);
  ASSERT_FALSE(G.Directions.empty());
  EXPECT_EQ(G.Directions[0], (TAffineVector{0, 0, 1}));
  EXPECT_EQ(G.Ups[0], (TAffineVector{0, 1, 0}));
  // The floor is lit by both lights (at most 64 per channel): each gathered pass adds
  // Round(128 x the table's mean) = 89 to every lit and filled texel.
  const QImage& A = Direct.Image("LightMap1");
  const QImage& B = R.Image("LightMap1");
  int Checked = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int d = qRed(A.pixel(x, y));
      // Two passes add 2 x 89 = 178, and 77 + 178 = 255, so a texel below 77 stays under the clamp
      // and its exact sum can be tested. Texels that are black after the direct light stay black.
      ASSERT_LT(d, 77);
      EXPECT_EQ(qRed(B.pixel(x, y)), d == 0 ? 0 : d + 178) << x << " " << y;
      Checked += d > 0;
    }
  EXPECT_GT(Checked, 1000);
}

TEST(LightmapBakingTest, RadiosityWithoutARendererGathersBlack) {
  BakeRun Direct;
  ASSERT_EQ(Direct.Bake().End, TLightmapBakeEnd::Finished);
  BakeRun R;
  R.Options.Radiosity = true;
  // With the base service the gathered passes add zero, so the picture has to equal the
  // direct-only bake texel for texel.
  ASSERT_EQ(R.Bake().End, TLightmapBakeEnd::Finished);
  EXPECT_EQ(R.Image("LightMap1"), Direct.Image("LightMap1"));
}

TEST(LightmapBakingTest, BitmapsBeyondTheMemoryAvailableAreRefusedFirst) {
  BakeRun R;
  R.Options.AllFaceGroups = true;
  // One bitmap of this size has 2^44 texels, 16 TiB even at one byte each. The refusal has to come
  // before the undo step and the packing.
  R.Options.TextureSize = 1 << 22;
  const TLightmapBakeOutcome Out = R.Bake();
  EXPECT_EQ(Out.End, TLightmapBakeEnd::Ended);
  ASSERT_EQ(R.Calls.Errors.size(), 1u);
  EXPECT_EQ(R.Calls.Errors[0].rfind("Error ! Not enough memory for 3 lightmaps of 4194304 x", 0),
            0u)
      << R.Calls.Errors[0];
  EXPECT_TRUE(R.Undo.Captions.empty());
  EXPECT_FALSE(R.Packed(0));
}

// Many texels on a floor under a few shadow casters.
TEST(LightmapBakingTest, ThreadedLightingEqualsTheOneThreadRun) {
  TMeshA Floor;
  // 13 x 13 points make 288 triangles on a floor from -6 to 6. Point n owns lightmap coordinate n,
  // laid out by hand between 0.05 and 0.95, so the floor can be sampled without packing it first.
  const int N = 12;
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i) {
      Floor.Points.push_back(Point(i - N / 2.0f, j - N / 2.0f, 0));
      Floor.Textr1[1].push_back(
          {static_cast<float>(i) / N * 0.9f + 0.05f, static_cast<float>(j) / N * 0.9f + 0.05f, 0});
    }
  std::vector<TTrigA> Trigs;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      // A row holds N + 1 = 13 points, so for a = 0 the cell's corners are 0, 1, 14 and 13. Both
      // triangles run counterclockwise seen from above and so face up.
      const int32_t a = j * (N + 1) + i, b = a + 1, c = a + N + 2, d = a + N + 1;
      for (auto [p0, p1, p2] : {std::array{a, b, c}, std::array{a, c, d}}) {
        TTrigA t = Trig(p0, p1, p2, 1);
        for (int k = 0; k < 3; ++k) t.TexInd[1][k] = t.Corner(k);
        Trigs.push_back(t);
      }
    }
  Floor.FaceG.push_back(fixtures::Face(Trigs));
  TSmoothNormalsA Normals;
  ASSERT_TRUE(CalcMeshSmoothNormals(Normals, false, {Floor}, 0, false, true));
  TLightMapOptions O;
  TLightmapMarks Marks;
  // At 256 x 256 the covered 0.9 x 0.9 part holds about 53000 texels, well over the 30000 asked
  // for below.
  Marks.Reset(256);
  TLightmapTexelSamples Samples;
  std::string Error;
  TLightMapCalls Calls;
  ASSERT_EQ(SampleFaceGroupTexels(Floor, 0, Normals, O, Marks, Samples, Calls, Error),
            TLightmapSampleResult::Done);
  ASSERT_GT(Samples.size(), 30000u);

  TLightmapShadowTrees Trees;
  Trees.Trees.resize(2);
  TAffineVectorList V;
  TIntegerList I;
  for (int k = 0; k < 4; ++k) {  // small squares floating above the floor
    const float x = -4.0f + 2.5f * k, z = 1.0f + k;
    // b is read before the four points are added, so it is the index of the first of them. The
    // squares have to face up, towards the lights, because a triangle seen from behind does not
    // block a ray.
    const int32_t b = static_cast<int32_t>(V.Count());
    V.Add(x, -1, z);
    V.Add(x + 1, -1, z);
    V.Add(x + 1, 1, z);
    V.Add(x, 1, z);
    for (int32_t e : {0, 1, 2, 0, 2, 3}) I.Add(b + e);
  }
  Trees.Trees[1].Build(V, I);
  TLightOptAs Scheme = DefaultLightScheme();
  Scheme.Lights[0].Position = TAffineVector{3, 2, 12};
  Scheme.Lights[1].Position = TAffineVector{-6, 1, 9};
  Scheme.Lights[1].Style = lsSpot;
  Scheme.Lights[1].SpotCutOff = 40;
  Scheme.Lights[1].SpotDirection = TAffineVector{0.5f, 0, -1};
  O.Brightness = 40;

  TLightmapColors One, Many;
  ASSERT_TRUE(LightTexelsDirect(Samples, O, Scheme, &Trees, 1, One, Calls));
  int Shadowed = 0, Lit = 0;
  // Both counts have to be large, or equal results would say little about shadowed and lit texels
  // alike.
  for (const TLightmapColor& C : One) (C.R == 0 ? Shadowed : Lit)++;
  EXPECT_GT(Shadowed, 100);
  EXPECT_GT(Lit, 100);
  // The way the texels are split among threads must not show: each count has to give exactly the
  // colours of the one-thread run.
  for (int32_t Threads : {2, 3, 8, 0}) {
    ASSERT_TRUE(LightTexelsDirect(Samples, O, Scheme, &Trees, Threads, Many, Calls));
    EXPECT_TRUE(Many == One) << Threads << " threads";
  }
  // A false answer from UpdateProgress is a cancel, and both the threaded and the one-thread run
  // have to pass it on as false.
  struct Stop : TLightMapCalls {
    bool UpdateProgress(int32_t, int32_t) override { return false; }
  } Cancel;
  EXPECT_FALSE(LightTexelsDirect(Samples, O, Scheme, &Trees, 4, Many, Cancel));
  EXPECT_FALSE(LightTexelsDirect(Samples, O, Scheme, &Trees, 1, Many, Cancel));
}

}  // namespace

namespace {

TEST(LightmapBakingTest, TextureSizesTooSmallEndWithAnError) {
  // Sizes of 3 and less, zero and negative ones included, have to end with exactly one message and
  // no material.
  for (int32_t Size : {-5, 0, 1, 2, 3}) {
    BakeRun R;
    R.Options.TextureSize = Size;
    const TLightmapBakeOutcome Out = R.Bake();
    EXPECT_EQ(Out.End, TLightmapBakeEnd::Ended) << Size;
    EXPECT_EQ(R.Calls.Errors.size(), 1u) << Size;
    EXPECT_EQ(R.Library.Count(), 0) << Size;
  }
}

}  // namespace
