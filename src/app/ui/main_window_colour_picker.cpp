// The main window's colour picker: made once, lent to every colour command through PickColor,
// and freed at shut-down.

#include <QColor>

#include "app/data_paths.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "common/colour_model.h"
#include "common/ui/color_pick.h"
#include "common/ui/colour_custom_page.h"
#include "common/ui/colour_picker_window.h"

namespace {

// The picker's messages go through the window's dialogs, so that tests answer them.
class TWindowColourPickerHost : public TColourPickerHost {
 public:
  TWindowColourPickerHost(TForm1& Form, IShellDialogs& Dialogs) : FForm(Form), FDialogs(Dialogs) {}
  void ShowError(const QString& Text) override { FDialogs.ShowError(&FForm, Text); }
  bool AskWarningYesNo(const QString& Caption, const QString& Text) override {
    return FDialogs.ConfirmWarning(FForm.ColorDialog1 ? FForm.ColorDialog1->Form() : nullptr,
                                   Caption, Text);
  }

 private:
  TForm1& FForm;
  IShellDialogs& FDialogs;
};

}  // namespace

void TForm1::CreateColorDialog() {
  ColourPickerHost_ = std::make_unique<TWindowColourPickerHost>(*this, *Dialogs_);
  TColourPickerServices Services;
  Services.DataFolder = ProgramDataFolder();
  Services.Host = ColourPickerHost_.get();
  ColorDialog1 = std::make_unique<TColorDialogAdv>(nullptr, std::move(Services));
  SetPickColorHandler([this](QWidget* Parent, QColor& Color) {
    ColorDialog1->SetOpener(Parent);
    ColorDialog1->SetColor(RGBToColor(static_cast<uint8_t>(Color.red()),
                                      static_cast<uint8_t>(Color.green()),
                                      static_cast<uint8_t>(Color.blue())));
    if (!Dialogs_->AskColour(*ColorDialog1)) return false;
    const uint32_t Chosen = ColorDialog1->Color();
    Color.setRgb(static_cast<int>(Chosen & 0xFF), static_cast<int>((Chosen >> 8) & 0xFF),
                 static_cast<int>((Chosen >> 16) & 0xFF), Color.alpha());
    return true;
  });
}

void TForm1::FreeColorDialog() {
  if (!ColorDialog1) return;
  SetPickColorHandler(nullptr);
  ColorDialog1.reset();
  ColourPickerHost_.reset();
}
