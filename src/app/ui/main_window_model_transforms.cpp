// Edit > Model's whole-model commands: scale (one factor or per axis), move, rotate, the quarter
// turn with the skeleton and centring, each one command of the mesh editor.

#include <QAction>
#include <QMenu>

#include "app/ui/main_window.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"

void TForm1::BuildModelTransformMenu() {
  if (!Model1) return;
  // Each item runs its command with its tag (the scale items' 0 for one factor, 1 per axis).
  const auto Add = [this](QAction* Before, const char* Name, const char* Caption, int Tag,
                          void (*Command)(TMsEdit&, int)) {
    auto* A = new QAction(QString::fromUtf8(Caption), Model1);
    A->setObjectName(QLatin1String(Name));
    A->setData(Tag);
    Model1->insertAction(Before, A);
    connect(A, &QAction::triggered, this, [this, A, Command] {
      Runner->Run([this, A, Command] {
        if (MsEd1) Command(*MsEd1, A->data().toInt());
      });
    });
    return A;
  };
  const auto Scale = [](TMsEdit& E, int Tag) { E.ScaleMenuClick(Tag); };
  // Scale, move and rotate come before "Move all (visible) meshes to current", the quarter turn
  // and centring after it.
  Scale1 = Add(Allmeshtoone1, "Scale1", "Scale", 0, Scale);
  ScaleXYZ1 = Add(Allmeshtoone1, "ScaleXYZ1", "Scale X Y Z", 1, Scale);
  Move1 = Add(Allmeshtoone1, "Move1", "Move", 0, [](TMsEdit& E, int) { E.MoveMenuClick(); });
  Rotate1 =
      Add(Allmeshtoone1, "Rotate1", "Rotate", 0, [](TMsEdit& E, int) { E.RotateMenuClick(); });
  Mirror1 = Add(nullptr, "Mirror1", "Change axis (with skeleton)", 0,
                [](TMsEdit& E, int) { E.ModelChangeAxis(); });
  Centrate1 =
      Add(nullptr, "Centrate1", "Centrate ...", 0, [](TMsEdit& E, int) { E.CentrateMenuClick(); });
}
