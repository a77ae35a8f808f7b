#include "app/ui/main_window_services.h"

#include <QTabWidget>

#include "app/file_dispatch.h"
#include "app/ui/model_page.h"
#include "meshedit/mesh_edit.h"

TWindowServices& TForm1::Services() { return *Services_; }

QWidget* TForm1::TServices::Window() { return &Form_; }
TDocument& TForm1::TServices::Document() { return *Form_.Doc; }
TCommandRunner& TForm1::TServices::Runner() { return *Form_.Runner; }
TEditorHost& TForm1::TServices::Host() { return Form_; }
TMainLoop& TForm1::TServices::Loop() { return Form_.Loop; }
TShellSettings& TForm1::TServices::Settings() { return Form_.Settings; }
TFormStorage& TForm1::TServices::Storage() { return Form_.FormStorage1; }
IShellDialogs& TForm1::TServices::Dialogs() { return *Form_.Dialogs_; }
TMainScene* TForm1::TServices::Scene() { return Form_.Scene3D.get(); }

void TForm1::TServices::SetStatusText(int Panel, const QString& Text) {
  Form_.SetStatusText(Panel, Text);
}
void TForm1::TServices::DrawViewportsNow() { Form_.DrawViewportsNow(); }
void TForm1::TServices::LeaveTextureView() { Form_.LeaveTextureView(); }
void TForm1::TServices::RequestRebuild(bool Current, bool Passive, bool Now) {
  Form_.RequestRebuild(Current, Passive, Now);
}

// ---- For the skeleton controller ----
void TForm1::TServices::ShowPlayMenuBar(bool Playing) {
  Form_.UseTempMainMenu(Playing);
}
bool TForm1::TServices::PassPlayToMorphPreview() {
  if (!Form_.MorphPreviewPlays()) return false;
  Form_.Button10Click();
  return true;
}
void TForm1::TServices::ShowEditingPages(bool Shown) {
  QTabWidget* Pages = Form_.PageControl1;
  for (QWidget* Page :
       {static_cast<QWidget*>(Form_.ModelPage), Form_.TabSheet2, Form_.TabSheet3, Form_.TabSheet17})
    Pages->setTabVisible(Pages->indexOf(Page), Shown);
}
void TForm1::TServices::ShowMeshMarkersForSkeleton() {
  Form_.ShowMeshMarkersForSkeleton();
}
void TForm1::TServices::ShowBoneAxes(const TMatrix& M) {
  Form_.SetSkelLines(M);
}
void TForm1::TServices::DrawSkeletonBones() {
  Form_.UpdateSkelBonesVisible();
  Form_.DrawSkeletonBones();
}
TGLCubeInVis* TForm1::TServices::BoneCheckCube() {
  return Form_.GLCube1;
}
void TForm1::TServices::SkeletonBonesChanged() {
  Form_.ColliderBonesChanged();
}
TMsEdit* TForm1::TServices::MeshEditor() {
  return Form_.MsEd1.get();
}
void TForm1::TServices::ShadeSelectedPoints(const std::vector<TVector>& Colours) {
  if (Colours.empty() || !Form_.GLPoints01) return;
  Form_.PointColors.SetCount(static_cast<int32_t>(Colours.size()));
  for (int32_t I = 0; I < Form_.PointColors.Count(); ++I)
    Form_.PointColors[I] = Colours[static_cast<size_t>(I)];
  Form_.MarkersChanged();
  Form_.RepaintActiveViewer();
}
const std::string& TForm1::TServices::ModelFileName() {
  return Form_.ModelFileName;
}
TFileDispatch* TForm1::TServices::FileDispatch() {
  return Form_.Files.get();
}
QString& TForm1::TServices::DialogsFolder() {
  return Form_.DialogsInitialFolder;
}
