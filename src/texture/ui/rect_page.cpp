/*
 * Builds a page of four float edits, a check box and a button, and passes what the user does with
 * them on as the page's own signals. The edits hold the rectangle's bounds themselves: ShowBounds
 * fills them, and a listener to BoundsEdited reads them back through ReadBounds.
 */
#include "texture/ui/rect_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/float_edit_frame.h"

TRectPage::TRectPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("TabSheet12"));
  auto* Layout = new QVBoxLayout(this);
  auto* Form = new QFormLayout;
  Layout->addLayout(Form);
  // The edits share one signal without arguments, so a listener can't tell which bound changed and
  // has to read all four.
  const auto Edit = [&](const char* Name, const char* Caption) {
    auto* E = new TFFloatEdit(this);
    E->setObjectName(QString::fromLatin1(Name));
    E->SetShowFormat("%.4f");
    Form->addRow(QString::fromLatin1(Caption), E);
    connect(E, &TFFloatEdit::OnChange, this, &TRectPage::BoundsEdited);
    return E;
  };
  FFltEd5 = Edit("FFltEd5", "Left");
  FFltEd6 = Edit("FFltEd6", "Top");
  FFltEd7 = Edit("FFltEd7", "Right");
  FFltEd8 = Edit("FFltEd8", "Bottom");
  CheckBox5 = new QCheckBox(QStringLiteral("Visible"), this);
  CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
  Layout->addWidget(CheckBox5);
  ToolButton71 = new QToolButton(this);
  ToolButton71->setObjectName(QStringLiteral("ToolButton71"));
  ToolButton71->setText(QStringLiteral("Reposit rect ..."));
  ToolButton71->setToolTip(
      QStringLiteral("Reposit rect ...\n+Shift - scale\n+Ctrl - change position"));
  Layout->addWidget(ToolButton71);
  connect(ToolButton71, &QToolButton::clicked, this, &TRectPage::RepositClicked);
  Layout->addStretch(1);
  // Qt emits clicked for the user's click but not for setChecked, so code can tick the box without
  // raising VisibleClicked.
  connect(CheckBox5, &QCheckBox::clicked, this, &TRectPage::VisibleClicked);
  // Starts with a square of side 1 around the origin.
  ShowBounds(-0.5f, 0.5f, 0.5f, -0.5f);
}

void TRectPage::ShowBounds(float Left, float Top, float Right, float Bottom) {
  FFltEd5->SetValue(Left);
  FFltEd6->SetValue(Top);
  FFltEd7->SetValue(Right);
  FFltEd8->SetValue(Bottom);
}

void TRectPage::ReadBounds(float& Left, float& Top, float& Right, float& Bottom) const {
  Left = FFltEd5->GetValue();
  Top = FFltEd6->GetValue();
  Right = FFltEd7->GetValue();
  Bottom = FFltEd8->GetValue();
}
