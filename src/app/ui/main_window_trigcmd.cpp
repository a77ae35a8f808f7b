// The main window's side of the triangle commands: the dialogs and view queries the commands ask
// through the controller, the mesh library's services on two triangles, and the forwarders for
// the script bridge and the primitive generators.

#include <functional>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "common/core_routines.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_library_services.h"
#include "model/model_state.h"
#include "model/triangle_joining.h"

namespace {

QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

}  // namespace

void TForm1::CreateTriangleCommands() {
  if (!MsEd1 || MsEd1->TrigDialogs.InputQuerySingle) return;  // once
  TMsEdit::TTriangleDialogs& D = MsEd1->TrigDialogs;
  D.InputQueryComboAndSingle = [](const std::string& Caption, const std::string& Label1,
                                  const std::string& Label2, const std::string& Items,
                                  int32_t& Index, float& Value, float Min, float Max,
                                  int32_t Step) {
    return ::InputQueryComboAndSingle(FromModel(Caption), FromModel(Label1), FromModel(Label2),
                                      Items, Index, Value, Min, Max, Step);
  };
  D.InputQuerySingle = [](const std::string& Caption, const std::string& Prompt, float& Value,
                          float Min, float Max, int32_t Step) {
    return ::InputQuerySingle(FromModel(Caption), FromModel(Prompt), Value, Min, Max, Step);
  };
  D.InputQueryListIndex = [](const std::string& Caption, const std::string& Prompt,
                             const std::string& Items, int32_t& Index, int32_t Rows) {
    return ::InputQueryListIndex(FromModel(Caption), FromModel(Prompt), Items, Index, Rows, false);
  };
  if (Scene3D && Scene3D->A4View) {
    TA4View* Views = Scene3D->A4View.get();
    D.ViewCentreDirection = [Views](TAffineVector& Direction) {
      TGLSceneViewer* Viewer = Views->ActiveViewer();
      if (!Viewer || !Viewer->Buffer.Camera) return false;
      const TGLSceneBuffer& B = Viewer->Buffer;
      Direction =
          B.ScreenToVector(static_cast<float>(B.Width()) / 2, static_cast<float>(B.Height()) / 2);
      return true;
    };
    D.ActiveViewport = [Views] { return Views->ActiveViewport; };
  }

  // The mesh library's services on two triangles of the current face group.
  TMeshLibraryHooks& H = MeshLibraryHooks;
  H.InvertNormal = [this](int32_t Index, bool Refresh) {
    if (MsEd1) MsEd1->InvertNormal(Index, Refresh);
  };
  const auto Joint = [this](int32_t First, int32_t Second, bool ShowErrors, TJointPoints& J) {
    if (!TestEnter(true, true) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
      return false;
    const std::string Error =
        ::FindJointPoints(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Doc->FaceCur, First, Second, J);
    if (Error.empty()) return true;
    if (ShowErrors) {
      Beep();
      Dialogs_->ShowError(this, FromModel(Error));
    }
    return false;
  };
  H.FindJointPoints = [Joint](int32_t First, int32_t Second, int32_t& S1, int32_t& S2, int32_t& U1,
                              int32_t& U2, bool ShowErrors) {
    TJointPoints J;
    if (!Joint(First, Second, ShowErrors, J)) return false;
    S1 = J.S1;
    S2 = J.S2;
    U1 = J.U1;
    U2 = J.U2;
    return true;
  };
  H.FindJointPointsInd = [Joint](int32_t First, int32_t Second, int32_t& FirstS1, int32_t& FirstS2,
                                 int32_t& FirstFree, int32_t& SecondS1, int32_t& SecondS2,
                                 int32_t& SecondFree, bool ShowErrors) {
    TJointPoints J;
    if (!Joint(First, Second, ShowErrors, J)) {
      if (!ShowErrors) ::Beep();
      return false;
    }
    FirstS1 = J.FirstCorners[0];
    FirstS2 = J.FirstCorners[1];
    FirstFree = J.FirstCorners[2];
    SecondS1 = J.SecondCorners[0];
    SecondS2 = J.SecondCorners[1];
    SecondFree = J.SecondCorners[2];
    return true;
  };
  H.FindJointTexture = [this, Joint](int32_t First, int32_t Second, int32_t Layer, int32_t& T1,
                                     int32_t& T2, int32_t& TU1, int32_t& TU2, bool ShowErrors) {
    TJointPoints J;
    return Joint(First, Second, ShowErrors, J) &&
           ::FindJointTexture(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Doc->FaceCur, First, Second, Layer,
                              T1, T2, TU1, TU2);
  };
}

int32_t TForm1::InsertPoint(int32_t Index, const TAffineVector& Position, bool Refresh) {
  return MsEd1 ? MsEd1->InsertPoint(Index, Position, Refresh) : -1;
}

int32_t TForm1::InsertTextureCoord(int32_t Index, int32_t Layer, float U, float V) {
  if (!MsEd1 || !TestEnter(true, true) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return -1;
  return MsEd1->InsertTextureCoord(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Index, Layer, U, V);
}

bool TForm1::CloneSelTrigsWithPoins() {
  return MsEd1 && MsEd1->CloneSelTrigsWithPoints();
}
