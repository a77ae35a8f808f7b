#include "meshedit/ui/clone_faces_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/core_routines.h"
#include "common/ui/vector_edit_frame.h"

namespace {

QSpinBox* NewCount(QWidget* Parent, int Number, int Min, int Max, int Value) {
  auto* Edit = new QSpinBox(Parent);
  Edit->setObjectName(QStringLiteral("Edit%1").arg(Number));
  Edit->setRange(Min, Max);
  Edit->setValue(Value);
  Edit->setGroupSeparatorShown(false);
  return Edit;
}

}  // namespace

TForm2::TForm2(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Clone all faces"));
  setWindowFlag(Qt::Tool);
  setMinimumSize(330, 270);

  auto* Grid = new QGridLayout;
  const char* Axes[3] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a)
    Grid->addWidget(new QLabel(QLatin1String(Axes[a]), this), 0, a + 1, Qt::AlignHCenter);
  const auto Row = [&](int At, const char* Caption, int First, int Min, int Max, int Value) {
    Grid->addWidget(new QLabel(QLatin1String(Caption), this), At, 0);
    for (int a = 0; a < 3; ++a) {
      QSpinBox* Edit = NewCount(this, First + a, Min, Max, a == 0 ? Value : 0);
      Edits[static_cast<size_t>(First - 1 + a)] = Edit;
      Grid->addWidget(Edit, At, a + 1);
    }
  };
  Row(1, "Count", 1, 0, 1000, 2);
  Row(2, "Random, %", 10, 0, 100, 0);
  Grid->addWidget(new QLabel(QStringLiteral("Random rotate"), this), 3, 0, 1, 4);
  Row(4, "min", 4, -360, 0, 0);
  Row(5, "max", 7, 0, 360, 0);

  AFVEdit1 = new TAFVEdit(this);
  AFVEdit1->setObjectName(QStringLiteral("AFVEdit1"));
  AFVEdit1->SetVector({1, 1, 1}, false);
  AFVEdit2 = new TAFVEdit(this);
  AFVEdit2->setObjectName(QStringLiteral("AFVEdit2"));
  AFVEdit2->SetVector({0, 0, 0}, false);
  auto* Vectors = new QGridLayout;
  Vectors->addWidget(new QLabel(QStringLiteral("Step"), this), 0, 0);
  Vectors->addWidget(new QLabel(QStringLiteral("Rotate position"), this), 0, 1);
  Vectors->addWidget(AFVEdit1, 1, 0);
  Vectors->addWidget(AFVEdit2, 1, 1);

  auto* Buttons = new QDialogButtonBox(this);
  Button1 = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = Buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  Button2->setObjectName(QStringLiteral("Button2"));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addLayout(Vectors);
  Layout->addStretch();
  Layout->addWidget(Buttons);
  // Never smaller than the counts and vectors need.
  setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
}

TCloneInItselfParams TForm2::Params() {
  TCloneInItselfParams P;
  for (size_t a = 0; a < 3; ++a) {
    P.Counts[a] = Edits[a]->value();
    P.RotateMin[a] = static_cast<float>(Edits[3 + a]->value());
    P.RotateMax[a] = static_cast<float>(Edits[6 + a]->value());
    P.RandomPercent[a] = Edits[9 + a]->value();
  }
  P.Step = AFVEdit1->GetVector();
  P.RotateCenter = AFVEdit2->GetVector();
  return P;
}

void TForm2::SetParams(const TCloneInItselfParams& P) {
  for (size_t a = 0; a < 3; ++a) {
    Edits[a]->setValue(P.Counts[a]);
    Edits[3 + a]->setValue(RoundToInt(P.RotateMin[a]));
    Edits[6 + a]->setValue(RoundToInt(P.RotateMax[a]));
    Edits[9 + a]->setValue(P.RandomPercent[a]);
  }
  AFVEdit1->SetVector(P.Step, false);
  AFVEdit2->SetVector(P.RotateCenter, false);
}

bool TForm2::Execute(TCloneInItselfParams& P) {
  if (exec() != QDialog::Accepted) return false;
  P = Params();
  return true;
}
