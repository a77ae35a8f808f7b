#pragma once

// The "Options" window (made at the first use, hidden and shown, stored at shut-down) and the
// colliders' transparency command: the window fills its controls from the settings, and every
// change of a control is applied to the displays at once and written into the form storage.

#include <QObject>
#include <cstdint>

class QAction;
class QMenu;
class TFormOptions1;
class TWindowServices;

class TOptionsController : public QObject {
  Q_OBJECT
 public:
  // Options1 gets "Options ..." and "Colliders transparency" after a separator at its end.
  TOptionsController(TWindowServices& Services, QMenu* Options1);
  ~TOptionsController() override;

  QAction* Options2 = nullptr;  // Options > "Options ..."
  QAction* Colliderstransparency1 = nullptr;
  TFormOptions1* FormOptions1 = nullptr;  // made at the first use, hidden and shown
  void Options2Click();
  void Colliderstransparency1Click();
  // The window's one change handler: applies the control of Tag and stores its value.
  void OptionsCheckBox1Click(int32_t Tag);
  void FillOptionsControls();
  // Shut-down: the window's placement and stay-on-top state are stored however it was hidden;
  // then it goes.
  void FormDestroyOptionsWindow();
  // The background pictures of the axis views as the stored values give them.
  void ApplyStoredBackImages();

 private:
  TWindowServices& Services_;
};
