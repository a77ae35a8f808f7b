#pragma once

// The generic parameter editors of the primitive page: 12 check boxes, 12 integer rows (a label
// and a 16-bit up-down), 12 calculator edits with labels and 3 drop-down lists with labels,
// placed once and relabelled per type by TPrimitivePanel. Every user change emits Changed;
// the panel's own writes do not.

#include <QWidget>
#include <array>

#include "primitives/primitive_params_table.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class TRxCalcEdit;

class TPrimEditorsWidget : public QWidget, public TPrimEditorsView {
  Q_OBJECT
 public:
  explicit TPrimEditorsWidget(QWidget* Parent = nullptr);

  void ShowCheck(int K, bool Visible, const std::string& Caption, const std::string& Hint) override;
  bool CheckShown(int K) const override;
  bool Checked(int K) const override;
  void SetChecked(int K, bool On) override;
  void ShowInt(int K, bool Visible, const std::string& Caption, const std::string& Hint) override;
  bool IntShown(int K) const override;
  void SetIntBounds(int K, int32_t Low, int32_t High) override;
  int32_t IntPosition(int K) const override;
  void SetIntPosition(int K, int32_t Position) override;
  void ShowFloat(int K, bool Visible, const std::string& Caption, const std::string& Hint) override;
  bool FloatShown(int K) const override;
  void SetFloatBounds(int K, double Low, double High) override;
  float FloatValue(int K) const override;
  void SetFloatValue(int K, float Value) override;
  void ShowCombo(int J, bool Visible, const std::string& Caption, const std::string& Hint) override;
  bool ComboShown(int J) const override;
  void SetComboItems(int J, const std::string& Items) override;
  int32_t ComboCount(int J) const override;
  int32_t ComboIndex(int J) const override;
  void SetComboIndex(int J, int32_t Index) override;
  QObject* EditorObject(uint8_t Kind, int K) const override;

  std::array<QCheckBox*, 12> Checks{};
  std::array<QLabel*, 12> IntLabels{};
  std::array<QSpinBox*, 12> UpDowns{};
  std::array<TRxCalcEdit*, 12> FloatEdits{};
  std::array<QLabel*, 12> FloatLabels{};
  std::array<QLabel*, 3> ListLabels{};
  std::array<QComboBox*, 3> Lists{};

 signals:
  void Changed();

 private:
  // Shown in the sense of "not hidden": the page itself may be off screen.
  static bool Shown(const QWidget* W);
};
