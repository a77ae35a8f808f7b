#pragma once

// The controls the morph pages build alike: a named widget, a text-only tool bar and its
// buttons (caption and hint).

#include <QSize>
#include <QString>
#include <QToolBar>
#include <QToolButton>

template <class T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

inline QToolButton* Tool(QToolBar* Bar, const char* Name, const char* Caption, const char* Hint) {
  auto* B = Named(new QToolButton(Bar), Name);
  B->setText(QString::fromUtf8(Caption));
  B->setToolTip(QString::fromUtf8(Hint));
  B->setAutoRaise(true);
  Bar->addWidget(B);
  return B;
}

inline QToolBar* Bar(QWidget* Parent, const char* Name) {
  auto* B = Named(new QToolBar(Parent), Name);
  B->setIconSize(QSize(16, 16));
  B->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return B;
}
