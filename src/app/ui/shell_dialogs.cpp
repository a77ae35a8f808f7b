#include "app/ui/shell_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "common/core_routines.h"
#include "common/ui/colour_picker_window.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "common/ui/live_preview_dialog.h"

namespace {

// The window a box opens over: the active window when it is one of Parent's window's own tool
// windows (which may stay on top of it) and the user works in it, Parent otherwise.
QWidget* BoxOwner(QWidget* Parent) {
  QWidget* Active = QApplication::activeWindow();
  if (Parent == nullptr || Active == nullptr) return Parent;
  for (const QWidget* W = Active->parentWidget(); W != nullptr; W = W->parentWidget()) {
    if (W == Parent->window()) return Active;
  }
  return Parent;
}

}  // namespace

bool TMessageBoxDialogs::ConfirmYesNo(QWidget* Parent, const QString& Text) {
  return QMessageBox::question(BoxOwner(Parent), QApplication::applicationDisplayName(), Text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

TYesNoCancel TMessageBoxDialogs::ConfirmYesNoCancel(QWidget* Parent, const QString& Text) {
  const QMessageBox::StandardButton Answer = QMessageBox::question(
      BoxOwner(Parent), QApplication::applicationDisplayName(), Text,
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
  return Answer == QMessageBox::Yes  ? TYesNoCancel::Yes
         : Answer == QMessageBox::No ? TYesNoCancel::No
                                     : TYesNoCancel::Cancel;
}

void TMessageBoxDialogs::ShowMessage(QWidget* Parent, const QString& Text) {
  QMessageBox::information(BoxOwner(Parent), QApplication::applicationDisplayName(), Text);
}

void TMessageBoxDialogs::ShowError(QWidget* Parent, const QString& Text) {
  QMessageBox::warning(BoxOwner(Parent), QApplication::applicationDisplayName(), Text);
}

bool IShellDialogs::AskColour(TColorDialogAdv& Dialog) {
  return Dialog.Execute();
}

bool IShellDialogs::ShowPicture(const QString& Caption, const QString& Prompt,
                                const QImage& Picture, const std::string& ActionCaption) {
  return ShowImageDialog(Caption, Prompt, Picture, ActionCaption);
}

bool IShellDialogs::OpenUrl(const QUrl& Url) {
  return QDesktopServices::openUrl(Url);
}

bool IShellDialogs::ConfirmWarning(QWidget* Parent, const QString& Caption, const QString& Text) {
  return AskWarningYesNo(Parent, Caption, Text);
}

void ShowCommandMessage(IShellDialogs& Dialogs, QWidget* Parent, const QString& Text) {
  if (Text.startsWith(QLatin1String("Error"), Qt::CaseInsensitive)) {
    Dialogs.ShowError(Parent, Text);
  } else {
    Dialogs.ShowMessage(Parent, Text);
  }
}

bool IShellDialogs::AskGridAxisAndSize(QWidget* Parent, int32_t& Axis, int32_t& Size) {
  const QStringList Items{QStringLiteral("X Y"), QStringLiteral("X Z"), QStringLiteral("Y Z")};
  const QString Caption = QStringLiteral("Grid axis and size");
  const QString Prompt = QStringLiteral("Enter a new grid axis and size");
  int32_t Item = ClampInt(Axis, 0, 2);
  if (!AskListItem(Parent, Caption, Prompt, Items, Item)) return false;
  int32_t N = Size;
  if (!AskIntegerValue(Parent, Caption, Prompt, N, 1, 100, 1)) return false;
  Axis = Item;
  Size = N;
  return true;
}

bool IShellDialogs::AskThreeValues(QWidget* Parent, const QString& Caption, const QString& Prompt,
                                   TAffineVector& Values, float Min, float Max) {
  QDialog D(Parent);
  D.setWindowTitle(Caption);
  auto* Form = new QFormLayout(&D);
  Form->addRow(new QLabel(Prompt));
  QDoubleSpinBox* Boxes[3];
  const char* Names[3] = {"X", "Y", "Z"};
  for (int I = 0; I < 3; ++I) {
    Boxes[I] = new QDoubleSpinBox(&D);
    Boxes[I]->setRange(Min, Max);
    Boxes[I]->setDecimals(4);
    Boxes[I]->setValue(Values[static_cast<size_t>(I)]);
    Form->addRow(QLatin1String(Names[I]), Boxes[I]);
  }
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &D);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &D, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &D, &QDialog::reject);
  Form->addRow(Buttons);
  if (D.exec() != QDialog::Accepted) return false;
  for (int I = 0; I < 3; ++I)
    Values[static_cast<size_t>(I)] = static_cast<float>(Boxes[I]->value());
  return true;
}

bool IShellDialogs::AskInfoText(QWidget* /*Parent*/, std::string& Text) {
  return EditMemoDialog(QStringLiteral("Info editor"), QStringLiteral("Edit VXM-file info:"), Text,
                        48, false, true);
}

QString IShellDialogs::AskOpenFileName(QWidget* Parent, bool Adding, const QString& Folder,
                                       const QString& Filter) {
  return QFileDialog::getOpenFileName(
      Parent, Adding ? QStringLiteral("Add from file") : QStringLiteral("Open"), Folder, Filter);
}

QStringList IShellDialogs::AskOpenFileNames(QWidget* Parent, const QString& Folder,
                                            const QString& Filter) {
  return QFileDialog::getOpenFileNames(Parent, QStringLiteral("Add animations"), Folder, Filter);
}

QString IShellDialogs::AskSaveFileName(QWidget* Parent, const QString& Proposed,
                                       const QString& Filter, QString& Selected) {
  const QStringList Entries = Filter.split(QStringLiteral(";;"));
  if (!Entries.contains(Selected)) Selected = Entries.value(0);
  return QFileDialog::getSaveFileName(Parent, QStringLiteral("Save as"), Proposed, Filter,
                                      &Selected);
}

QString IShellDialogs::AskMaterialFileName(QWidget* Parent, const QString& Proposed,
                                           const QString& Filter) {
  return QFileDialog::getSaveFileName(Parent, QStringLiteral("Save as"), Proposed, Filter);
}

bool IShellDialogs::AskWorkPointLive(QWidget* /*Parent*/, const QString& Caption,
                                     const QString& Prompt, TAffineVector& Values, float Min,
                                     float Max, const QString& HostName,
                                     const std::function<void(QObject*)>& Preview) {
  return ::InputQueryXYZLive(Caption, Prompt, Values[0], Values[1], Values[2], HostName, Preview,
                             Min, Max, Min, Max, Min, Max, 1, 1, 1);
}

bool IShellDialogs::AskCameraFocusPosition(QWidget* /*Parent*/, TAffineVector& Position) {
  long double X = Position[0], Y = Position[1], Z = Position[2];
  if (!::InputQueryThreeExtended(QStringLiteral("Camera focus"), QStringLiteral("Enter a position"),
                                 X, Y, Z, -1000000, 1000000, -1000000, 1000000, -1000000, 1000000,
                                 1, 1, 1)) {
    return false;
  }
  Position = {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z)};
  return true;
}

bool IShellDialogs::AskWorkPointSize(QWidget* /*Parent*/, float& Size) {
  return ::InputQuerySingle(QStringLiteral("Work point size"), QStringLiteral("Enter a new size"),
                            Size, -1000000, 1000000, 1);
}

bool IShellDialogs::AskHistoryLine(QWidget* /*Parent*/, const std::string& Lines, int32_t& Index) {
  Index = -1;
  return ::InputQueryListIndex(QStringLiteral("Position and axis"),
                               QStringLiteral("Select point and axis"), Lines, Index, 8, false);
}
