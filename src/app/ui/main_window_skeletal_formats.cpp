// The main window's items for skeletal formats: File > "Add many animations from file ...",
// which adds the bone animations of SMD and ANI animation files to the model through the
// dispatch.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>

#include "app/file_dispatch.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_objects.h"

namespace {

// The animation files' filter, in the Qt dialog's form.
const char* const AnimationDialogFilter =
    "All animation files (*.smd *.ani);;Half-Life animation files (*.smd);;The Longest Journey "
    "animation file (*.ani)";

}  // namespace

void TForm1::BuildSkeletalFormatItems() {
  Addanimations1 = new QAction(QStringLiteral("Add many animations from file ..."), File1);
  Addanimations1->setObjectName(QStringLiteral("Addanimations1"));
  // Beside "Add from file", where the other ways of adding to the model are.
  const QList<QAction*> Items = File1->actions();
  const qsizetype At = Items.indexOf(Addfromfile1);
  File1->insertAction(At >= 0 && At + 1 < Items.size() ? Items[At + 1] : nullptr, Addanimations1);
  connect(Addanimations1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Addanimations1Click(); }); });
}

void TForm1::Addanimations1Click() {
  if (!Files) return;
  const QStringList Chosen =
      Dialogs_->AskOpenFileNames(this, DialogsInitialFolder, QLatin1String(AnimationDialogFilter));
  if (Chosen.isEmpty()) return;
  std::vector<std::string> Names;
  for (const QString& Name : Chosen) {
    const QByteArray Bytes = QFile::encodeName(Name);
    Names.emplace_back(Bytes.constData(), static_cast<size_t>(Bytes.size()));
  }
  const bool Timer2WasOn = Loop.Timer2.Enabled();
  Loop.Timer2.SetEnabled(false);
  const size_t Before = Doc->SkelAnims.size();
  Files->AddAnimationFiles(std::move(Names));
  Loop.Timer2.SetEnabled(Timer2WasOn);
  if (!Files->LastMessages.empty()) {
    std::string Text = "Warning! Not all of the files were read as they are stored:";
    for (const std::string& Line : Files->LastMessages) Text += "\r\n" + Line;
    ShowError(Text);
  }
  // A shown actor takes the new animations at once.
  if (Doc->SkelAnims.size() != Before && GLActor1 != nullptr && GLActor1->Visible)
    CreateAnActor();
  DialogsInitialFolder = QFileInfo(Chosen.first()).absolutePath();
}
