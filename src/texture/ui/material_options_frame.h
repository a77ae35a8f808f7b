#pragma once

// TFMatOpt: the frame of the "material" page that shows and edits the selected material's
// options: shininess, blending, the texture's image alpha, mode, wrap, format, mapping,
// brightness, gamma and normal-map scale, offset and scale, the second texture and the bump
// shader. The values and their rules live in TMatOptValues (texture/material_options.h); the
// frame fills its controls from them with its loading flag set, so that no change handler
// writes back while a material is shown.

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "texture/material_options.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TAFVEdit;
class TRxCalcEdit;

class TFMatOpt : public QWidget {
  Q_OBJECT
 public:
  explicit TFMatOpt(QWidget* Parent = nullptr);

  const TMatOptValues& Values() const { return FValues; }
  // Fills "Texture 2", "Normal" and "Specular" with the names except the one at ShownIndex;
  // call it after GetDataFromMaterial.
  void FillMaterialNameLists(const std::vector<std::string>& Names, int32_t ShownIndex);
  void GetDataFromMaterial(const TGLLibMaterial& Material);
  // No material is shown: every control is emptied (no value, no choice, no names of the
  // model's materials), without change events, until the next GetDataFromMaterial.
  void ShowNoMaterial();
  // Writes the values; with "Bump" checked the material gets a shader first (through
  // GetOrCreateBumpShader, else a new one of its own) and RequestRebuild is sent.
  void SetDataToMaterial(TGLLibMaterial& Material, TGLMaterialLibrary* Library);

  // Change handlers (public so that a test drives them as the controls do).
  void ComboBox1Change();
  void Frame31Edit1Change();
  void CheckBox2Click();
  void CheckBox3Click();

  QSpinBox* Edit1;
  QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6, *ComboBox7,
      *ComboBox8, *ComboBox9;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
  std::array<TRxCalcEdit*, 6> RxCalcEdits;  // RxCalcEdit1 .. RxCalcEdit6
  TAFVEdit* AFVEdit1;

 signals:
  void OnChange();
  void GetOrCreateBumpShader(TGLLibMaterial& Material);
  void RequestRebuild(bool Current, bool Passive, bool Now);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ShowValues();
  void SelectName(QComboBox* Box, std::string& Name, int32_t Offset);
  void EnableBumpControls();

  TMatOptValues FValues;
  bool FLoading = false;
};
