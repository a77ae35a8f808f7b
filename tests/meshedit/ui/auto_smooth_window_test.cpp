/*
 * Drives automatic smoothing from the toolbar to the drawn shading. The toolbar action opens the
 * smoothing window, whose angle and button write group bits into the current face group's
 * triangles. The display copies then rebuild their normals from those bits, and RidgeLean measures
 * the result on the drawn mesh instead of the model. It runs the loop timer first, so each reading
 * belongs to the latest edit or undo.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "common/ui/calc_edit.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/ui/smoothing_groups_window.h"
#include "model/undo_history.h"

namespace {

// A roof of two slopes of 15 degrees meeting at a ridge along Y, two triangles each, facing up.
struct AutoSmoothWindowTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    // The slopes run one unit in X, so a ridge height of tan 15°, about 0.268, gives each the
    // wanted angle.
    const float h = std::tan(15 * std::numbers::pi_v<float> / 180);
    TMeshA m;
    m.Name = "Roof";
    m.Visible = true;
    m.Points = {fixtures::Point(-1, 0, 0), fixtures::Point(-1, 1, 0), fixtures::Point(0, 0, h),
                fixtures::Point(0, 1, h),  fixtures::Point(1, 0, 0),  fixtures::Point(1, 1, 0)};
    m.Textr1[0].resize(1);
    m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 2, 3), fixtures::Trig(0, 3, 1),
                                      fixtures::Trig(2, 4, 5), fixtures::Trig(2, 5, 3)}));
    Doc.MeshA1 = {m};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  // The display's normals at the ridge points (2 and 3) lean no more than this from straight up.
  float RidgeLean() {
    Form->Loop.Timer1Timer();
    auto* Shown = Form->MeshEditor().DisplayCopies->Current;
    EXPECT_NE(Shown, nullptr);
    // A missing display yields -1, which also fails the later comparisons with 15 and 0 without
    // reading an absent mesh.
    if (!Shown || Shown->MeshObjects.Empty()) return -1;
    const TMeshObject& o = *Shown->MeshObjects[0];
    float Lean = 0;
    for (int32_t g = 0; g < o.FaceGroups.Count(); ++g) {
      const auto* f = dynamic_cast<const TFGVertexNormalTexIndexList*>(o.FaceGroups[g]);
      if (!f) continue;
      // Ridge vertices are found by X near 0 because the display may number its vertices
      // differently from the model. The largest angle counts, so one unsmoothed corner is enough
      // to show.
      for (int32_t c = 0; c < f->CornerCount(); ++c)
        if (std::fabs(o.Vertices[f->VertexIndices[c]][0]) < 1e-6f)
          Lean = std::max(Lean, VectorAngle(o.Normals[f->NormalIndexAt(c)], {0, 0, 1}));
    }
    return Lean * 180 / std::numbers::pi_v<float>;
  }
};

TEST_F(AutoSmoothWindowTest, AutoSmoothGivesTheFaceGroupBitsAndTheShadingFollows) {
  EXPECT_NEAR(RidgeLean(), 15, 0.1f);  // flat: each slope shows its own normal
  Child<QAction>("ToolButton129")->trigger();
  ASSERT_NE(Form->MeshEditor().FormSmooth, nullptr);
  Form->MeshEditor().FormSmooth->AngleEdit->SetValue(45);
  Form->MeshEditor().FormSmooth->AutoSmoothButton->click();

  // The two slopes' normals are 30 degrees apart, under the limit of 45, so all four triangles
  // share the first group, bit value 1.
  for (const TTrigA& t : Doc().MeshA1[0].FaceG[0].FgTrig) EXPECT_EQ(uint32_t{t.SmoothGroups}, 1u);
  EXPECT_TRUE(Form->StatusText(3).startsWith("Created Smooth Groups:1 Time:"));
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo AutoSmooth Level 45.000");
  EXPECT_NEAR(RidgeLean(), 0, 0.1f);  // smooth: the ridge's normals point straight up

  Form->MeshEditor().Undo1->trigger();
  for (const TTrigA& t : Doc().MeshA1[0].FaceG[0].FgTrig) EXPECT_EQ(uint32_t{t.SmoothGroups}, 0u);
  EXPECT_NEAR(RidgeLean(), 15, 0.1f);
}

}  // namespace
