#pragma once

// The bone animation curve view: one channel of one bone over the frames as a graph, with the
// cubic spline through it and a fitted sine whose formula the user can copy. Modal; changes
// nothing in the model. Its settings are kept for the run.

#include <QDialog>
#include <QImage>
#include <cstdint>

#include "skeleton/anim_curve.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

class TSplinePictureForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSplinePictureForm(QWidget* Owner);

  // Filled by the opener before showing; BoneIndex is used on the first showing of the run.
  TBnDrawDataAs Bones;
  int32_t BoneIndex = 0;

  QWidget* Panel1 = nullptr;
  QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox3 = nullptr;
  QLabel* Image1 = nullptr;
  QWidget* Panel2 = nullptr;
  QLineEdit* Edit2 = nullptr;

  void FormShow();
  void ComboBox1Change();
  double GetScale() const;
  void DrawData2(int32_t Bone, int32_t Channel, bool SplineShown, bool LinesShown);
  const QImage& Picture() const { return FPicture; }
  const TCurvePlot& Plot() const { return FPlot; }

  // Back to the settings of a new run.
  static void ResetSettings();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QImage FPicture;
  TCurvePlot FPlot;
};
