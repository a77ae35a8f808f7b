#pragma once

// The About box: the program's name, version and facts, its logo, the acknowledgements and, for
// users whose system language asks for them, the support buttons. Any key or mouse button
// closes it.

#include <QDialog>
#include <QString>

class QLabel;
class QLocale;
class QTreeWidget;
class QToolButton;
class QWidget;

class TFAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFAbout(QWidget* Parent = nullptr);

  // The engine's vector-math mode name ("FPU", "SSE" ...); empty when not known.
  QString VectorMathMode;

  // Prepares the box for showing: the mode name in place of the first "none", the support
  // buttons for the system's language (hidden for good once hidden), no selected entry.
  void PrepareShow(const QLocale& System);
  // Prepares and shows the box modally.
  void Execute();

  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Image1;
  QTreeWidget* ListView1;
  QWidget* Panel1;
  QLabel* Panel1Caption;
  QToolButton *SpeedButton1, *SpeedButton2;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

 private:
  void ShowInvitation();
};

// The project's logo, 128 x 128, drawn in code.
QPixmap VexmoLogo();
