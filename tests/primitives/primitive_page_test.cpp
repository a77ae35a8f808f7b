// The primitive page's headless half: the parameter table and its panel, the box placement and
// the create command's copy into the model.

#include <gtest/gtest.h>

#include <QObject>
#include <cmath>

#include "../fake_host.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "primitive_command_fixture.h"
#include "primitive_test_support.h"
#include "primitives/geosphere_data.h"
#include "primitives/primitive_box_placement.h"
#include "primitives/primitive_create.h"
#include "primitives/primitive_params_table.h"

namespace {

using primtest::SignedVolume;

// The editors as plain state; setters never "fire".
class TFakeEditors : public TPrimEditorsView {
 public:
  // Editors start out shown, so a test that finds one hidden knows that the panel hid it.
  struct TEditor {
    bool Shown = true;
    std::string Caption, Hint;
  };
  std::array<TEditor, 12> CheckE, IntE, FloatE;
  std::array<TEditor, 3> ComboE;
  std::array<bool, 12> Check{};
  std::array<int32_t, 12> Int{}, Low{}, High{};
  std::array<float, 12> Float{};
  std::array<std::vector<std::string>, 3> Items;
  // -1 means that no item is chosen.
  std::array<int32_t, 3> Combo{-1, -1, -1};
  // These objects only serve as identities: a script control is linked to an editor by the address
  // that EditorObject returns.
  std::array<QObject, 12> CheckObj, IntObj, FloatObj;
  std::array<QObject, 3> ComboObj;

  // The full 16-bit range until the panel sets bounds. With both limits at 0, SetIntPosition would
  // turn every value into 0.
  TFakeEditors() {
    Low.fill(-32768);
    High.fill(32767);
  }
  // A hidden editor keeps its old caption and hint, so a caption means something only together
  // with Shown.
  static void Show(TEditor& E, bool V, const std::string& C, const std::string& H) {
    E.Shown = V;
    if (V) E.Caption = C, E.Hint = H;
  }
  void ShowCheck(int K, bool V, const std::string& C, const std::string& H) override {
    Show(CheckE[K], V, C, H);
  }
  bool CheckShown(int K) const override { return CheckE[K].Shown; }
  bool Checked(int K) const override { return Check[K]; }
  void SetChecked(int K, bool On) override { Check[K] = On; }
  void ShowInt(int K, bool V, const std::string& C, const std::string& H) override {
    Show(IntE[K], V, C, H);
  }
  bool IntShown(int K) const override { return IntE[K].Shown; }
  void SetIntBounds(int K, int32_t L, int32_t H) override { Low[K] = L, High[K] = H; }
  int32_t IntPosition(int K) const override { return Int[K]; }
  // The value is clamped to the bounds in force at the time, so the panel must set the bounds
  // before the position: 40 written while 0..2 still holds becomes 2. std::clamp also needs Low <=
  // High. Changing the bounds later does not touch a value already there.
  void SetIntPosition(int K, int32_t P) override { Int[K] = std::clamp(P, Low[K], High[K]); }
  void ShowFloat(int K, bool V, const std::string& C, const std::string& H) override {
    Show(FloatE[K], V, C, H);
  }
  bool FloatShown(int K) const override { return FloatE[K].Shown; }
  // Float limits are dropped here, so these tests see float values unclamped.
  void SetFloatBounds(int, double, double) override {}
  float FloatValue(int K) const override { return Float[K]; }
  void SetFloatValue(int K, float V) override { Float[K] = V; }
  void ShowCombo(int J, bool V, const std::string& C, const std::string& H) override {
    Show(ComboE[J], V, C, H);
  }
  bool ComboShown(int J) const override { return ComboE[J].Shown; }
  // Splits the text at line breaks: "a\nb\nc" gives three items. An empty text gives none, and a
  // line break at the very end adds no empty item.
  void SetComboItems(int J, const std::string& Text) override {
    Items[J].clear();
    size_t At = 0;
    while (At < Text.size()) {
      const size_t End = Text.find('\n', At);
      // Without a further line break End is npos; substr then cuts the length at the end of the
      // text, and the next line ends the loop.
      Items[J].push_back(Text.substr(At, End - At));
      At = End == std::string::npos ? Text.size() : End + 1;
    }
  }
  int32_t ComboCount(int J) const override { return static_cast<int32_t>(Items[J].size()); }
  int32_t ComboIndex(int J) const override { return Combo[J]; }
  void SetComboIndex(int J, int32_t I) override { Combo[J] = I; }
  QObject* EditorObject(uint8_t Kind, int K) const override {
    // The interface asks for a plain QObject pointer from a const method, so constness is cast
    // away. The address stays the same for as long as the view lives, which the comparisons of
    // links rely on.
    auto* Self = const_cast<TFakeEditors*>(this);
    switch (Kind) {
      case pkBoolean:
        return &Self->CheckObj[K];
      case pkInteger:
        return &Self->IntObj[K];
      case pkFloat:
        return &Self->FloatObj[K];
      // Any other kind is taken as a combo, of which there are three, so K must be below 3 here.
      default:
        return &Self->ComboObj[K];
    }
  }
  std::vector<std::string> ShownCaptions(const std::array<TEditor, 12>& E) const {
    std::vector<std::string> R;
    for (const TEditor& X : E)
      if (X.Shown) R.push_back(X.Caption);
    return R;
  }
};

class PanelTest : public ::testing::Test {
 protected:
  // View has to be declared before Panel: members are built in this order, and Panel is built from
  // View. Each test gets a fresh pair, so no stored values carry over.
  TFakeEditors View;
  TPrimitivePanel Panel{View};
};

TEST_F(PanelTest, CylinderShowsItsRowAndHidesTheRest) {
  ASSERT_TRUE(Panel.ShowPrimitiveEditors(static_cast<int32_t>(TPrimType::Cylinder)));
  using V = std::vector<std::string>;
  EXPECT_EQ(View.ShownCaptions(View.CheckE), (V{"Invert", "No Top", "No Bottom", "No center"}));
  EXPECT_EQ(View.ShownCaptions(View.IntE), (V{"Slices", "Stacks", "Align Up"}));
  EXPECT_EQ(View.ShownCaptions(View.FloatE).size(), 5u);
  EXPECT_EQ(View.FloatE[2].Caption, "up radius");
  EXPECT_EQ(View.CheckE[3].Hint, "No center");
  for (const auto& C : View.ComboE) EXPECT_FALSE(C.Shown);
  struct TInt {
    int K;
    int32_t Low, High, Value;
  };
  // Each entry is an editor with its lower bound, upper bound and default. Slices, for example,
  // start at 2 and stand at 18.
  for (const TInt& I : {TInt{0, 2, 32767, 18}, TInt{1, 1, 32767, 4}, TInt{2, 0, 2, 0}}) {
    EXPECT_EQ(View.Low[I.K], I.Low) << I.K;
    EXPECT_EQ(View.High[I.K], I.High) << I.K;
    EXPECT_EQ(View.Int[I.K], I.Value) << I.K;
  }
  EXPECT_FLOAT_EQ(View.Float[3], 0.5f);
  // The table has 41 rows, 0 to 40, so 41 is the first type past its end. Both bad values are
  // refused with false.
  EXPECT_FALSE(Panel.ShowPrimitiveEditors(41));
  EXPECT_FALSE(Panel.ShowPrimitiveEditors(-1));
}

TEST_F(PanelTest, ValuesAreKeptPerTypeAndResetBringsTheDefaultsBack) {
  const int32_t Sphere = static_cast<int32_t>(TPrimType::Sphere);
  const int32_t Box = static_cast<int32_t>(TPrimType::Box);
  Panel.ShowPrimitiveEditors(Sphere);
  // Showing fills the editors and storing copies them back into the type's row. The panel does not
  // store by itself when the type changes, so the test stores before each switch, as a caller
  // must.
  Panel.StorePrimitiveValues(Sphere);
  View.Int[0] = 40;
  View.Float[1] = 180;
  View.Check[0] = true;
  Panel.StorePrimitiveValues(Sphere);
  Panel.ShowPrimitiveEditors(Box);
  // The box has no stored values yet and comes up with its own defaults, not with what the sphere
  // left in the shared editors.
  EXPECT_EQ(View.Int[0], 0);
  EXPECT_FALSE(View.Check[0]);
  Panel.ShowPrimitiveEditors(Sphere);
  EXPECT_EQ(View.Int[0], 40);
  EXPECT_EQ(View.Float[1], 180);
  EXPECT_TRUE(View.Check[0]);
  EXPECT_EQ(Panel.ReadPrimParams().Ints[0], 40);

  // A reset writes the defaults into the editors only. The row still holds 40 until the values are
  // stored, and the round trip through the box then shows that the stored row has changed as well.
  ASSERT_TRUE(Panel.ResetPrimitiveDefaults(Sphere));
  EXPECT_EQ(Panel.PrimViewComponents[Sphere].CurInts[0], 40) << "stored only by the caller";
  Panel.StorePrimitiveValues(Sphere);
  Panel.ShowPrimitiveEditors(Box);
  Panel.ShowPrimitiveEditors(Sphere);
  EXPECT_EQ(View.Int[0], 16);
  EXPECT_EQ(View.Float[1], 360);
  EXPECT_FALSE(View.Check[0]);
  EXPECT_FALSE(Panel.ResetPrimitiveDefaults(-1));
}

TEST_F(PanelTest, HiddenEditorsStillPassTheirDefaults) {
  // The torus's "Border top" is hidden, off; the cone's integer 6 has no caption, 0; the text's
  // integer 1 has equal bounds, so its up-down keeps whatever it had.
  const int32_t Torus = static_cast<int32_t>(TPrimType::Torus);
  const int32_t Cone = static_cast<int32_t>(TPrimType::Cone);
  // A leftover from an earlier type. Showing the torus must overwrite it even though the editor is
  // hidden, because ReadPrimParams reads hidden editors too.
  View.Check[2] = true;
  Panel.ShowPrimitiveEditors(Torus);
  EXPECT_FALSE(View.CheckE[2].Shown);
  EXPECT_FALSE(Panel.ReadPrimParams().Checks[2]);
  // Now the hidden editor is changed after the show. Storing skips editors that are not shown, so
  // the row keeps its default.
  View.Check[2] = true;
  Panel.StorePrimitiveValues(Torus);
  EXPECT_FALSE(Panel.PrimViewComponents[Torus].CurChecks[2]) << "hidden: not stored";

  // The same leftover for an integer editor, hidden because the cone's row has no caption for it.
  View.Int[6] = 2;
  Panel.ShowPrimitiveEditors(Cone);
  EXPECT_FALSE(View.IntE[6].Shown);
  EXPECT_EQ(Panel.ReadPrimParams().Ints[6], 0);

  // The table's value for this integer is 4, so reading 7 shows that nothing was written to the
  // editor.
  View.Int[1] = 7;
  Panel.ShowPrimitiveEditors(static_cast<int32_t>(TPrimType::Text));
  EXPECT_EQ(Panel.ReadPrimParams().Ints[1], 7);
}

TEST(PrimitiveTable, DefaultBlocksFollowTheTable) {
  const auto& Rows = BuiltinViewComponents();
  ASSERT_EQ(Rows.size(), 41u);
  struct TCase {
    TPrimType Type;
    const char* Name;
    // One index serves both arrays: each case checks the integer and the float at the same
    // position of the row.
    size_t Index;
    int32_t Int;
    float Float;
  };
  for (const TCase& C : {TCase{TPrimType::Box, "Box", 2, 0, 0},
                         TCase{TPrimType::WasherDoubleSide, "Washer double side", 0, 16, 0},
                         TCase{TPrimType::Sphere, "Sphere", 1, 16, 360},
                         TCase{TPrimType::Text, "Text ( depend on your videocard )", 1, 4, 0},
                         TCase{TPrimType::LBeam, "L-Beam", 0, 0, 0.1f},
                         TCase{TPrimType::Nut, "Nut (hardware)", 1, 6, 180}}) {
    const auto T = static_cast<size_t>(C.Type);
    EXPECT_EQ(Rows[T].Name, C.Name);
    const TPrimParams P = PrimitiveDefaultParams(static_cast<int32_t>(C.Type));
    EXPECT_EQ(P.Ints[C.Index], C.Int) << C.Name;
    EXPECT_FLOAT_EQ(P.Floats[C.Index], C.Float) << C.Name;
  }
  EXPECT_TRUE(PrimitiveDefaultParams(static_cast<int32_t>(TPrimType::LOD)).Checks[1]);
  for (const TViewComponents& R : Rows)
    for (size_t K = 0; K < 12; ++K) {
      // The lower bound must not exceed the upper one, or clamping a position to them would be
      // undefined. The upper bound also has to fit the 16-bit range of the integer editors.
      EXPECT_LE(R.IntLow[K], R.IntHigh[K]) << R.Name;
      EXPECT_LE(R.IntHigh[K], 32767) << R.Name;
    }
}

TEST_F(PanelTest, ScriptControlsTakeTheEditorsInOrder) {
  TPrimMenuIts Controls;
  // Thirteen integer controls for twelve editors: the last one must go without an editor and not
  // take another's.
  for (int I = 0; I < 13; ++I) {
    TPrimMenuIt C;
    C.Kind = pkInteger;
    C.Value = static_cast<float>(I + 100);
    // Wider than the editors can hold, so the panel has to narrow the bounds to -32768 and 32767,
    // as checked below.
    C.MinValue = -100000;
    C.MaxValue = 100000;
    C.Caption = "I" + std::to_string(I);
    Controls.push_back(C);
  }
  TPrimMenuIt F;
  F.Kind = pkFloat;
  F.Value = 2.5f;
  F.Caption = "F";
  Controls.push_back(F);
  TPrimMenuIt L;
  L.Kind = pkCombo;
  L.Items = "a\nb\nc";
  L.Value = 7;
  Controls.push_back(L);

  // Controls of each kind take that kind's editors from the first one on, and the list passed in
  // gets its Control links filled. Editors that no control takes are hidden.
  Panel.ShowScriptControls(Controls);
  for (int K = 0; K < 12; ++K) {
    EXPECT_EQ(Controls[K].Control, View.EditorObject(pkInteger, K));
    EXPECT_EQ(View.IntE[K].Caption, "I" + std::to_string(K));
  }
  EXPECT_EQ(Controls[12].Control, nullptr) << "no thirteenth integer editor";
  EXPECT_EQ(View.Low[0], -32768);
  EXPECT_EQ(View.High[0], 32767);
  // Value 7 is past the end of three items, so the last one, index 2, is chosen.
  EXPECT_EQ(View.Combo[0], 2) << "limited to the items";
  EXPECT_TRUE(View.FloatE[0].Shown);
  EXPECT_FALSE(View.FloatE[1].Shown);
  EXPECT_FALSE(View.CheckE[0].Shown);
  EXPECT_FALSE(View.ComboE[1].Shown);

  View.Int[3] = -5;
  View.Float[0] = 9;
  // Reading goes the other way along the same links: each linked control takes the present value
  // of its editor.
  Panel.ReadScriptControls(Controls);
  EXPECT_EQ(Controls[3].Value, -5);
  EXPECT_EQ(Controls[12].Value, 112) << "unlinked keeps its declared value";
  EXPECT_EQ(Controls[13].Value, 9);

  // What a script's "getpcontrol" reads from the live editors.
  View.Float[0] = 0.1f;
  EXPECT_EQ(Panel.ScriptControlText(Controls[3]), "-5");
  // 0.1 stored as a float is 0.10000000149011612 when widened to double, and the text shows 15
  // significant digits of it. The short form "0.1" would be a different number to the script.
  EXPECT_EQ(Panel.ScriptControlText(Controls[13]), "0.100000001490116");
  // A combo gives the index of its item, not the item's text.
  EXPECT_EQ(Panel.ScriptControlText(Controls[14]), "2");
  EXPECT_EQ(Panel.ScriptControlText(Controls[12]), "0") << "no editor";
}

TEST_F(PanelTest, ScriptValuesAreRememberedByNameAndForgotten) {
  // A name that was never stored is answered with false by both calls, and no row is made for it.
  EXPECT_FALSE(Panel.ForgetScriptValues("spiral.pas"));
  EXPECT_FALSE(Panel.ShowScriptValues("spiral.pas"));
  View.Int[0] = 9;
  Panel.StoreScriptValues("spiral.pas");
  // Changed after storing, so that the 9 below can only have come from the stored row.
  View.Int[0] = 1;
  EXPECT_TRUE(Panel.ShowScriptValues("spiral.pas"));
  EXPECT_EQ(View.Int[0], 9);
  EXPECT_TRUE(Panel.ForgetScriptValues("spiral.pas"));
  EXPECT_FALSE(Panel.ShowScriptValues("spiral.pas"));
  // The freed row is reused.
  Panel.StoreScriptValues("wave.pas");
  // Forgetting frees the row but leaves it in the list, and the next new name takes it, so the
  // list does not grow.
  EXPECT_EQ(Panel.ScriptViewComponents.size(), 1u);
}

// A script first shown without controls (a new script's template) and then with them: each
// control starts at its declared value, and from then on at the value the user gave; a freed
// row taken by another script remembers nothing of the first.
TEST_F(PanelTest, ControlsDeclaredAfterTheFirstShowStartAtTheirDeclaredValues) {
  // The three calls in the order a page needs them: declared values first, remembered values over
  // them, then the result stored. Controls is taken by value because ShowScriptControls writes
  // links into it, and Declared has to stay clean for the next show.
  const auto show = [&](const std::string& Name, TPrimMenuIts Controls) {
    Panel.ShowScriptControls(Controls);
    Panel.ShowScriptValues(Name);
    Panel.StoreScriptValues(Name);
  };
  // One control of each kind, so each takes the first editor of its kind.
  TPrimMenuIts Declared(4);
  Declared[0].Kind = pkFloat;
  Declared[0].Value = 1.5f;
  Declared[0].MinValue = 0.1f;
  Declared[0].MaxValue = 100;
  Declared[1].Kind = pkInteger;
  Declared[1].Value = 7;
  Declared[1].MinValue = 1;
  Declared[1].MaxValue = 50;
  Declared[2].Kind = pkBoolean;
  Declared[2].Value = 1;
  Declared[3].Kind = pkCombo;
  Declared[3].Items = "a\nb\nc";
  Declared[3].Value = 2;
  // Only the float is ever changed by the test. The other three must keep their declared values
  // through every show.
  const auto expectShown = [&](float Height) {
    EXPECT_EQ(View.Float[0], Height);
    EXPECT_EQ(View.Int[0], 7);
    EXPECT_TRUE(View.Check[0]);
    EXPECT_EQ(View.Combo[0], 2);
  };

  // This stores a row for the script while it has no controls. The next show finds that row, but
  // must not put its contents over the declared values.
  show("new.pas", {});
  show("new.pas", Declared);
  expectShown(1.5f);
  // The second show with the same controls starts from remembered values, which are still the
  // declared ones.
  show("new.pas", Declared);
  expectShown(1.5f);
  // From here on the stored 3 wins over the declared 1.5.
  View.Float[0] = 3;
  Panel.StoreScriptValues("new.pas");
  show("new.pas", Declared);
  expectShown(3);

  ASSERT_TRUE(Panel.ForgetScriptValues("new.pas"));
  // The new name takes the row just freed. If that row kept any of its old contents, the 3 would
  // turn up again in place of 1.5.
  show("other.pas", {});
  show("other.pas", Declared);
  expectShown(1.5f);
}

// ---- Placement ----

TEST(PrimitivePlacement, CornersReadAsPositionAndScale) {
  struct TCase {
    TAffineVector P, C1, C2;
    TMatrix R;
    TAffineVector Position, Scale;
  };
  // A quarter turn about Z takes (1, 0, 0) to (0, 1, 0).
  const TMatrix Quarter = CreateRotationMatrix({0, 0, 1}, static_cast<float>(M_PI / 2));
  // The corners are relative to P: the position is P plus their midpoint, and the scale is the
  // first corner minus the second. Corners (1, 1, 1) and (0, 0, 0) at (5, 0, 0) give the centre
  // (5.5, 0.5, 0.5) and scale 1. In the turned case the midpoint (1, 0, 0) becomes (0, 1, 0),
  // while the scale stays in the box's own axes.
  for (const TCase& C : {
           TCase{{5, 0, 0}, {1, 1, 1}, {0, 0, 0}, IdentityHmgMatrix, {5.5f, 0.5f, 0.5f}, {1, 1, 1}},
           TCase{{0, 0, 0}, {1, 2, 3}, {-1, -2, -3}, IdentityHmgMatrix, {0, 0, 0}, {2, 4, 6}},
           // The centre's offset turns with the box.
           TCase{{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, Quarter, {0, 1, 0}, {2, 0, 0}},
       }) {
    TPrimPlacementEdits E{C.P, C.C1, C.C2};
    TAffineVector P, S;
    GetPrimitivePositionAndScale(E, true, C.R, false, P, S);
    for (size_t A = 0; A < 3; ++A) {
      EXPECT_NEAR(P[A], C.Position[A], 1e-5f) << A;
      EXPECT_NEAR(S[A], C.Scale[A], 1e-5f) << A;
    }
    // Invert reads the form that is off.
    GetPrimitivePositionAndScale(E, false, C.R, true, P, S);
    EXPECT_NEAR(P[0], C.Position[0], 1e-5f);
    // With the corner form on, Invert reads the same edits as position and scale, so the first two
    // vectors come back unchanged and the third is not used.
    GetPrimitivePositionAndScale(E, true, C.R, true, P, S);
    EXPECT_EQ(P, C.P);
    EXPECT_EQ(S, C.C1);
  }
}

TEST(PrimitivePlacement, SwitchingTheFormKeepsThePlacement) {
  // In the position and scale form the third vector plays no part; it is filled in when the form
  // changes.
  TPrimPlacementEdits E{{7, 8, 9}, {2, 4, 6}, {0, 0, 0}};
  // The box stays centred on the position, so the scale (2, 4, 6) splits into corners at plus and
  // minus half of it.
  SwitchPrimitivePlacementForm(E, true, IdentityHmgMatrix);
  EXPECT_EQ(E.First, (TAffineVector{7, 8, 9}));
  EXPECT_EQ(E.Second, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(E.Third, (TAffineVector{-1, -2, -3}));
  // Going back takes the difference of the corners, 1 - (-1) = 2 for X, and arrives at the edits
  // the test began with.
  SwitchPrimitivePlacementForm(E, false, IdentityHmgMatrix);
  EXPECT_EQ(E.First, (TAffineVector{7, 8, 9}));
  EXPECT_EQ(E.Second, (TAffineVector{2, 4, 6}));

  // Writing a placement while the corner form is on has to halve the scale as well: 4 becomes
  // corners at 2 and -2.
  SetPrimitiveEditorPositionScale(E, true, {1, 1, 1}, {4, 4, 4});
  EXPECT_EQ(E.Second, (TAffineVector{2, 2, 2}));
  EXPECT_EQ(E.Third, (TAffineVector{-2, -2, -2}));
}

TEST(PrimitivePlacement, BoxOutlineIsDrawnOnceWithAxisColours) {
  // Collects what is drawn. AddNode is all that the drawing code uses of the object it is given.
  struct TLines {
    std::vector<TPrimBoxNode> Nodes;
    void AddNode(const TAffineVector& P, const TVector& C) { Nodes.push_back({P, C}); }
  } Lines;
  DrawPrimitiveBoxLines(Lines);
  // A second call with the same lines must add nothing, so the list stays at 12 edges of two nodes
  // each.
  DrawPrimitiveBoxLines(Lines);
  ASSERT_EQ(Lines.Nodes.size(), 24u);
  for (size_t I = 0; I < 24; I += 2) {
    // Each axis has four edges, that is eight nodes: 0 to 7 run along X, 8 to 15 along Y and 16 to
    // 23 along Z.
    const size_t Axis = I / 8;
    const TPrimBoxNode &A = Lines.Nodes[I], &B = Lines.Nodes[I + 1];
    EXPECT_EQ(A.Position[Axis], -0.5f);
    EXPECT_EQ(B.Position[Axis], 0.5f);
    // The two other coordinates have to agree at both ends, or the line would not run along its
    // axis.
    for (size_t O = 0; O < 3; ++O)
      if (O != Axis) {
        EXPECT_EQ(A.Position[O], B.Position[O]);
      }
    EXPECT_EQ(A.Color, B.Color);
  }
  EXPECT_EQ(Lines.Nodes[0].Position, (TAffineVector{-0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Lines.Nodes[10].Position, (TAffineVector{-0.5f, -0.5f, 0.5f}));
  EXPECT_EQ(Lines.Nodes[23].Position, (TAffineVector{-0.5f, -0.5f, 0.5f}));
  EXPECT_EQ(Lines.Nodes[0].Color, (TVector{1, 0, 0, 1}));
  EXPECT_EQ(Lines.Nodes[8].Color, (TVector{0, 0.5f, 0, 1}));
  EXPECT_EQ(Lines.Nodes[16].Color, (TVector{0, 0, 1, 1}));
}

TEST(PrimitivePlacement, ScaleGestureDoublesPer512PixelsAndKeepsLockedAxes) {
  struct TCase {
    TPrimScaleGesture G;
    int32_t Dx, Dy;
    TAffineVector Expected;
  };
  // By default the gesture is in perspective with no axis locked, so one factor applies to all
  // three axes.
  TPrimScaleGesture Persp;
  TPrimScaleGesture LockedY;
  LockedY.Locked = {false, true, false};
  TPrimScaleGesture Front;  // the X-Y plane, Y up
  Front.Perspective = false;
  Front.Plane = 2;
  Front.Flag = 1;
  // The factor is 2 to the power of pixels / 512: 512 pixels to the right double, 512 to the left
  // halve. In perspective the vertical move of 77 has no effect. In the front plane X follows the
  // horizontal and Y the vertical move, with up, a negative Dy, making it larger, and Z keeps its
  // 3.
  for (const TCase& C : {TCase{Persp, 512, 0, {2, 4, 6}}, TCase{Persp, -512, 77, {0.5f, 1, 1.5f}},
                         TCase{LockedY, 512, 0, {2, 2, 6}}, TCase{Front, 512, -512, {2, 4, 3}},
                         TCase{Front, 0, 512, {1, 1, 3}}}) {
    TAffineVector S;
    ASSERT_TRUE(PrimitiveScaleByMouse(C.G, 100, 600, 100 + C.Dx, 600 + C.Dy, {1, 2, 3}, S));
    for (size_t A = 0; A < 3; ++A) EXPECT_NEAR(S[A], C.Expected[A], 1e-3f) << C.Dx << "," << A;
  }
  TAffineVector S;
  // A purely vertical move does not count in perspective. The result is false, but S is still
  // filled with the scale that was passed in, so a caller can use it either way.
  EXPECT_FALSE(PrimitiveScaleByMouse(Persp, 5, 5, 5, 90, {1, 2, 3}, S));
  EXPECT_EQ(S, (TAffineVector{1, 2, 3}));
  EXPECT_FALSE(PrimitiveScaleByMouse(Front, 5, 5, 5, 5, {1, 2, 3}, S));
}

TEST(PrimitivePlacement, RotateGestureCountsOnlyHorizontalMoves) {
  float Angle = 99;
  // Without a horizontal move the answer is false and Angle is left alone; 99 is there to show
  // that nothing was written.
  EXPECT_FALSE(PrimitiveRotateAngle(true, 10, 10, 5, 0, 0, 0, 0, Angle));
  EXPECT_EQ(Angle, 99);
  ASSERT_TRUE(PrimitiveRotateAngle(true, 20, 10, 5, 0, 0, 0, 0, Angle));
  // Ten pixels times 5 times 0.1 degree is 5 degrees, in radians about 0.0873.
  EXPECT_NEAR(Angle, 10 * 5 * 0.1 * M_PI / 180, 1e-6);
  ASSERT_TRUE(PrimitiveRotateAngle(false, 0, 10, 0, 2, 400, 800, 50, Angle));
  // The other mode uses a different formula: -10 * 100 * 2 / 800 / 50 = -0.05. Moving right turns
  // the other way here.
  EXPECT_NEAR(Angle, -10.0 * 100 * 2 / 800 / 50, 1e-6);
}

// ---- The copy and the create command ----

TMeshA Scratch() {
  // The smallest mesh that shows each step of the copy: one triangle on the three unit points, so
  // that each axis can be followed on its own.
  TMeshA M;
  M.FaceG.resize(1);
  for (const TAffineVector& P :
       {TAffineVector{1, 0, 0}, TAffineVector{0, 1, 0}, TAffineVector{0, 0, 1}}) {
    TPointA A;
    A.SetPosition(P);
    M.Points.push_back(A);
  }
  M.Textr1[0] = {{0, 0, 0}, {1, 0, 0}};
  TTrigA T;
  T.P0 = 0, T.P1 = 1, T.P2 = 2;
  // Two texture points for three corners: the last two corners share one, so texture indices
  // cannot be mistaken for point indices.
  T.TexInd[0][0] = 0, T.TexInd[0][1] = 1, T.TexInd[0][2] = 1;
  T.SmoothGroups = 5;
  M.FaceG[0].FgTrig = {T};
  return M;
}

TEST(PrimitiveCopy, ScalesThenTurnsThenMovesAndOffsetsIndices) {
  TMeshA Mesh;
  // The target already has four points and three texture points, and the copy goes into its second
  // face group. A copied index that was not moved on would point at these older entries.
  Mesh.FaceG.resize(2);
  Mesh.Points.resize(4);
  Mesh.Textr1[0].resize(3);
  TPrimPlacement Place;
  Place.Scale = {2, 3, 4};
  Place.Rotation = CreateRotationMatrix({0, 0, 1}, static_cast<float>(M_PI / 2));
  Place.Position = {10, 0, 0};
  // The first flag selects the copied points and the second the copied triangles. Here only the
  // points are selected, and the points already in the mesh stay as they were.
  const TPrimCopyCounts N = CopyPrimitiveIntoMesh(Scratch(), Mesh, 1, Place, true, false);
  EXPECT_EQ(N.Points, 3);
  EXPECT_EQ(N.Triangles, 1);
  ASSERT_EQ(Mesh.Points.size(), 7u);
  // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved.
  const TAffineVector P4 = Mesh.Points[4].Position();
  EXPECT_NEAR(P4[0], 10, 1e-5f);
  EXPECT_NEAR(P4[1], 2, 1e-5f);
  // The point (0, 0, 1) takes only the Z scale of 4, since neither a turn about Z nor the move
  // along X changes its height.
  EXPECT_NEAR(Mesh.Points[6].Position()[2], 4, 1e-5f);
  EXPECT_EQ(Mesh.Points[4].Selected, 1);
  EXPECT_EQ(Mesh.Points[0].Selected, 0);
  ASSERT_EQ(Mesh.FaceG[1].FgTrig.size(), 1u);
  const TTrigA& T = Mesh.FaceG[1].FgTrig[0];
  EXPECT_EQ((std::array{T.P0, T.P1, T.P2}), (std::array{4, 5, 6}));
  // Texture index 1 plus the three texture points already there. Points and texture points have
  // separate offsets, 4 and 3 here.
  EXPECT_EQ(int32_t{T.TexInd[0][1]}, 4);
  EXPECT_EQ(uint32_t{T.SmoothGroups}, 5u);
  EXPECT_EQ(T.Selected, 0);
  EXPECT_EQ(Mesh.Textr1[0].size(), 5u);
}

TEST(PrimitiveCopy, BadIndicesStayInsideTheMesh) {
  TMeshA From = Scratch();
  // One index too large, one negative and one texture index past its end, all in the same
  // triangle.
  From.FaceG[0].FgTrig[0].P2 = 1000;
  From.FaceG[0].FgTrig[0].P1 = -50;
  From.FaceG[0].FgTrig[0].TexInd[0][0] = 99;
  TMeshA Mesh;
  Mesh.FaceG.resize(1);
  Mesh.Points.resize(2);
  CopyPrimitiveIntoMesh(From, Mesh, 0, {}, false, true);
  const TTrigA& T = Mesh.FaceG[0].FgTrig[0];
  // -50 plus the offset of 2 is still below 0 and is raised to 0. 1000 is lowered to the last
  // point, 2 + 3 - 1 = 4, and 99 to the last of the two texture points, 1.
  EXPECT_EQ(int32_t{T.P1}, 0);
  EXPECT_EQ(int32_t{T.P2}, 4);
  EXPECT_EQ(int32_t{T.TexInd[0][0]}, 1);
  EXPECT_EQ(T.Selected, 1);
}

TEST(PrimitiveCopy, AMeshWithoutTexturePointsGetsOneWithTheTriangles) {
  TMeshA From = Scratch();
  From.Textr1[0].clear();
  TMeshA Mesh;
  Mesh.FaceG.resize(1);
  CopyPrimitiveIntoMesh(From, Mesh, 0, {}, false, false);
  // Triangles must have a texture point to refer to. Neither mesh brings one, so the copy adds a
  // single one and points all three corners at it.
  ASSERT_EQ(Mesh.Textr1[0].size(), 1u);
  const TTrigA& T = Mesh.FaceG[0].FgTrig.at(0);
  EXPECT_EQ((std::array{T.TexInd[0][0], T.TexInd[0][1], T.TexInd[0][2]}), (std::array{0, 0, 0}));

  // Points alone need none.
  From.FaceG[0].FgTrig.clear();
  TMeshA Points;
  Points.FaceG.resize(1);
  CopyPrimitiveIntoMesh(From, Points, 0, {}, false, false);
  EXPECT_EQ(Points.Points.size(), 3u);
  // Without triangles nothing refers to a texture point, so the list is left empty.
  EXPECT_TRUE(Points.Textr1[0].empty());
}

TEST(PrimitiveCopy, MirroringPlacementKeepsTheOutsideOut) {
  const TMeshA Cube = primtest::Build(TPrimType::Box, primtest::Defaults(TPrimType::Box));
  ASSERT_GT(SignedVolume(Cube), 0);
  // Each scale has an odd number of negative factors, one or three, and so turns the shape into
  // its mirror image. That reverses the winding, and the copy has to swap corners to make up for
  // it, or the volume would come out negative.
  for (const TAffineVector& S :
       {TAffineVector{-1, 1, 1}, TAffineVector{-1, -1, -1}, TAffineVector{2, -3, 1}}) {
    TMeshA Mesh;
    Mesh.FaceG.resize(1);
    TPrimPlacement Place;
    Place.Scale = S;
    CopyPrimitiveIntoMesh(Cube, Mesh, 0, Place, false, false);
    EXPECT_GT(SignedVolume(Mesh), 0) << S[0] << " " << S[1] << " " << S[2];
  }
}

TMeshA OneEmptyGroup() {
  TMeshA M;
  // The starting model of the create tests: one mesh with one empty face group, whose name tells
  // it apart from a group the command adds.
  M.Name = "Mesh1";
  M.FaceG.resize(1);
  M.FaceG[0].Name = "Old";
  return M;
}

// Runs the whole create command against the base fixture's document, with a default box as the
// request. The members are public because the guard cases below reach them through a CreateTest
// reference, which protected access would not allow from a test's own class.
class CreateTest : public PrimitiveCommandTest {
 public:
  CreateTest() : PrimitiveCommandTest(OneEmptyGroup()) {
    Request.Type = static_cast<int32_t>(TPrimType::Box);
    Request.Params = PrimitiveDefaultParams(Request.Type);
  }
  bool Create() {
    // Stays false if the runner never gets to the command, so a true result means that the
    // primitive was really created.
    bool Result = false;
    Runner.Run([&] { Result = CreateBuiltinPrimitive(Request, Ed, Elements, ScratchMesh); });
    return Result;
  }

  // Inside the class the plain name means the base fixture's mesh and hides the free function
  // Scratch above. The reference gives it a name that cannot be confused with it.
  TMeshA& ScratchMesh = Scratch;
  TPrimCreateRequest Request;
};

TEST_F(CreateTest, BoxIntoANewFaceGroupIsOneUndoStep) {
  ASSERT_TRUE(Create());
  // Adding the group and filling it must be one step, so that a single undo takes both away.
  ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc.Undo.UndoItems().back().Caption, "Insert group");
  ASSERT_EQ(Mesh().FaceG.size(), 2u);
  // The new group has become the current one, so FaceCur leads to it.
  const TFaceA& Group = Mesh().FaceG[static_cast<size_t>(Doc.FaceCur)];
  // The mesh editor numbers new face groups after the default name.
  EXPECT_EQ(Group.Name.rfind("Group", 0), 0u) << Group.Name;
  EXPECT_EQ(Group.FgTrig.size(), 12u);
  EXPECT_EQ(Host.Status[3],
            "Added points: " + std::to_string(Mesh().Points.size()) + "  Added trianlges 12");
  // The build mesh is left without points and with one empty face group, ready for the next build.
  // Leftover points would be copied into the model again.
  EXPECT_TRUE(ScratchMesh.Points.empty());
  EXPECT_EQ(ScratchMesh.FaceG.size(), 1u);
  EXPECT_TRUE(Elements.RecordUndo);
}

TEST_F(CreateTest, IntoTheCurrentFaceGroupTakesTheBuildersUndoPoint) {
  Request.NewFaceGroup = false;
  Request.SelectTriangles = true;
  ASSERT_TRUE(Create());
  ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u);
  // No group is inserted on this path, so the one undo step must come from the build itself and
  // carry another caption.
  EXPECT_NE(Doc.Undo.UndoItems().back().Caption, "Insert group");
  ASSERT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 12u);
  EXPECT_EQ(Mesh().FaceG[0].FgTrig[0].Selected, 1);
}

TEST_F(CreateTest, GuardsRefuseWithTheirMessagesAndChangeNothing) {
  struct TCase {
    // Breaks exactly one precondition of a state that is otherwise valid, so the message can be
    // tied to it.
    std::function<void(CreateTest&)> Setup;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {[](CreateTest& T) { T.Doc.MeshA1.clear(); },
       "Error ! There is no mesh.\nTry: File->New model"},
      {[](CreateTest& T) { T.Doc.MeshCur = -1; },
       "Error ! Mesh is not selected.\nTry: Model->Mesh->Select one"},
      {[](CreateTest& T) { T.Mesh().MeshType = mtProxy; },
       "Error ! Selected mesh is proxy. Select or create another mesh."},
      {[](CreateTest& T) {
         T.Request.NewFaceGroup = false;
         T.Doc.FaceCur = -1;
       },
       "Error ! Facegroup is not selected."},
  };
  for (const TCase& C : Cases) {
    CreateTest& T = *this;
    // The earlier cases have damaged the document, so everything is put right before each one. The
    // mesh list comes first: after the first case it is empty, and Mesh() needs an element to
    // return.
    T.Doc.MeshA1.resize(1);
    T.Mesh().FaceG.resize(1);
    T.Mesh().MeshType = mtMesh;
    T.Doc.MeshCur = 0;
    T.Doc.FaceCur = 0;
    T.Request.NewFaceGroup = true;
    Host.Messages.clear();
    C.Setup(T);
    EXPECT_FALSE(Create()) << C.Message;
    ASSERT_EQ(Host.Messages.size(), 1u) << C.Message;
    EXPECT_EQ(Host.Messages[0], C.Message);
    // The check has to come before any undo point is taken, or a refused command would leave an
    // empty step behind.
    EXPECT_TRUE(Doc.Undo.UndoItems().empty()) << C.Message;
    // In the first case there is no mesh left to look at.
    if (!Doc.MeshA1.empty()) {
      EXPECT_EQ(Mesh().FaceG.size(), 1u) << C.Message;
    }
  }
}

TEST_F(CreateTest, ABuildThatAddsNothingLeavesNoFaceGroupOrUndoStep) {
  // A geometry source of its own, whose file does not exist. It replaces the fixture's for the
  // whole test, so the geosphere finds no data.
  TElementsGeom NoData;
  NoData.FileName = "/nonexistent/VXMdata1.dll";
  Elements.Geom = &NoData;
  struct TCase {
    TPrimType Type;
    std::function<void(TPrimParams&)> Tweak;
    size_t Warnings;
  };
  // Three ways to end up with no triangles: a spring with integer 3 at 0, a corner with every
  // check on, and a geosphere without its data. The first two are silent, and only the missing
  // data brings a message.
  const TCase Cases[] = {
      {TPrimType::Spring, [](TPrimParams& p) { p.Ints[3] = 0; }, 0},
      {TPrimType::Corner, [](TPrimParams& p) { p.Checks.fill(true); }, 0},
      // The missing data file is reported once per attempt.
      {TPrimType::Geosphere, nullptr, 1},
  };
  for (const TCase& c : Cases) {
    // With a new group, the model must end up without that group. With the current one, there must
    // be no undo step for a change that did not happen.
    for (bool NewGroup : {true, false}) {
      SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(c.Type))) +
                   (NewGroup ? " new group" : " current group"));
      Host.Messages.clear();
      Request.Type = static_cast<int32_t>(c.Type);
      Request.Params = PrimitiveDefaultParams(Request.Type);
      // The geosphere has no tweak, and calling an empty std::function would throw.
      if (c.Tweak) c.Tweak(Request.Params);
      Request.NewFaceGroup = NewGroup;
      EXPECT_FALSE(Create());
      EXPECT_EQ(Host.Messages.size(), c.Warnings);
      EXPECT_TRUE(Doc.Undo.UndoItems().empty());
      EXPECT_EQ(Mesh().FaceG.size(), 1u);
      EXPECT_TRUE(Mesh().Points.empty());
      EXPECT_TRUE(ScratchMesh.Points.empty());
    }
  }
}

TEST_F(CreateTest, TextAndImpostorAreNotAvailableYet) {
  // Both types have rows in the parameter table and can be shown in the panel, but creating them
  // is refused with a status line and not a message box.
  for (TPrimType Type : {TPrimType::Text, TPrimType::LOD}) {
    Request.Type = static_cast<int32_t>(Type);
    EXPECT_FALSE(Create());
    EXPECT_NE(Host.Status[3].find("not available"), std::string::npos);
    EXPECT_TRUE(Doc.Undo.UndoItems().empty());
    // The request still asks for a new face group, so the count of 1 shows that none was left
    // behind.
    EXPECT_EQ(Mesh().FaceG.size(), 1u);
  }
}

}  // namespace
