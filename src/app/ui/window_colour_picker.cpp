#include "app/ui/window_colour_picker.h"

#include <QColor>

#include "app/data_paths.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/window_services.h"
#include "common/colour_model.h"
#include "common/ui/color_pick.h"
#include "common/ui/colour_custom_page.h"
#include "common/ui/colour_picker_window.h"

namespace {

// The picker's messages go through the window's dialogs, so that tests answer them.
class TWindowColourPickerHost : public TColourPickerHost {
 public:
  TWindowColourPickerHost(TWindowColourPicker& Picker, TWindowServices& Services)
      : FPicker(Picker), FServices(Services) {}
  void ShowError(const QString& Text) override {
    FServices.Dialogs().ShowError(FServices.Window(), Text);
  }
  bool AskWarningYesNo(const QString& Caption, const QString& Text) override {
    return FServices.Dialogs().ConfirmWarning(
        FPicker.ColorDialog1 ? FPicker.ColorDialog1->Form() : nullptr, Caption, Text);
  }

 private:
  TWindowColourPicker& FPicker;
  TWindowServices& FServices;
};

}  // namespace

TWindowColourPicker::TWindowColourPicker(TWindowServices& Services) : Services_(Services) {
  ColourPickerHost_ = std::make_unique<TWindowColourPickerHost>(*this, Services_);
  TColourPickerServices PickerServices;
  PickerServices.DataFolder = ProgramDataFolder();
  PickerServices.Host = ColourPickerHost_.get();
  ColorDialog1 = std::make_unique<TColorDialogAdv>(nullptr, std::move(PickerServices));
  SetPickColorHandler([this](QWidget* Parent, QColor& Color) {
    ColorDialog1->SetOpener(Parent);
    ColorDialog1->SetColor(RGBToColor(static_cast<uint8_t>(Color.red()),
                                      static_cast<uint8_t>(Color.green()),
                                      static_cast<uint8_t>(Color.blue())));
    if (!Services_.Dialogs().AskColour(*ColorDialog1)) return false;
    const uint32_t Chosen = ColorDialog1->Color();
    Color.setRgb(static_cast<int>(Chosen & 0xFF), static_cast<int>((Chosen >> 8) & 0xFF),
                 static_cast<int>((Chosen >> 16) & 0xFF), Color.alpha());
    return true;
  });
}

TWindowColourPicker::~TWindowColourPicker() {
  FreeColorDialog();
}

void TWindowColourPicker::FreeColorDialog() {
  if (!ColorDialog1) return;
  SetPickColorHandler(nullptr);
  ColorDialog1.reset();
  ColourPickerHost_.reset();
}
