#pragma once

#include "app/ui/main_window.h"
#include "app/ui/window_services.h"

// The window's side of what it lends its controllers. Only the window's own files include this.
class TForm1::TServices final : public TWindowServices {
 public:
  explicit TServices(TForm1& Form) : Form_(Form) {}

  QWidget* Window() override;
  TDocument& Document() override;
  TCommandRunner& Runner() override;
  TEditorHost& Host() override;
  TMainLoop& Loop() override;
  TShellSettings& Settings() override;
  TFormStorage& Storage() override;
  IShellDialogs& Dialogs() override;
  TMainScene* Scene() override;

  void SetStatusText(int Panel, const QString& Text) override;
  void DrawViewportsNow() override;
  void LeaveTextureView() override;
  void RequestRebuild(bool Current, bool Passive, bool Now) override;


  // ---- For the texture editor controller ----
  const TViewportInput* MouseInput() override;
  void RedrawTexturePoints() override;

 private:
  TForm1& Form_;
};
