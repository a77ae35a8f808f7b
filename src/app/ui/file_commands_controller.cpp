#include "app/ui/file_commands_controller.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QStringList>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/model_text.h"
#include "common/ui/list_dialogs.h"
#include "formats/format_registry.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/model_statistics.h"
#include "texture/tx_edit.h"

namespace {

// File names reach the file system through the local 8-bit form.
std::string FileCmdToFileName(const QString& S) {
  const QByteArray Bytes = QFile::encodeName(S);
  return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

QString FileCmdFromFileName(const std::string& S) {
  return QFile::decodeName(QByteArray(S.data(), static_cast<qsizetype>(S.size())));
}

// "Description (*.a)|*.a;*.b|..." as a Qt dialog filter "Description (*.a *.b);;...".
QString FileCmdQtFilter(const QString& Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Out;
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    QString Description = Parts[i];
    const qsizetype Paren = Description.indexOf(QLatin1Char('('));
    if (Paren > 0) Description = Description.left(Paren).trimmed();
    QString Masks = Parts[i + 1];
    Masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    Out << Description + QStringLiteral(" (") + Masks + QLatin1Char(')');
  }
  return Out.join(QStringLiteral(";;"));
}

const char* const kFileCmdSaveDialogFilter =
    "Vexmo3D files (*.vxm)|*.vxm|3D Studio 3DS files (*.3ds)|*.3ds|Half-Life SMD files "
    "(*.smd)|*.smd|Object files (*.obj)|*.obj|Quake II model files (*.md2)|*.md2|Quake III model "
    "files (*.md3)|*.md3|DirectX (*.x)|*.x|All files "
    "(*.vxm;*.3ds;*.smd;*.obj;*.md2;*.md3;*.x)|*.obj;*.vxm;*.smd;*.3ds;*.md2;*.md3;*.x";

// The second dialog of an OBJ save, for its material file.
const char* const kFileCmdMaterialDialogFilter =
    "Material library (*.mlb)|*.mlb|All files (*.*)|*.*";

// The extension ("*.vxm" -> ".vxm") of a Qt filter entry with a single mask; empty otherwise.
QString FileCmdSingleMaskExtension(const QString& Entry) {
  const qsizetype Open = Entry.lastIndexOf(QLatin1Char('('));
  const qsizetype Close = Entry.lastIndexOf(QLatin1Char(')'));
  if (Open < 0 || Close < Open) return {};
  const QString Mask = Entry.mid(Open + 1, Close - Open - 1).trimmed();
  if (Mask.contains(QLatin1Char(' ')) || !Mask.startsWith(QStringLiteral("*.")) ||
      Mask.indexOf(QLatin1Char('*'), 1) >= 0)
    return {};
  return Mask.mid(1);
}

}  // namespace

TFileCommandsController::TFileCommandsController(TWindowServices& Services, QMenu* File1,
                                                 QAction* Before, QMenu* Options1)
    : Services_(Services) {
  const auto Item = [this, File1, Before](const char* Name, const char* Caption, auto Handler) {
    auto* A = new QAction(QLatin1String(Caption), File1);
    A->setObjectName(QLatin1String(Name));
    File1->insertAction(Before, A);
    connect(A, &QAction::triggered, this,
            [this, Handler] { Services_.Runner().Run([this, Handler] { (this->*Handler)(); }); });
    return A;
  };
  New1 = Item("New1", "New ( clear all )", &TFileCommandsController::New1Click);
  Newdocument1 = Item("Newdocument1", "New model", &TFileCommandsController::Newdocument1Click);
  Newdocument1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  Open1 = Item("Open1", "Open ...", &TFileCommandsController::Open1Click);
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Addfromfile1 =
      Item("Addfromfile1", "Add from file  ...", &TFileCommandsController::Addfromfile1Click);
  Save1 = Item("Save1", "Save", &TFileCommandsController::Save1Click);
  Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Saveas1 = Item("Saveas1", "Save as ...", &TFileCommandsController::Saveas1Click);
  Saveas1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

  Saveoptions1 = new QMenu(QStringLiteral("Save options"), File1);
  Saveoptions1->setObjectName(QStringLiteral("Saveoptions1"));
  File1->insertMenu(Before, Saveoptions1);
  File1->insertSeparator(Before);
  TFormStorage& Storage = Services_.Storage();
  const auto Check = [this, &Storage](const char* Name, const char* Caption, bool On, bool Stored) {
    QAction* A = Saveoptions1->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    A->setCheckable(true);
    A->setChecked(On);
    if (Stored)
      Storage.BindProperty(
          QLatin1String(Name) + QStringLiteral(".Checked"),
          [A] { return A->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
          [A](const QString& Text) { A->setChecked(Text == QStringLiteral("1")); });
    return A;
  };
  VXMmakebackup1 = Check("VXMmakebackup1", "VXM make backup", true, true);
  VXMSavetextures1 = Check("VXMSavetextures1", "VXM Save textures", false, false);
  VXMSavenormals1 = Check("VXMSavenormals1", "VXM Save normals", true, true);
  VXMSavesmoothgroups1 = Check("VXMSavesmoothgroups1", "VXM Save smooth groups", true, true);
  VXMSaveunusedmaterial1 = Check("VXMSaveunusedmaterial1", "VXM Save unused material", false, true);
  // With the option the materials no face group uses are saved too: their edits count.
  connect(VXMSaveunusedmaterial1, &QAction::toggled, this,
          [this](bool On) { Services_.Document().SavesUnusedMaterials = On; });
  VXMNormalizebonesweight1 =
      Check("VXMNormalizebonesweight1", "VXM Normalize bones weight", false, true);
  VXMPhysicsNewton1 = Check("VXMPhysicsNewton1", "VXM Physics Newton", false, true);

  Showstatistic1 = Options1->addAction(QStringLiteral("Show statistic"));
  Showstatistic1->setObjectName(QStringLiteral("Showstatistic1"));
  connect(Showstatistic1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { Showstatistic1Click(); }); });
  Showmaterialtexturenames1 = Options1->addAction(QStringLiteral("Show material-texture names"));
  Showmaterialtexturenames1->setObjectName(QStringLiteral("Showmaterialtexturenames1"));
  connect(Showmaterialtexturenames1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { Showmaterialtexturenames1Click(); }); });

  // "Add many animations from file ..." beside "Add from file", where the other ways of adding
  // to the model are.
  Addanimations1 = new QAction(QStringLiteral("Add many animations from file ..."), File1);
  Addanimations1->setObjectName(QStringLiteral("Addanimations1"));
  const QList<QAction*> Items = File1->actions();
  const qsizetype At = Items.indexOf(Addfromfile1);
  File1->insertAction(At >= 0 && At + 1 < Items.size() ? Items[At + 1] : nullptr, Addanimations1);
}

TFileCommandsController::~TFileCommandsController() = default;

void TFileCommandsController::InstallFileDispatch(std::string& ModelFileName) {
  // The window opens every format the program has, however it was started.
  RegisterVectorFileFormats();
  Services_.Storage().BindProperty(
      QStringLiteral("SaveDialog1.FilterIndex"),
      [this] { return QString::number(SaveDialog1FilterIndex); },
      [this](const QString& Text) {
        bool Ok = false;
        const int Index = Text.toInt(&Ok);
        if (Ok && Index >= 1) SaveDialog1FilterIndex = Index;
      });
  Files = std::make_unique<TFileDispatch>(Services_.Document(), Services_.Host());
  TFileDispatch& F = *Files;
  F.ModelName = &ModelFileName;
  // What the saves of every run wrote beside their models, which a save may replace.
  F.WrittenFiles->SetRecordFolder(
      FileCmdToFileName(CompanionFilePath(QString::fromLatin1(kWrittenFilesRecordName))));
  // The texture-name table's own dialogs: the 8.3 report of a 3DS save and its list.
  if (F.TextureNames) {
    TMatFileNamesDialogs& D = F.TextureNames->Dialogs;
    D.ShowMessage = [this](const std::string& Text) { Services_.Host().ShowMessage(Text); };
    D.ShowMemo = [](const std::string& Caption, const std::string& Text, int32_t Rows) {
      ShowMemoDialog(FromModel(Caption), FromModel(Caption), FromModel(Text), Rows, true, true);
    };
    D.ShowLines = [](const std::string& Caption, const std::vector<std::string>& Lines,
                     int32_t Rows) {
      std::string Items;
      for (const std::string& Line : Lines) Items += Line + "\r\n";
      int32_t Index = 0;
      ::InputQueryListIndex(FromModel(Caption), FromModel(Caption), Items, Index, Rows, true);
    };
  }
}

// ---- What the open and save dispatch asks of the window ----

bool TFileCommandsController::ChooseMaterialFileName(std::string& FileName) {
  // The dialog proposes the material library's extension in place of ".mtl".
  QString Name = FileCmdFromFileName(FileName);
  Name = Name.left(Name.size() - QFileInfo(Name).suffix().size()) + QStringLiteral("mlb");
  const QString Chosen = Services_.Dialogs().AskMaterialFileName(
      Services_.Window(), Name, FileCmdQtFilter(QLatin1String(kFileCmdMaterialDialogFilter)));
  FileName = FileCmdToFileName(Chosen);
  // The dialog asked before it gave a file that exists.
  ConfirmedMaterialFile_ = QFileInfo::exists(Chosen) ? FileName : std::string();
  return !FileName.empty();
}

bool TFileCommandsController::MaterialFileReplaceAllowed(const std::string& FileName) const {
  return !ConfirmedMaterialFile_.empty() && FileName == ConfirmedMaterialFile_;
}

bool TFileCommandsController::ConfirmReplaceFile(const std::string& FileName) {
  return Services_.Dialogs().ConfirmYesNo(Services_.Window(),
                                          QStringLiteral("File '") + FileCmdFromFileName(FileName) +
                                              QStringLiteral("' already exists. Replace it?"));
}

bool TFileCommandsController::KeepWaitingForSave(const std::string& What, double Seconds) {
  // A short wait passes without a word.
  if (Seconds < 0.3) return true;
  if (!SaveWait_) {
    // The clocks rest while the save waits: nothing but the dialog runs, and they run as they
    // did once the wait ends.
    SaveWaitClocks_ = std::make_unique<TKeptClocks>(Services_.Loop(), TKeptClocks::All);
    Services_.Loop().StopAll();
    SaveWait_ = std::make_unique<QProgressDialog>(Services_.Window());
    SaveWait_->setWindowTitle(QStringLiteral("Vexmo3D"));
    SaveWait_->setLabelText(QStringLiteral("Waiting for ") + FileCmdFromFileName(What) +
                            QStringLiteral(" to end...\nCancel stops this save; nothing is "
                                           "written then."));
    SaveWait_->setCancelButtonText(QStringLiteral("Cancel"));
    SaveWait_->setRange(0, 0);
    SaveWait_->setWindowModality(Qt::ApplicationModal);
    SaveWait_->setMinimumDuration(0);
    SaveWait_->setAutoClose(false);
    SaveWait_->setAutoReset(false);
    SaveWait_->show();
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 40);
  return !SaveWait_->wasCanceled();
}

void TFileCommandsController::SaveWaitEnded() {
  SaveWait_.reset();
  SaveWaitClocks_.reset();
}

bool TFileCommandsController::ChooseAnimationConfigFile(std::string& FileName) {
  const QString Chosen = Services_.Dialogs().AskOpenFileName(
      Services_.Window(), false, QString(),
      FileCmdQtFilter(QStringLiteral("Quake 3 Animation Config Files (*.cfg)|*.cfg")));
  FileName = FileCmdToFileName(Chosen);
  return !FileName.empty();
}

// The clocks stop for the time of a read and then run as they did.
void TFileCommandsController::BeginLongOperation() {
  TMainLoop& Loop = Services_.Loop();
  LongOperationClocks_ = {Loop.FrameClock.Enabled(), Loop.Timer1.Enabled()};
  Loop.Timer1.SetEnabled(false);
  Loop.FrameClock.SetEnabled(false);
}

void TFileCommandsController::EndLongOperation() {
  TMainLoop& Loop = Services_.Loop();
  Loop.Timer1.SetEnabled(LongOperationClocks_.second);
  Loop.FrameClock.SetEnabled(LongOperationClocks_.first);
}

void TFileCommandsController::CreateFileCommands(TUndoTx* TextureUndo) {
  if (!Files) return;
  Files->TextureUndo = TextureUndo;
  if (TTxEdit* TxEdit1 = Services_.TextureEditor()) TxEdit1->SetMatFileNames(Files->TextureNames);
  Files->MeshEditor = Services_.MeshEditor();
  // The program starts with a new document; a model put in place before the first show (by a
  // test or an embedding caller) is kept.
  TDocument& Doc = Services_.Document();
  if (Doc.MeshA1.empty()) Newdocument1Click();
  Doc.SetClean();
}

TNativeSaveOptions TFileCommandsController::CheckedSaveOptions() const {
  TNativeSaveOptions O;
  O.MakeBackup = VXMmakebackup1->isChecked();
  O.SaveNormals = VXMSavenormals1->isChecked();
  O.NormalizeBonesWeight = VXMNormalizebonesweight1->isChecked();
  O.SaveUnusedMaterial = VXMSaveunusedmaterial1->isChecked();
  O.SaveSmoothGroups = VXMSavesmoothgroups1->isChecked();
  O.SaveTextures = VXMSavetextures1->isChecked();
  O.FlatShaded = Services_.Settings().FlatShaded;
  return O;
}

bool TFileCommandsController::OpenFileCommand(const QString& FileName, bool Add,
                                              const QString& Extra, bool AddToHistory) {
  if (!Files) return false;
  if (!Files->OpenFile1(FileCmdToFileName(FileName), Add, ToModel(Extra), AddToHistory))
    return false;
  if (!Add) Services_.Window()->setWindowFilePath(QFileInfo(FileName).absoluteFilePath());
  // The morph page shows the new model's collections, with the saved selection; the scenario
  // page and the colliders follow.
  Services_.PagesFollowOpen(Add);
  // The model is drawn now, framed, before the lines and lists of the next tick: their work
  // grows with the model, and the user waits for the picture, not for them.
  Services_.DrawViewportsNow();
  // The opened model is what the first command's undo point holds; taken now, while the user
  // looks at the picture, that point shares it instead of copying the whole model.
  if (!Add) Services_.Document().Undo.KnowCurrentModel();
  // What the reader skipped or mended: the user learns what the model may lack.
  if (!Files->LastMessages.empty()) {
    std::string Text = "Warning! Not all of the file was read as it is stored:";
    for (const std::string& Line : Files->LastMessages) Text += "\r\n" + Line;
    Services_.Host().ShowError(Text);
  }
  return true;
}

bool TFileCommandsController::SaveToFile(const QString& FileName) {
  if (!Files) return false;
  Files->SaveOptions = CheckedSaveOptions();
  TMainLoop& Loop = Services_.Loop();
  const bool ClockWasOn = Loop.FrameClock.Enabled();
  Loop.FrameClock.SetEnabled(false);
  const bool Saved = Files->SaveToFile(FileCmdToFileName(FileName));
  Loop.FrameClock.SetEnabled(ClockWasOn);
  if (Saved) Services_.Window()->setWindowFilePath(QFileInfo(FileName).absoluteFilePath());
  return Saved;
}

void TFileCommandsController::New1Click() {
  if (!Files) return;
  if (Files->New1Click()) Services_.Window()->setWindowFilePath(QString());
  Services_.PagesFollowNew(true);
  Services_.Document().Mark(TChange::RebuildAll);
}

void TFileCommandsController::Newdocument1Click() {
  if (Files && Files->Newdocument1Click()) Services_.Window()->setWindowFilePath(QString());
  Services_.PagesFollowNew(false);
}

void TFileCommandsController::Open1Click() {
  OpenFromDialog(false);
}

void TFileCommandsController::Addfromfile1Click() {
  OpenFromDialog(true);
}

// Asks for a file and opens it (Add: into the current model) with the redraw clock held.
void TFileCommandsController::OpenFromDialog(bool Add) {
  QString& Folder = Services_.DialogsFolder();
  const QString FileName = Services_.Dialogs().AskOpenFileName(Services_.Window(), Add, Folder,
                                                               FileCmdQtFilter(OpenDialog1Filter));
  if (FileName.isEmpty()) return;
  Services_.LeaveTextureView();
  {
    TMainLoop& Loop = Services_.Loop();
    const TKeptClocks Kept(Loop, TKeptClocks::Timer2);
    Loop.Timer2.SetEnabled(false);
    OpenFileCommand(FileName, Add, QString(), true);
  }
  Folder = QFileInfo(FileName).absolutePath();
}

void TFileCommandsController::Save1Click() {
  // A model opened from or saved to a native file goes back there; any other asks for a name.
  const std::string& ModelFileName = Services_.ModelFileName();
  if (Files && !Files->SaveFileName.empty() && !ModelFileName.empty() &&
      FileExtensionLower(Files->SaveFileName) == ".vxm" &&
      FileNameWithoutFolder(Files->SaveFileName) == ModelFileName) {
    SaveToFile(FileCmdFromFileName(Files->SaveFileName));
    return;
  }
  Saveas1Click();
}

void TFileCommandsController::Saveas1Click() {
  if (!Files) return;
  // The dialog opens on the file type chosen last, and the proposed name already has its
  // extension.
  const QString Filter = FileCmdQtFilter(QLatin1String(kFileCmdSaveDialogFilter));
  const QStringList Types = Filter.split(QStringLiteral(";;"));
  QString Proposed = FileCmdFromFileName(
      NameForSaveFilter(Files->SaveFileName, kFileCmdSaveDialogFilter, SaveDialog1FilterIndex));
  if (Proposed.isEmpty()) Proposed = Services_.DialogsFolder();
  QString Selected = Types.value(SaveDialog1FilterIndex - 1);
  IShellDialogs& Dialogs = Services_.Dialogs();
  QString FileName = Dialogs.AskSaveFileName(Services_.Window(), Proposed, Filter, Selected);
  if (FileName.isEmpty()) return;
  if (const qsizetype Chosen = Types.indexOf(Selected); Chosen >= 0)
    SaveDialog1FilterIndex = static_cast<int32_t>(Chosen) + 1;
  // The typed name and the chosen file type disagree: the user says which wins.
  const QString FilterExt = FileCmdSingleMaskExtension(Selected);
  const QString FileExt = FromModel(FileExtensionLower(ToModel(FileName)));
  if (!FilterExt.isEmpty() && FilterExt.compare(FileExt, Qt::CaseInsensitive) != 0) {
    const QFileInfo Info(FileName);
    const QString Changed = Info.completeBaseName() + FilterExt;
    if (Dialogs.ConfirmYesNo(Services_.Window(),
                             QStringLiteral("Extension of the file is '") + FileExt +
                                 QStringLiteral("' but selected extension is '") + FilterExt +
                                 QStringLiteral("'. Change file name from '") + Info.fileName() +
                                 QStringLiteral("' to '") + Changed + QStringLiteral("'?")))
      FileName = Info.dir().filePath(Changed);
  }
  SaveToFile(FileName);
}

void TFileCommandsController::Showstatistic1Click() {
  std::string Text;
  ModelStatisticsReport(Services_.Document().MeshA1, Text);
  if (Text.size() < 20001) {
    ShowMemoDialog(QStringLiteral("Statistic"), QStringLiteral("All meshes"), FromModel(Text), 48,
                   true, true);
  } else {
    int32_t Index = 0;
    ::InputQueryListIndex(QStringLiteral("Statistic"), QStringLiteral("All meshes"), Text, Index,
                          24, true);
  }
}

void TFileCommandsController::Showmaterialtexturenames1Click() {
  if (Files && Files->TextureNames) Files->TextureNames->ShowList();
}
