// The dispatcher: refused types, the up axis, undo points, texture points shared between builds,
// and the refusal of shapes too large to build or with parameters that are not numbers.

#include "primitives/vexmo_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "../fake_host.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "primitive_test_support.h"

using namespace primtest;

namespace {

// A generator wired to a history and a host, as the main window wires its own.
struct TGenerator {
  TModelState Model;
  TUndoA Undo{&Model};
  TFakeHost Host;
  TVexmoElements E;
  TGenerator() {
    E.Undo = &Undo;
    E.Host = &Host;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> c;
    for (const TUndoItem& i : Undo.UndoItems())
      if (i.Valid) c.push_back(i.Caption);
    return c;
  }
  bool Build(TPrimType Type, TMeshA& Mesh, const TPrimParams& P, bool Preview = false) {
    return E.BuildPrimitive(static_cast<int32_t>(Type), Mesh, 0, P, Preview, false);
  }
};

TEST(PrimitiveDispatcher, NamesTheFortyOneTypes) {
  EXPECT_EQ(PrimitiveTypeName(0), "Box");
  EXPECT_EQ(PrimitiveTypeName(11), "Washer Double Side");
  EXPECT_EQ(PrimitiveTypeName(26), "Text ( No warranty! Depend on your videocard. )");
  EXPECT_EQ(PrimitiveTypeName(40), "Nut (hardware)");
  EXPECT_EQ(PrimitiveTypeName(41), "");
  EXPECT_EQ(PrimitiveTypeName(-1), "");
}

TEST(PrimitiveDispatcher, RefusedTypesChangeNothing) {
  TGenerator G;
  TMeshA Mesh = NewTarget();
  Mesh.Points.resize(2);
  G.E.Mesh = &Mesh;
  G.E.FaceIndex = 7;
  G.E.FirstNewTriangle = 9;
  // The text and the impostor are built by the page.
  for (int32_t Type : {-1, 26, 28, 41, 1000}) {
    EXPECT_FALSE(G.E.BuildPrimitive(Type, Mesh, 0, PrimitiveDefaultParams(Type), false, true))
        << Type;
    TPrimCounts Counts;
    EXPECT_FALSE(EstimatePrimitiveCounts(Type, PrimitiveDefaultParams(Type), Counts));
  }
  EXPECT_EQ(Mesh.Points.size(), 2u);
  EXPECT_TRUE(Mesh.FaceG[0].FgTrig.empty());
  EXPECT_TRUE(Mesh.Textr1[0].empty());
  EXPECT_EQ(G.E.FaceIndex, 7);
  EXPECT_EQ(G.E.FirstNewTriangle, 9);
  EXPECT_TRUE(G.Captions().empty());
  EXPECT_TRUE(G.Host.Errors.empty());
}

TEST(PrimitiveDispatcher, AMissingFaceGroupOrAProxyMeshIsRefused) {
  TGenerator G;
  TMeshA Mesh = NewTarget();
  const TPrimParams P = Defaults(TPrimType::Box);
  EXPECT_FALSE(G.E.BuildPrimitive(0, Mesh, 1, P, false, false));
  EXPECT_FALSE(G.E.BuildPrimitive(0, Mesh, -1, P, false, false));
  Mesh.MeshType = mtProxy;
  EXPECT_FALSE(G.E.BuildPrimitive(0, Mesh, 0, P, false, false));
  EXPECT_TRUE(Mesh.Points.empty());
  EXPECT_TRUE(G.Captions().empty());
}

TEST(PrimitiveDispatcher, YUpTurnsOnlyTheNewPoints) {
  TMeshA Mesh = NewTarget();
  TPointA Old;
  Old.SetPosition({1, 2, 3});
  Mesh.Points.push_back(Old);
  TPrimParams P = Defaults(TPrimType::Pyramid);
  TVexmoElements E;
  ASSERT_TRUE(E.BuildPrimitive(static_cast<int32_t>(TPrimType::Pyramid), Mesh, 0, P, false, true));
  const TMeshA ZUp = Build(TPrimType::Pyramid, P, false);
  ASSERT_EQ(Mesh.Points.size(), ZUp.Points.size() + 1);
  EXPECT_EQ(Mesh.Points[0].Position(), (TAffineVector{1, 2, 3}));
  for (size_t i = 0; i < ZUp.Points.size(); ++i) {
    const TAffineVector z = ZUp.Points[i].Position();
    EXPECT_EQ(Mesh.Points[i + 1].Position(), (TAffineVector{-z[0], z[2], z[1]}));
  }
  // The apex (0, 0, 0.5) now points up the Y axis; the turn keeps the winding outward.
  EXPECT_FLOAT_EQ(Mesh.Points[5].Y, 0.5f);
  Mesh.Points.erase(Mesh.Points.begin());
  for (TTrigA& t : Mesh.FaceG[0].FgTrig) {
    t.P0 -= 1;
    t.P1 -= 1;
    t.P2 -= 1;
  }
  EXPECT_GT(SignedVolume(Mesh), 0);
}

TEST(PrimitiveDispatcher, EachBuildTakesOneUndoPointUnderItsCaption) {
  struct TCase {
    TPrimType Type;
    const char* Caption;
    std::function<void(TPrimParams&)> Tweak;
  };
  const TCase Cases[] = {
      {TPrimType::Box, "Create cube", nullptr},
      {TPrimType::Tetraedr, "Create tetraedr", nullptr},
      {TPrimType::Pyramid, "Create pyramid", nullptr},
      {TPrimType::Icosahedron, "Create icosahedron", nullptr},
      {TPrimType::Dodecahedron, "Create dodecahedron", nullptr},
      {TPrimType::Octaedr, "Create octaedr", nullptr},
      {TPrimType::Cuboctahedron, "Create cuboctahedron", nullptr},
      {TPrimType::Disk, "Create disk", nullptr},
      // The ring-built disk also takes one point only.
      {TPrimType::Disk, "Create disk", [](TPrimParams& p) { p.Checks[1] = true; }},
      {TPrimType::Steps, "Create steps", nullptr},
      {TPrimType::Cylinder, "Add cylinder", nullptr},
      // Two discs, two ring-builder calls, one point.
      {TPrimType::Cylinder, "Add cylinder", [](TPrimParams& p) { p.Checks[3] = true; }},
      {TPrimType::Annulus, "Add annulus", nullptr},
      {TPrimType::Cone, "Add cone", nullptr},
      {TPrimType::Bobbin, "Add bobbin", nullptr},
      {TPrimType::Washer, "Add washer", nullptr},
      {TPrimType::WasherDoubleSide, "Add washer double side", nullptr},
      {TPrimType::Sphere, "Create sphere", nullptr},
      {TPrimType::Capsule, "Add capsule", nullptr},
      {TPrimType::Bushing, "Add bushing", nullptr},
      {TPrimType::Torus, "Add torus", nullptr},
      // The half-turns record nothing of their own.
      {TPrimType::Spring, "Add spring", [](TPrimParams& p) { p.Ints[3] = 3; }},
      {TPrimType::Nut, "Create Nut (hardware)", nullptr},
      {TPrimType::Arrow, "Add arrow", nullptr},
      {TPrimType::Arrow2, "Add arrow2", nullptr},
      {TPrimType::Star, "Add star", nullptr},
      {TPrimType::GearWheel, "Add gearwheel", nullptr},
      {TPrimType::RoundCube, "Create round cube", nullptr},
      {TPrimType::RoundCube, "Add round cube", [](TPrimParams& p) { p.Ints[5] = 1; }},
      {TPrimType::Plane, "Create plane", nullptr},
      {TPrimType::Corner, "Create corner", nullptr},
      {TPrimType::LBeam, "Create L-beam", nullptr},
      {TPrimType::CBeam, "Create C-beam", nullptr},
      {TPrimType::OBeam, "Create O-beam", nullptr},
      {TPrimType::HBeam, "Create H-beam", nullptr},
      {TPrimType::TBeam, "Create T-beam", nullptr},
      {TPrimType::OOBeam, "Create OO-beam", nullptr},
      {TPrimType::OOOBeam, "Create OOO-beam", nullptr},
      {TPrimType::OCBeam, "Create OC-beam", nullptr},
      {TPrimType::OCCBeam, "Create OCC-beam", nullptr},
      {TPrimType::CCBeam, "Create CC-beam", nullptr},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Caption);
    TGenerator G;
    TMeshA Mesh = NewTarget();
    TPrimParams P = Defaults(c.Type);
    if (c.Tweak) c.Tweak(P);
    ASSERT_TRUE(G.Build(c.Type, Mesh, P));
    EXPECT_EQ(G.Captions(), std::vector<std::string>{c.Caption});

    // With RecordUndo off (previews, builds into a new face group) none at all.
    TGenerator Quiet;
    Quiet.E.RecordUndo = false;
    TMeshA Other = NewTarget();
    ASSERT_TRUE(Quiet.Build(c.Type, Other, P));
    EXPECT_TRUE(Quiet.Captions().empty());
    EXPECT_EQ(Other.Points.size(), Mesh.Points.size());
    EXPECT_FALSE(Quiet.E.RecordUndo);
  }
}

TEST(PrimitiveDispatcher, NothingToBuildBeepsWithoutUndoPoint) {
  struct TCase {
    TPrimType Type;
    std::vector<int> Checks;
    bool Beeps;
    std::function<void(TPrimParams&)> Tweak = nullptr;
  };
  const TCase Cases[] = {
      {TPrimType::Box, {1, 2, 3, 4, 5, 6}, true},
      // "On side" plays no part in the corner's test.
      {TPrimType::Corner, {2, 3, 4, 5, 6}, true},
      {TPrimType::Corner, {1, 2, 3, 4, 5, 6}, true},
      // The beams count their face checks from 1 up: 1..6 without a "No Inner" box, 1..7 with.
      {TPrimType::LBeam, {1, 2, 3, 4, 5, 6}, true},
      {TPrimType::HBeam, {1, 2, 3, 4, 5, 6}, true},
      {TPrimType::TBeam, {1, 2, 3, 4, 5, 6}, true},
      {TPrimType::CBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      {TPrimType::OBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      {TPrimType::OOBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      {TPrimType::OOOBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      {TPrimType::OCBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      {TPrimType::OCCBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      {TPrimType::CCBeam, {1, 2, 3, 4, 5, 6, 7}, true},
      // A spring of no turns and a nut with every part off add nothing: no undo point.
      {TPrimType::Spring, {}, false, [](TPrimParams& p) { p.Ints[3] = 0; }},
      {TPrimType::Nut, {1, 2, 3, 4}, false, [](TPrimParams& p) { p.Floats[1] = 0; }},
      {TPrimType::Nut, {1, 2, 3, 4, 5}, false},
      {TPrimType::Tetraedr, {2, 3, 4, 5}, true},
      {TPrimType::Tetraedr, {1, 2, 3, 4, 5}, true},
      // The cone and the cylinder build nothing silently.
      {TPrimType::Cone, {1, 2}, false},
      {TPrimType::Cylinder, {1, 2, 3}, false},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(c.Type))));
    TGenerator G;
    BeepCounter Beeps;
    TMeshA Mesh = NewTarget();
    TPrimParams P = Defaults(c.Type);
    if (c.Tweak) c.Tweak(P);
    for (int k : c.Checks) P.Checks[static_cast<size_t>(k)] = true;
    // The dispatcher still reports the build as done.
    EXPECT_TRUE(G.Build(c.Type, Mesh, P));
    EXPECT_EQ(Beeps.Count, c.Beeps ? 1 : 0);
    EXPECT_TRUE(Mesh.Points.empty());
    EXPECT_TRUE(Mesh.FaceG[0].FgTrig.empty());
    EXPECT_TRUE(G.Captions().empty());
  }
}

TEST(PrimitiveDispatcher, TwoBuildsAppendAndShareTheirTexturePoints) {
  TGenerator G;
  TMeshA Mesh = NewTarget();
  const TPrimParams P = Defaults(TPrimType::Icosahedron);
  ASSERT_TRUE(G.Build(TPrimType::Icosahedron, Mesh, P));
  // A texture point already in the layer, within 1e-5 of one of the shape's, is reused.
  ASSERT_TRUE(G.Build(TPrimType::Icosahedron, Mesh, P));
  EXPECT_EQ(Mesh.Points.size(), 24u);
  EXPECT_EQ(Mesh.FaceG[0].FgTrig.size(), 40u);
  EXPECT_EQ(Mesh.Textr1[0].size(), 3u);
  EXPECT_EQ(G.E.FirstNewTriangle, 20);
  // The second set uses the second set of points.
  EXPECT_EQ(int32_t{Mesh.FaceG[0].FgTrig[20].P0}, Mesh.FaceG[0].FgTrig[0].P0 + 12);

  TMeshA Near = NewTarget();
  Near.Textr1[0].push_back(TTexturPoint{0.250004f, 0.999996f, 0});
  Near.Textr1[0].push_back(TTexturPoint{0.25f, 1.0f, 0});
  ASSERT_TRUE(G.Build(TPrimType::Octaedr, Near, Defaults(TPrimType::Octaedr)));
  // The lowest index within the tolerance; the other two are appended.
  EXPECT_EQ(Near.Textr1[0].size(), 4u);
  EXPECT_EQ(int32_t{Near.FaceG[0].FgTrig[0].TexInd[0][1]}, 0);
}

TEST(PrimitiveDispatcher, TheDispatcherRaisesTheCylinderAndBobbinCounts) {
  TPrimParams P = Defaults(TPrimType::Cylinder);
  P.Ints[0] = -4;  // Slices raised to 2
  P.Ints[1] = 0;   // Stacks raised to 1
  const TMeshA Cyl = Build(TPrimType::Cylinder, P);
  EXPECT_EQ(Cyl.Points.size(), 1u + 2 * 2 + 1);
  TPrimParams B = Defaults(TPrimType::Bobbin);
  B.Ints[0] = 1;
  EXPECT_EQ(Build(TPrimType::Bobbin, B).Points.size(), 8u * 2);
}

// ---- Builds too large or with parameters that are not numbers ----

TEST(PrimitiveDispatcher, ShapesAboveTheLimitAreRefusedWithAMessage) {
  struct TCase {
    TPrimType Type;
    std::function<void(TPrimParams&)> Tweak;
  };
  const TCase Cases[] = {
      // The editors' bounds alone allow about 2e9 triangles.
      {TPrimType::Cylinder, [](TPrimParams& p) { p.Ints[0] = p.Ints[1] = 32767; }},
      {TPrimType::Sphere, [](TPrimParams& p) { p.Ints[0] = p.Ints[1] = 32767; }},
      {TPrimType::Torus, [](TPrimParams& p) { p.Ints[0] = p.Ints[1] = 32767; }},
      // Scripts and presets are not held to the editors' bounds.
      {TPrimType::Disk, [](TPrimParams& p) { p.Ints[0] = std::numeric_limits<int32_t>::max(); }},
      {TPrimType::Steps, [](TPrimParams& p) { p.Ints[0] = std::numeric_limits<int32_t>::max(); }},
      {TPrimType::Capsule, [](TPrimParams& p) { p.Ints[1] = std::numeric_limits<int32_t>::max(); }},
      {TPrimType::Annulus, [](TPrimParams& p) { p.Ints[1] = 20'000'000; }},
      // A spring of a thousand turns of the largest tube.
      {TPrimType::Spring,
       [](TPrimParams& p) {
         p.Ints[0] = p.Ints[1] = 32767;
         p.Ints[3] = 1000;
       }},
      {TPrimType::Spring, [](TPrimParams& p) { p.Ints[3] = std::numeric_limits<int32_t>::max(); }},
      {TPrimType::RoundCube, [](TPrimParams& p) { p.Ints[3] = 32767; }},
      {TPrimType::RoundCube,
       [](TPrimParams& p) {
         p.Ints[3] = p.Ints[4] = 32767;
         p.Ints[5] = 1;
       }},
      {TPrimType::Plane, [](TPrimParams& p) { p.Ints[0] = p.Ints[1] = 32767; }},
      {TPrimType::Nut, [](TPrimParams& p) { p.Ints[0] = std::numeric_limits<int32_t>::max(); }},
      {TPrimType::Star, [](TPrimParams& p) { p.Ints[0] = p.Ints[1] = 32767; }},
      {TPrimType::GearWheel, [](TPrimParams& p) { p.Ints[0] = 1'000'000'000; }},
      {TPrimType::Arrow2, [](TPrimParams& p) { p.Ints[2] = std::numeric_limits<int32_t>::max(); }},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(c.Type))));
    TGenerator G;
    BeepCounter Beeps;
    TMeshA Mesh = NewTarget();
    TPrimParams P = Defaults(c.Type);
    c.Tweak(P);
    EXPECT_FALSE(G.Build(c.Type, Mesh, P));
    EXPECT_TRUE(Mesh.Points.empty());
    EXPECT_TRUE(Mesh.FaceG[0].FgTrig.empty());
    EXPECT_TRUE(Mesh.Textr1[0].empty());
    EXPECT_TRUE(G.Captions().empty());
    EXPECT_EQ(Beeps.Count, 1);
    ASSERT_EQ(G.Host.Errors.size(), 1u);
    EXPECT_EQ(G.Host.Errors[0], G.E.LastError);
    EXPECT_NE(G.E.LastError.find("20000000"), std::string::npos) << G.E.LastError;
  }
  // The estimate of the editors' largest sphere is what the message names.
  TPrimCounts Counts;
  TPrimParams P = Defaults(TPrimType::Sphere);
  P.Ints[0] = P.Ints[1] = 32767;
  ASSERT_TRUE(EstimatePrimitiveCounts(static_cast<int32_t>(TPrimType::Sphere), P, Counts));
  EXPECT_GT(Counts.Triangles, 2e9);
}

TEST(PrimitiveDispatcher, ParametersThatAreNotNumbersAreRefused) {
  const float Bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  struct TCase {
    TPrimType Type;
    int Float;
  };
  const TCase Cases[] = {
      {TPrimType::Sphere, 0},          {TPrimType::Sphere, 3},  {TPrimType::Cylinder, 2},
      {TPrimType::Cylinder, 4},        {TPrimType::Torus, 2},   {TPrimType::Annulus, 6},
      {TPrimType::Washer, 9},          {TPrimType::Bobbin, 7},  {TPrimType::Disk, 1},
      {TPrimType::Capsule, 0},         {TPrimType::Bushing, 1}, {TPrimType::Cone, 0},
      {TPrimType::WasherDoubleSide, 5}};
  for (const TCase& c : Cases)
    for (float Value : Bad) {
      SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(c.Type))) + " float " +
                   std::to_string(c.Float));
      TGenerator G;
      TMeshA Mesh = NewTarget();
      TPrimParams P = Defaults(c.Type);
      P.Floats[static_cast<size_t>(c.Float)] = Value;
      // A preview reports in the status bar rather than with a message box.
      EXPECT_FALSE(G.Build(c.Type, Mesh, P, true));
      EXPECT_TRUE(Mesh.Points.empty());
      EXPECT_TRUE(G.Captions().empty());
      EXPECT_TRUE(G.Host.Errors.empty());
      ASSERT_EQ(G.Host.StatusTexts.size(), 1u);
      EXPECT_EQ(G.Host.StatusTexts[0], G.E.LastError);
    }
  // A float the type does not read may hold anything.
  TPrimParams P = Defaults(TPrimType::Box);
  P.Floats[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Build(TPrimType::Box, P).Points.size(), 8u);
}

TEST(PrimitiveDispatcher, SetTrigTexAndSmoothRefusesNegativeBits) {
  TTrigA t;
  SetTrigTexAndSmooth(t, 4, 5, 6, 0x7fffffff);
  EXPECT_EQ(int32_t{t.TexInd[0][0]}, 4);
  EXPECT_EQ(int32_t{t.TexInd[0][2]}, 6);
  EXPECT_EQ(uint32_t{t.SmoothGroups}, 0x7fffffffu);
  EXPECT_THROW(SetTrigTexAndSmooth(t, 1, 2, 3, -1), std::out_of_range);
  EXPECT_EQ(int32_t{t.TexInd[0][0]}, 4);
}

}  // namespace
