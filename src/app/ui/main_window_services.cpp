#include "app/ui/main_window_services.h"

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

// ---- For the texture editor controller ----
const TViewportInput* TForm1::TServices::MouseInput() { return Form_.ViewportInput.get(); }
void TForm1::TServices::RedrawTexturePoints() { Form_.UpdateTxPointsDraw(); }
