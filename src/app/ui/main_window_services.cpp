#include "app/ui/main_window_services.h"

#include <QAction>

#include "app/ui/viewport_objects.h"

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

// ---- For the primitive page controller ----
TMsEdit* TForm1::TServices::MeshEditor() { return Form_.MsEd1.get(); }
TTxEdit* TForm1::TServices::TextureEditor() { return Form_.TxEdit1.get(); }
TDisplayCopies* TForm1::TServices::DisplayCopies() { return Form_.DisplayCopies.get(); }
bool TForm1::TServices::CameraUpZ() {
  return Form_.CamerasupZ1 && Form_.CamerasupZ1->isChecked();
}
const TMouseConstraints* TForm1::TServices::MouseConstraints() {
  return Form_.ViewportInput ? &Form_.ViewportInput->Constraints : nullptr;
}
std::vector<TGLBaseSceneObject*> TForm1::TServices::ScreenHelperObjects() {
  return {Form_.GLPoints01, Form_.GLLines1, Form_.GLLinesTrigs};
}
std::string TForm1::TServices::ModelFileName() { return Form_.ModelFileName; }
void TForm1::TServices::RefreshShownPage() { Form_.PageControl1Change(); }
