#pragma once

// TRotateFrame1: an orientation as three angles about X, Y and Z, each on a scroll bar in whole
// degrees from -180 to 180. The angles are kept in radians and handed to the owner as a rotation
// matrix; the popup menu offers fixed angles, copy and paste of the three angles as vector text,
// a dialog with live preview, reset and quarter turns.

#include <QString>
#include <QWidget>
#include <array>

#include "common/ui/value_dialogs.h"
#include "engine/vector_types.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class THoverPopup;
class TGLBaseSceneObject;

class TRotateFrame1 : public QWidget {
  Q_OBJECT
 public:
  explicit TRotateFrame1(QWidget* Parent = nullptr);

  void GetRotationMatrix(TMatrix& M) const;
  TMatrix GetRotationMatrix() const;
  // Turns Obj to the frame's rotation; its position and scale stay. The labels are refreshed.
  void GetRotation(TGLBaseSceneObject& Obj);
  void SetRotationToCSO(TGLBaseSceneObject& Obj) { GetRotation(Obj); }
  // Takes the angles out of M and shows them; OnChange fires only with Notify.
  void SetFromObject(const TMatrix& M, bool Notify);
  void SetScrollBars(const TMatrix& M, bool Notify);
  void SetLabels();
  void UpdateLabels();
  void SetEditEnabled(bool Value);
  // Angles from degrees; the bars follow with OnChange.
  void SetAnglesDegrees(const TAffineVector& V);
  // The live preview's timer event: applies the angles that the host window's hint offers.
  void LivePreviewTick(QObject* Sender);

  // The menu's handlers.
  void ScrollBar1ContextPopup(QScrollBar* Bar, const QPoint& Pos);
  void N1801Click(QAction* Item);
  void Copytocilpboard1Click();
  void Paste1Click();
  void SetXYZ1Click();
  void Setalltozero1Click();
  void RotatearoundX901Click(QAction* Item);

  // The dialogs of Set XYZ: the live X/Y/Z dialog, or the plain three-value dialog when no host
  // window exists. The input dialogs unless set; Dialogs must outlive the frame's use of them.
  void UseDialogs(TValueDialogs& Dialogs) { FDialogs = &Dialogs; }

  TAffineVector Angles{0, 0, 0};
  bool EditEnabled = false;
  QScrollBar* ContextBar = nullptr;
  QString HostFormName;

  std::array<QLabel*, 3> AxisLabels;  // Label4..6
  std::array<QScrollBar*, 3> ScrollBars;
  std::array<QLabel*, 3> AngleLabels;  // Label1..3
  QMenu* PopupMenu1;
  QAction* Copytocilpboard1;
  QAction* Paste1;
  QAction* SetXYZ1;
  QAction* Setalltozero1;
  QAction* ExchangeXYZZ1;
  QAction* RotatearoundX901;
  QAction* RotatearoundYon901;
  QAction* RotatearoundZon901;
  std::array<QAction*, 17> AngleItems;  // "180°" ... "0°" ... "-180°"

  // The designed 191 x 61; narrower down to short bars, never lower.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // Bar Axis moved, by the user or by a position write with notification (once or twice per
  // bar: a write passes through 0 or 1 first).
  void OnChange(int Axis);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void PositionWrite(QScrollBar* Bar, int32_t Position);
  void ShowAngles(const TAffineVector& NewAngles, bool Notify);
  void ScrollBar1Scroll(QScrollBar* Bar);
  void FrameContextPopup(const QPoint& Pos);

  THoverPopup* Hover;
  TValueDialogs* FDialogs = &InputDialogs();
  // The width the right-anchored parts stand for. A resize made while the frame is hidden
  // reports no old size, so the frame keeps its own record.
  int32_t FPlacedWidth = 191;
};
