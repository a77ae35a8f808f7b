#pragma once

// The controls the morph pages build alike: a named widget, a text-only tool bar and its
// buttons (caption and hint), and a captioned box around a list.

#include <QLabel>
#include <QSize>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "common/ui/control_helpers.h"
#include "common/ui/tool_bar_buttons.h"

inline QToolButton* Tool(QToolBar* Bar, const char* Name, const char* Caption, const char* Hint) {
  auto* B = Named(new QToolButton(Bar), Name);
  B->setText(QString::fromUtf8(Caption));
  B->setToolTip(QString::fromUtf8(Hint));
  B->setAutoRaise(true);
  AddToolBarButton(Bar, B);
  return B;
}

inline QToolBar* Bar(QWidget* Parent, const char* Name) {
  auto* B = Named(new QToolBar(Parent), Name);
  B->setIconSize(QSize(16, 16));
  B->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return B;
}

// A column: the caption, the list's tool bar, the list (taking the height left) and, when given,
// one more widget below it.
inline QWidget* Box(QWidget* Parent, const char* Caption, QWidget* List, QToolBar* Tools,
                    QWidget* Extra = nullptr) {
  auto* W = new QWidget(Parent);
  auto* V = new QVBoxLayout(W);
  V->setContentsMargins(0, 0, 0, 0);
  V->setSpacing(1);
  V->addWidget(new QLabel(QString::fromUtf8(Caption), W));
  V->addWidget(Tools);
  V->addWidget(List, 1);
  if (Extra) V->addWidget(Extra);
  return W;
}
