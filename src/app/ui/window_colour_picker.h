#pragma once

// The main window's colour picker: made once, lent to every colour command through PickColor,
// and freed at shut-down, which writes the custom colours.

#include <memory>

class TColorDialogAdv;
class TColourPickerHost;
class TWindowServices;

class TWindowColourPicker {
 public:
  // Makes the picker and lends it to PickColor; its messages go through the window's dialogs.
  explicit TWindowColourPicker(TWindowServices& Services);
  ~TWindowColourPicker();
  TWindowColourPicker(const TWindowColourPicker&) = delete;
  TWindowColourPicker& operator=(const TWindowColourPicker&) = delete;

  std::unique_ptr<TColorDialogAdv> ColorDialog1;  // null once freed
  // Takes the picker back from PickColor and frees it.
  void FreeColorDialog();

 private:
  TWindowServices& Services_;
  // Shows the picker's messages through the window's dialogs; outlives the picker.
  std::unique_ptr<TColourPickerHost> ColourPickerHost_;
};
