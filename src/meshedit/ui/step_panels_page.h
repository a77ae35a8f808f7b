#pragma once

// The page "all" of the model page: the step panels Move (AllEditPanel11), Scale
// (AllEditPanel12) and Rotate (AllEditPanel13). The page only tells its owner which operation a
// key, a wheel notch or a popup item asks for; the owner applies the panel's pending step with
// the work point's pivot and axes options.

#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class TAllEditPanel1;

// What the page asks its owner.
class TStepPanelsQueries {
 public:
  virtual ~TStepPanelsQueries() = default;
  // True while the previous step's points redraw is still pending: the Scale and Rotate
  // panels' wheel waits for it.
  virtual bool WheelBlocked() const { return false; }
  // The "Set by" dialog (caption, prompt, in/out value, bounds); true on OK. The input dialog
  // by default.
  virtual bool AskValue(const QString& Caption, const QString& Prompt, long double& Value,
                        double Min, double Max);
};

class TStepPanelsPage : public QWidget {
  Q_OBJECT
 public:
  // Without queries the wheel never waits and "Set by" shows the input dialog.
  explicit TStepPanelsPage(std::unique_ptr<TStepPanelsQueries> Queries = nullptr,
                           QWidget* Parent = nullptr);
  ~TStepPanelsPage() override;
  void SetQueries(std::unique_ptr<TStepPanelsQueries> Queries);

  TAllEditPanel1* AllEditPanel11;  // "Move"
  TAllEditPanel1* AllEditPanel12;  // "Scale"
  TAllEditPanel1* AllEditPanel13;  // "Rotate"
  QAction* SetbyX1;                // "Set by X", "Set by Y", "Set by Z" of the Move panel
  QAction* SetbyY1;
  QAction* SetbyZ1;

  // The value the next "Set by" dialog offers.
  float LastSetByValue = 0;

  // Shows or hides the Z edits of the Move and Scale panels and the X and Y edits of the
  // Rotate panel (texture coordinates move in U and V and turn about Z only).
  void SetVisibleAllEditEdits(bool Visible);
  void SetbyX1Click(QAction* Item);

 signals:
  // What the owner applies: MoveAll(index, value) (index -1: the Move panel's pending step),
  // ScaleAll(repeat), RotateAll.
  void MoveAllRequested(int32_t Index, float Value);
  void ScaleAllRequested(bool Repeat);
  void RotateAllRequested();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Where the panel's next pending step comes from: a key or wheel notch, or its popup menu.
  enum class TSource { Popup, Input };
  void Watch(TAllEditPanel1* Panel, TSource& Source);
  void PendingChanged(TAllEditPanel1* Panel, TSource& Source);

  std::unique_ptr<TStepPanelsQueries> Queries_;
  TSource MoveSource_ = TSource::Popup;
  TSource ScaleSource_ = TSource::Popup;
  TSource RotateSource_ = TSource::Popup;
};
