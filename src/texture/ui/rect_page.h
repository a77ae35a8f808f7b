#pragma once

// The "Rect" page of the texture-coordinate tools: the selection rectangle's bounds in centred
// texture space ("Left", "Top", "Right", "Bottom") and "Visible", which shows the rectangle in
// the texture view and lets the mouse drag its edges.

#include <QWidget>

class QCheckBox;
class QToolButton;
class TFFloatEdit;

class TRectPage : public QWidget {
  Q_OBJECT
 public:
  explicit TRectPage(QWidget* Parent = nullptr);

  // Writes the four edits without a change event.
  void ShowBounds(float Left, float Top, float Right, float Bottom);
  void ReadBounds(float& Left, float& Top, float& Right, float& Bottom) const;

  TFFloatEdit* FFltEd5 = nullptr;       // "Left"
  TFFloatEdit* FFltEd6 = nullptr;       // "Top"
  TFFloatEdit* FFltEd7 = nullptr;       // "Right"
  TFFloatEdit* FFltEd8 = nullptr;       // "Bottom"
  QCheckBox* CheckBox5 = nullptr;       // "Visible"
  QToolButton* ToolButton71 = nullptr;  // "Reposit rect ..."

 signals:
  // One of the edits was changed by the user.
  void BoundsEdited();
  void VisibleClicked(bool Checked);
  void RepositClicked();
};
