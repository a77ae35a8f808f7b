#pragma once

// The page "all" of the model page: the step panels Move (AllEditPanel11), Scale
// (AllEditPanel12) and Rotate (AllEditPanel13). The page only tells its owner which operation a
// key, a wheel notch or a popup item asks for; the owner applies the panel's pending step with
// the work point's pivot and axes options.

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class TAllEditPanel1;

class TStepPanelsPage : public QWidget {
  Q_OBJECT
 public:
  explicit TStepPanelsPage(QWidget* Parent = nullptr);

  TAllEditPanel1* AllEditPanel11;  // "Move"
  TAllEditPanel1* AllEditPanel12;  // "Scale"
  TAllEditPanel1* AllEditPanel13;  // "Rotate"
  QAction* SetbyX1;                // "Set by X", "Set by Y", "Set by Z" of the Move panel
  QAction* SetbyY1;
  QAction* SetbyZ1;

  // What the owner applies: MoveAll(index, value) (index -1: the Move panel's pending step),
  // ScaleAll(repeat), RotateAll.
  std::function<void(int32_t Index, float Value)> OnMoveAll;
  std::function<void(bool Repeat)> OnScaleAll;
  std::function<void()> OnRotateAll;
  // True while the previous step's points redraw is still pending: the Scale and Rotate
  // panels' wheel waits for it.
  std::function<bool()> WheelBlocked;
  // The "Set by" dialog (caption, prompt, in/out value, bounds); true on OK. The input dialog
  // by default.
  std::function<bool(const QString&, const QString&, long double&, double, double)> AskValue;
  // The value the next "Set by" dialog offers.
  float LastSetByValue = 0;

  // Shows or hides the Z edits of the Move and Scale panels and the X and Y edits of the
  // Rotate panel (texture coordinates move in U and V and turn about Z only).
  void SetVisibleAllEditEdits(bool Visible);
  void SetbyX1Click(QAction* Item);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Where the panel's next pending step comes from: a key or wheel notch, or its popup menu.
  enum class TSource { Popup, Input };
  void Watch(TAllEditPanel1* Panel, TSource& Source);
  void PendingChanged(TAllEditPanel1* Panel, TSource& Source);

  TSource MoveSource_ = TSource::Popup;
  TSource ScaleSource_ = TSource::Popup;
  TSource RotateSource_ = TSource::Popup;
};
