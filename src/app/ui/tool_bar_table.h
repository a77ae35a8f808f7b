#pragma once

#include <QAction>
#include <QKeySequence>
#include <QToolBar>
#include <initializer_list>

#include "meshedit/command_runner.h"

// One button of a tool bar described by a table: the owner's member that keeps the action, the
// action's object name, caption, hint and shortcut ("" for none), the owner's command (null:
// not available yet, the button is disabled) and what the command needs of the model before
// it runs (the command runner's guard).
template <class TOwner>
struct TToolBarEntry {
  QAction* TOwner::*Member;
  const char* Name;
  const char* Caption;
  const char* Hint;
  const char* Shortcut;
  void (TOwner::*Command)();
  TCommandNeeds Needs = TCommandNeeds::Nothing;
};

// Adds the table's buttons to Bar; every command runs through the command runner with its
// needs.
template <class TOwner>
void FillToolBar(TOwner& Owner, TCommandRunner& Runner, QToolBar* Bar,
                 std::initializer_list<TToolBarEntry<TOwner>> Entries) {
  for (const TToolBarEntry<TOwner>& B : Entries) {
    QAction* A = Bar->addAction(QString::fromUtf8(B.Caption));
    A->setObjectName(QLatin1String(B.Name));
    if (*B.Hint != '\0') A->setToolTip(QString::fromUtf8(B.Hint));
    if (*B.Shortcut != '\0') A->setShortcut(QKeySequence(QString::fromLatin1(B.Shortcut)));
    A->setEnabled(B.Command != nullptr);
    if (B.Command != nullptr) {
      const auto Command = B.Command;
      const TCommandNeeds Needs = B.Needs;
      QObject::connect(A, &QAction::triggered, &Owner, [&Owner, &Runner, Command, Needs] {
        Runner.Run(Needs, [&Owner, Command] { (Owner.*Command)(); });
      });
    }
    Owner.*B.Member = A;
  }
}
