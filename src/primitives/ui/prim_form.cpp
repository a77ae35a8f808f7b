/*
 * Runs a Pascal script editor window with find and replace bars, a message list and an output pane
 * that sits at the right, at the bottom or in a tab. An empty FFileName marks a script without a
 * file, and the save paths branch on it: they ask for a name first or write straight to the known
 * one. Running is left to the receiver of SaveAndRunRequested; results come back through
 * SetMessages and SetOutputText. Searches copy the editor into a TScriptEditorText, search there
 * and select the match. A stored output position is applied by a timer after the first show.
 */
#include "primitives/ui/prim_form.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>

#include "common/core_routines.h"
#include "common/files_folders.h"
#include "common/model_text.h"
#include "engine/message_text.h"
#include "primitives/script_editor_logic.h"

namespace {

constexpr int32_t kDesignedWidth = 895;
constexpr int32_t kDesignedHeight = 674;
constexpr int32_t kOutputPanelSize = 161;
constexpr int32_t kMessageListHeight = 46;
// Larger files are no scripts; reading them whole would only stall the window.
constexpr int64_t kMaxScriptFileSize = 16 * 1024 * 1024;
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kGreen(0x00, 0x80, 0x00);

const char* const kTagProperty = "tag";

// The size is in pixels, which suits Memo1; the script editor needs it converted to points first.
QFont FixedFont(int PixelSize) {
  QFont Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Font.setPixelSize(PixelSize);
  return Font;
}

// Checks the size before reading, so an oversized file is refused without being loaded; exactly
// 16777216 bytes still passes. A missing file fails at the size query. Text may already be
// overwritten when the read itself fails, so callers pass a local string and use it only on true.
bool ReadScriptText(const std::string& FullName, std::string& Text) {
  std::error_code Error;
  const auto Size = std::filesystem::file_size(ForwardSlashPath(FullName), Error);
  if (Error || Size > static_cast<uintmax_t>(kMaxScriptFileSize)) return false;
  bool Failed = true;
  Text = ReadFilePart(FullName, 0, kMaxScriptFileSize, &Failed);
  return !Failed;
}

// The folder of a full name, ending with "/".
std::string FolderOf(const std::string& FullName) {
  // "scripts/a.pas" gives "scripts/", while a bare "a.pas" gives an empty string, so that folder
  // plus file name stays a relative path instead of starting at the root.
  const std::string Folder = std::filesystem::path(FullName).parent_path().string();
  return Folder.empty() ? std::string() : Folder + "/";
}

}  // namespace

// A null Dialogs falls back on the form's own FDefaultDialogs, so the other methods use FDialogs
// without a check. Dialogs passed in are kept as a plain pointer and must outlive the form.
TPrimForm::TPrimForm(QWidget* Owner, IShellDialogs* Dialogs)
    : QMainWindow(Owner, Qt::Window), FDialogs(Dialogs ? Dialogs : &FDefaultDialogs) {
  setObjectName(QStringLiteral("PrimForm"));
  setWindowTitle(QStringLiteral("PrimForm"));
  setAttribute(Qt::WA_AlwaysShowToolTips);

  auto* Central = new QWidget(this);
  auto* CentralLayout = new QVBoxLayout(Central);
  CentralLayout->setContentsMargins(0, 0, 0, 0);
  CentralLayout->setSpacing(0);
  setCentralWidget(Central);

  // The question that offers the script the page ran last.
  Panel1 = new QFrame(Central);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(50);
  auto* QuestionLayout = new QHBoxLayout(Panel1);
  Label1 = new QLabel(QStringLiteral("Load script '' ?"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Button1 = new QPushButton(QStringLiteral("yes"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("no"), Panel1);
  Button2->setObjectName(QStringLiteral("Button2"));
  QuestionLayout->addWidget(Label1, 1);
  QuestionLayout->addWidget(Button1);
  QuestionLayout->addWidget(Button2);
  Panel1->hide();
  connect(Button1, &QPushButton::clicked, this, [this] { QuestionButtonClick(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { QuestionButtonClick(2); });
  CentralLayout->addWidget(Panel1);

  Splitter1 = new QSplitter(Qt::Horizontal, Central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  // Dragging a handle stops at a pane's minimum size instead of folding the pane away;
  // OutputPositionClick compares against the same minimums when it remembers pane sizes.
  Splitter1->setChildrenCollapsible(false);
  CentralLayout->addWidget(Splitter1, 1);

  Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setChildrenCollapsible(false);

  auto* EditArea = new QWidget(Splitter2);
  auto* EditLayout = new QVBoxLayout(EditArea);
  EditLayout->setContentsMargins(0, 0, 0, 0);
  EditLayout->setSpacing(0);
  PageControl1 = new QTabWidget(EditArea);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  auto* Tab1Layout = new QVBoxLayout(TabSheet1);
  Tab1Layout->setContentsMargins(0, 0, 0, 0);
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  auto* Tab2Layout = new QVBoxLayout(TabSheet2);
  Tab2Layout->setContentsMargins(0, 0, 0, 0);
  PageControl1->addTab(TabSheet1, QStringLiteral("Current script"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Script output"));
  // The output tab appears only while Memo1 lives in it; OutputPositionClick switches it on and
  // off by this index.
  PageControl1->setTabVisible(1, false);
  // The bars work on the script in tab 0, so leaving that tab closes them. They are built further
  // down, so no other tab may become current before that.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int Index) {
    if (Index != 0) HideSearchBars();
  });
  EditLayout->addWidget(PageControl1, 1);

  SynEdit1 = new QsciScintilla(TabSheet1);
  SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
  SynEdit1->setUtf8(true);
  // Typed line ends are CR LF; EditorState strips both characters before a search.
  SynEdit1->setEolMode(QsciScintilla::EolWindows);
  SynEdit1->setMinimumHeight(100);
  SynPasSyn1 = new QsciLexerPascal(SynEdit1);
  // The text control sizes its styles by points only: 13 pixels as points of this screen.
  QFont EditorFont = FixedFont(13);
  // At 96 dots per inch this gives 13 * 72 / 96 = 9.75 points. Without a screen the font keeps its
  // pixel size.
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    EditorFont.setPointSizeF(13.0 * 72.0 / Screen->logicalDotsPerInchY());
  }
  SynPasSyn1->setDefaultFont(EditorFont);
  // Style -1 sets the font for all styles of the lexer at once.
  SynPasSyn1->setFont(EditorFont, -1);
  for (int Style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis,
                    QsciLexerPascal::CommentLine, QsciLexerPascal::SingleQuotedString,
                    QsciLexerPascal::UnclosedString, QsciLexerPascal::Character}) {
    SynPasSyn1->setColor(kNavy, Style);
  }
  for (int Style : {QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis}) {
    SynPasSyn1->setColor(kGreen, Style);
  }
  SynEdit1->setLexer(SynPasSyn1);
  // The lexer sets the tab width back to its own; ours is set after it.
  SynEdit1->setTabWidth(2);
  // The margin is made as wide as five digits, enough for line numbers up to 99999.
  SynEdit1->setMarginWidth(0, QStringLiteral("00000"));
  SynEdit1->setMarginLineNumbers(0, true);
  // Ctrl+Del is the menu's "Delete", not the editor's delete-word.
  if (QsciCommand* Command = SynEdit1->standardCommands()->boundTo(
          QKeyCombination(Qt::ControlModifier, Qt::Key_Delete).toCombined())) {
    Command->setKey(0);
  }
  // ShowCaretPosition writes to StatusPanel0, which is made further down, so nothing between here
  // and there may move the caret.
  connect(SynEdit1, &QsciScintilla::cursorPositionChanged, this,
          [this](int, int) { ShowCaretPosition(); });
  Tab1Layout->addWidget(SynEdit1);

  // Each call also fills the member pointers of its bar's fields, which the event filters at the
  // end of this constructor need.
  ReplaceBar = BuildSearchBar(true);
  EditLayout->addWidget(ReplaceBar);
  FindBar = BuildSearchBar(false);
  EditLayout->addWidget(FindBar);

  Panel3 = new QFrame(Splitter2);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setMinimumHeight(16);
  auto* BottomLayout = new QVBoxLayout(Panel3);
  BottomLayout->setContentsMargins(0, 0, 0, 0);
  Panel3->hide();

  ListBox1 = new QListWidget(Splitter2);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setToolTip(QStringLiteral("Messages"));
  ListBox1->setMinimumHeight(8);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

  // This order fixes the pane indexes: 0 the editor, 1 the bottom output, 2 the messages. The
  // setSizes calls and OutputPositionClick address the panes by these numbers.
  Splitter2->addWidget(EditArea);
  Splitter2->addWidget(Panel3);
  Splitter2->addWidget(ListBox1);
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  Splitter2->setStretchFactor(2, 0);

  Panel2 = new QFrame(Splitter1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setMinimumWidth(16);
  auto* RightLayout = new QVBoxLayout(Panel2);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QPlainTextEdit(Panel2);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(FixedFont(13));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setReadOnly(true);
  RightLayout->addWidget(Memo1);
  Splitter1->addWidget(Splitter2);
  Splitter1->addWidget(Panel2);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  StatusPanel0 = new QLabel(this);
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel0->setFixedWidth(90);
  StatusPanel0->setAlignment(Qt::AlignCenter);
  StatusPanel1 = new QLabel(this);
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  StatusPanel1->setMinimumWidth(50);
  statusBar()->addWidget(StatusPanel0);
  statusBar()->addWidget(StatusPanel1, 1);

  // Started by the first show; it repeats by nature, so Timer1Timer stops it on its first tick.
  Timer1 = new QTimer(this);
  Timer1->setInterval(50);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  BuildMenus();

  resize(kDesignedWidth, kDesignedHeight);
  // The output pane gets 161 of the 895 pixels and the editor side the other 734. In the column
  // below, the hidden middle pane gets 0, and the splitter scales the 674 and 46 to the height it
  // really has.
  Splitter1->setSizes({kDesignedWidth - kOutputPanelSize, kOutputPanelSize});
  Splitter2->setSizes({kDesignedHeight, 0, kMessageListHeight});
  // The window opens centred on the owner's screen, or on the primary one without an owner. The
  // frame is computed from the size set by resize above, so the resize has to come first.
  if (const QScreen* Screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen()) {
    QRect Frame(QPoint(), size());
    Frame.moveCenter(Screen->availableGeometry().center());
    move(Frame.topLeft());
  }
  ShowCaretPosition();
  // The window sees F2 and Escape before the editor and the search fields do, and from the
  // other controls when they pass them on.
  for (QWidget* Watched : {static_cast<QWidget*>(SynEdit1), static_cast<QWidget*>(FindEdit),
                           static_cast<QWidget*>(ReplaceFindEdit),
                           static_cast<QWidget*>(ReplaceToEdit), static_cast<QWidget*>(this)})
    Watched->installEventFilter(this);
}

TPrimForm::~TPrimForm() = default;

// Builds either bar from the same parts and returns it hidden. Replace decides which members
// receive the search field and the check box, whether there is a "to" field, and which method the
// Next, Previous and Enter actions reach.
QFrame* TPrimForm::BuildSearchBar(bool Replace) {
  auto* Bar = new QFrame(this);
  Bar->setObjectName(Replace ? QStringLiteral("ReplaceBar") : QStringLiteral("FindBar"));
  auto* Layout = new QHBoxLayout(Bar);
  Layout->setContentsMargins(2, 2, 2, 2);
  auto* Close = new QToolButton(Bar);
  Close->setText(QStringLiteral("X"));
  Close->setProperty(kTagProperty, Replace ? 1 : 0);
  Close->setToolTip(QStringLiteral("Close\nFast key: ESC"));
  // This hides just its own bar; Escape goes through eventFilter, which also gives the focus back
  // to the editor.
  connect(Close, &QToolButton::clicked, Bar, &QWidget::hide);
  Layout->addWidget(Close);
  Layout->addWidget(new QLabel(Replace ? QStringLiteral("Replace") : QStringLiteral("Find"), Bar));
  auto* Search = new QLineEdit(Bar);
  Layout->addWidget(Search, 1);
  auto* Ignore = new QCheckBox(QStringLiteral("Ignore case"), Bar);
  Ignore->setChecked(true);
  // The connections below capture this lambda by value, because the local is gone once the bar is
  // returned while the buttons live on.
  auto Next = [this, Replace](bool Forward) {
    if (Replace) {
      ReplaceNextClick(Forward);
    } else {
      FindNextClick(Forward);
    }
  };
  if (Replace) {
    Search->setObjectName(QStringLiteral("ReplaceFindEdit"));
    Search->setToolTip(QStringLiteral("Enter - replace forward."));
    Layout->addWidget(new QLabel(QStringLiteral("to"), Bar));
    ReplaceToEdit = new QLineEdit(Bar);
    ReplaceToEdit->setObjectName(QStringLiteral("ReplaceToEdit"));
    ReplaceToEdit->setToolTip(QStringLiteral("Enter - replace forward."));
    connect(ReplaceToEdit, &QLineEdit::returnPressed, this, [Next] { Next(true); });
    Layout->addWidget(ReplaceToEdit, 1);
    ReplaceFindEdit = Search;
    ReplaceIgnoreCase = Ignore;
    Ignore->setObjectName(QStringLiteral("ReplaceIgnoreCase"));
  } else {
    Search->setObjectName(QStringLiteral("FindEdit"));
    Search->setToolTip(QStringLiteral("Enter - search forward."));
    FindEdit = Search;
    FindIgnoreCase = Ignore;
    Ignore->setObjectName(QStringLiteral("FindIgnoreCase"));
  }
  connect(Search, &QLineEdit::returnPressed, this, [Next] { Next(true); });
  // Tag 1 searches forward and tag 2 backward; Enter in a field does the same as tag 1.
  for (int Tag : {1, 2}) {
    auto* Button =
        new QPushButton(Tag == 1 ? QStringLiteral("Next") : QStringLiteral("Previous"), Bar);
    Button->setProperty(kTagProperty, Tag);
    Button->setAutoDefault(false);
    connect(Button, &QPushButton::clicked, this, [Next, Tag] { Next(Tag == 1); });
    Layout->addWidget(Button);
  }
  Layout->addWidget(Ignore);
  Bar->hide();
  return Bar;
}

void TPrimForm::BuildMenus() {
  // Adds one menu entry and returns its action, so that a caller can attach data to it. An empty
  // key leaves the entry without a shortcut; other shortcuts work wherever the focus is inside
  // this window.
  auto Item = [this](QMenu* Menu, const QString& Caption, const char* Name, const QKeySequence& Key,
                     auto Handler) {
    QAction* A = Menu->addAction(Caption);
    A->setObjectName(QLatin1String(Name));
    if (!Key.isEmpty()) {
      A->setShortcut(Key);
      A->setShortcutContext(Qt::WindowShortcut);
    }
    connect(A, &QAction::triggered, this, Handler);
    return A;
  };
  QMenu* File = menuBar()->addMenu(QStringLiteral("File"));
  NewScript1 =
      Item(File, QStringLiteral("New script"), "NewScript1", {}, [this] { NewScript1Click(); });
  SaveAndRun1 = Item(File, QStringLiteral("Save and run"), "SaveAndRun1", QKeySequence(Qt::Key_F9),
                     [this] { SaveAndRun1Click(); });
  SaveAs1 = Item(File, QStringLiteral("Save as ..."), "SaveAs1", {}, [this] { SaveAs1Click(); });
  Save1 = Item(File, QStringLiteral("Save"), "Save1", QKeySequence(Qt::CTRL | Qt::Key_S),
               [this] { Save1Click(); });
  Backup1 = Item(File, QStringLiteral("Backup"), "Backup1", {}, [this] { Backup1Click(); });

  QMenu* Options = menuBar()->addMenu(QStringLiteral("Options"));
  Item(Options, QStringLiteral("Undo"), "Undo1", QKeySequence(Qt::CTRL | Qt::Key_Z),
       [this] { SynEdit1->undo(); });
  Item(Options, QStringLiteral("Redo"), "Redo1",
       QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Z),
       [this] { SynEdit1->redo(); });
  Options->addSeparator();
  struct TEditItem {
    const char* Caption;
    const char* Name;
    QKeyCombination Key;
  };
  const TEditItem EditItems[] = {
      {"Cut", "Cut1", Qt::CTRL | Qt::Key_X},
      {"Copy", "Copy1", Qt::CTRL | Qt::Key_C},
      {"Paste", "Paste1", Qt::CTRL | Qt::Key_V},
      {"Delete", "Delete1", Qt::CTRL | Qt::Key_Delete},
      {"Select All", "SelectAll1", Qt::CTRL | Qt::Key_A},
  };
  // The index doubles as the command number EditCommandClick switches on, so the table and that
  // switch must keep the same order: entry 3, "Delete", has to meet case 3, which removes the
  // selection.
  for (int32_t Tag = 0; Tag < 5; ++Tag) {
    QAction* A = Item(Options, QLatin1String(EditItems[Tag].Caption), EditItems[Tag].Name,
                      QKeySequence(EditItems[Tag].Key), [this, Tag] { EditCommandClick(Tag); });
    A->setData(Tag);
  }
  Options->addSeparator();
  Item(Options, QStringLiteral("Find"), "Find1", QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
    Find1Click(0);
  })->setData(0);
  Item(Options, QStringLiteral("Replace"), "Replace1", QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
    Find1Click(1);
  })->setData(1);
  Options->addSeparator();
  StayOnTop1 = Options->addAction(QStringLiteral("Stay on top"));
  StayOnTop1->setObjectName(QStringLiteral("StayOnTop1"));
  StayOnTop1->setCheckable(true);
  // The toggled signal also fires when code changes the check mark, not just on a click;
  // SetStayOnTop counts on this when it is called from outside the menu.
  connect(StayOnTop1, &QAction::toggled, this, [this](bool On) { SetStayOnTop(On); });
  QMenu* Position = Options->addMenu(QStringLiteral("Script output position"));
  Position->setObjectName(QStringLiteral("Scriptoutputposition1"));
  auto* PositionGroup = new QActionGroup(this);
  // The position's number is both the action's data and the argument of OutputPositionClick, which
  // accepts 1 to 3. The triggered signal comes from the user alone, so the setChecked call in
  // OutputPositionClick does not call it again. The group keeps one position checked at a time.
  auto PositionItem = [&](const QString& Caption, const char* Name, TScriptOutputPosition P) {
    QAction* A = Position->addAction(Caption);
    A->setObjectName(QLatin1String(Name));
    A->setCheckable(true);
    A->setData(static_cast<int32_t>(P));
    PositionGroup->addAction(A);
    connect(A, &QAction::triggered, this,
            [this, P] { OutputPositionClick(static_cast<int32_t>(P)); });
    return A;
  };
  Right1 = PositionItem(QStringLiteral("Right"), "Right1", TScriptOutputPosition::Right);
  Bottom1 = PositionItem(QStringLiteral("Bottom"), "Bottom1", TScriptOutputPosition::Bottom);
  SingleTab1 =
      PositionItem(QStringLiteral("Single tab"), "Singletab1", TScriptOutputPosition::SingleTab);
  // Matches the constructor, which puts Memo1 into the right pane.
  Right1->setChecked(true);
  // Code proposals stay off: their switches are hidden and unchecked.
  const std::pair<const char*, int32_t> Proposals[] = {
      {"Enable hint proposal (unstable)", 3},
      {"Enable param proposal (unstable)", 2},
      {"Enable code completion (unstable)", 1},
  };
  // The caption and number go into an action that has no handler and is not shown.
  for (const auto& [Caption, Tag] : Proposals) {
    QAction* A = Options->addAction(QLatin1String(Caption));
    A->setCheckable(true);
    A->setData(Tag);
    A->setVisible(false);
  }

  QAction* Divider = menuBar()->addAction(QStringLiteral("|"));
  Divider->setEnabled(false);
  // The same command once more, directly in the menu bar; both entries lead to one handler and
  // differ only in the F9 shortcut.
  SaveAndRun2 = menuBar()->addAction(QStringLiteral("Save and run"));
  SaveAndRun2->setObjectName(QStringLiteral("SaveAndRun2"));
  connect(SaveAndRun2, &QAction::triggered, this, [this] { SaveAndRun1Click(); });
}

// --- The bridge's side ---

void TPrimForm::SetLastRun(const std::string& File, const std::string& Text) {
  // This only remembers the script; the editor changes when the user answers "yes". The text is
  // kept with the name, so "yes" does not read the file again. The file's folder also serves as a
  // starting folder in UnnamedScriptFolder.
  LastRunFile = File;
  LastRunText = Text;
}

// An empty Text withdraws the question, which is how OfferScriptFile keeps it away for a script
// that is already open.
void TPrimForm::ShowLoadQuestion(const std::string& Text) {
  if (Text.empty()) {
    Panel1->hide();
    return;
  }
  Label1->setText(FromModel(Text));
  Panel1->show();
}

void TPrimForm::SetMessages(const std::string& Text) {
  ListBox1->clear();
  // CR LF stands first in the pattern so that it counts as one break. "a\r\nb\r\n" splits into
  // "a", "b" and an empty rest, which is dropped; blank lines in between stay. An empty text
  // leaves an empty list.
  QStringList Lines = FromModel(Text).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  if (!Lines.isEmpty() && Lines.back().isEmpty()) Lines.removeLast();
  ListBox1->addItems(Lines);
}

// The text is kept as it came, because the memo shows a converted form; OutputText returns the
// kept one rather than reading the memo back.
void TPrimForm::SetOutputText(const std::string& Text) {
  FOutputText = Text;
  Memo1->setPlainText(FromModel(ShownScriptText(Text)));
}

std::string TPrimForm::OutputText() const {
  return FOutputText;
}

// --- Files ---

void TPrimForm::SetFileName(const std::string& FullName) {
  // From here on the save commands write to this file without asking, so the name is set only
  // after a file has been read or written.
  FFileName = FullName;
  setWindowTitle(FromModel(FullName));
}

// Replaces the editor's text without asking, so a caller that wants to keep unsaved text settles
// that first, as QuestionButtonClick does. Loading marks the editor as modified, hence the flag is
// cleared after setText.
void TPrimForm::TakeOverScript(const std::string& FullName, const std::string& Text) {
  SetFileName(FullName);
  SynEdit1->setText(FromModel(Text));
  SynEdit1->setModified(false);
}

// With no file, text typed and then erased again does not count, although the editor is marked
// modified; a named file whose text was erased does count.
bool TPrimForm::HoldsUnsavedText() const {
  // Typed text without a file, or a file's text changed since it was read or written.
  return SynEdit1->isModified() && !(FFileName.empty() && EditorText().empty());
}

// The text is read into a local first, so a file that cannot be read leaves the editor and its
// file name as they were.
bool TPrimForm::OpenScriptFile(const std::string& FullName) {
  std::string Text;
  if (!ReadScriptText(FullName, Text)) return false;
  TakeOverScript(FullName, Text);
  return true;
}

// The script becomes the last run one even when it is already open; only the question is left out
// then. The names are compared as plain strings, so another spelling of the same path brings up
// the question.
bool TPrimForm::OfferScriptFile(const std::string& FullName) {
  std::string Text;
  if (!ReadScriptText(FullName, Text)) return false;
  SetLastRun(FullName, Text);
  ShowLoadQuestion(FFileName != FullName ? "Load script '" + FullName + "' ?" : std::string());
  return true;
}

std::string TPrimForm::EditorText() const {
  return ToModel(SynEdit1->text());
}

// Turns a failed write into an error dialog and false. The modified flag and the file name are
// left to the callers, because a backup writes the same text but must change neither.
bool TPrimForm::WriteScript(const std::string& FullName) {
  try {
    SaveTextToFile(EditorText(), FullName);
    return true;
  } catch (const std::exception& E) {
    FDialogs->ShowError(this, FromModel(ExceptionText(E)));
    return false;
  }
}

// Asks until the name has a script extension or the user cancels, which returns an empty string.
// After a refused name the dialog opens again with that name, so the user corrects it rather than
// starting over.
std::string TPrimForm::AskScriptFileName(const std::string& Folder, const std::string& Proposed) {
  QString Name = FromModel(Folder + Proposed);
  for (;;) {
    QString Selected;
    const QString Chosen = FDialogs->AskSaveFileName(
        this, Name, QStringLiteral("Pascal files (*.pas);;All files (*)"), Selected);
    if (Chosen.isEmpty()) return {};
    const std::string Result = ToModel(Chosen);
    if (HasScriptExtension(Result)) return Result;
    FDialogs->ShowMessage(this, QStringLiteral("Extension of your script must be *.pas ."));
    Name = Chosen;
  }
}

// ScriptsFolder wins over the folder of the last run script; with neither, the result is empty and
// the dialog gets a bare file name.
std::string TPrimForm::UnnamedScriptFolder() const {
  if (!ScriptsFolder.empty()) return ScriptsFolder;
  return LastRunFile.empty() ? std::string() : FolderOf(LastRunFile);
}

// Gives a script without a file its name and first save. FFileName is set only after the write
// succeeded, so a cancelled dialog or a failed write leaves the script unnamed and returns false.
// The receivers are told because a new file now exists.
bool TPrimForm::SaveUnnamedScript() {
  const std::string Folder = UnnamedScriptFolder();
  const std::string Chosen = AskScriptFileName(Folder, NewScriptFileName(Folder));
  if (Chosen.empty() || !WriteScript(Chosen)) return false;
  SynEdit1->setModified(false);
  StatusPanel1->setText(QStringLiteral("File saved as '%1'.").arg(FromModel(Chosen)));
  SetFileName(Chosen);
  emit ScriptListChanged();
  return true;
}

// Returns true only when the text is on disk. NewScript1Click and QuestionButtonClick rely on that
// before they replace the text.
bool TPrimForm::SaveCurrentScript() {
  if (FFileName.empty()) return SaveUnnamedScript();
  if (!WriteScript(FFileName)) return false;
  SynEdit1->setModified(false);
  StatusPanel1->setText(QStringLiteral("File saved as '%1'.").arg(FromModel(FFileName)));
  return true;
}

void TPrimForm::SaveAndRun1Click() {
  // A typed script without a file gets one first, as "Save" gives it.
  if (FFileName.empty()) {
    if (!SaveUnnamedScript()) return;
  } else if (!WriteScript(FFileName)) {
    return;
  }
  SynEdit1->setModified(false);
  // SaveUnnamedScript has filled FFileName by now, so the signal carries a real name on both
  // paths. It is sent after the write, so the receiver finds the current text in the file.
  emit SaveAndRunRequested(FromModel(FFileName));
}

void TPrimForm::Save1Click() {
  SaveCurrentScript();
}

void TPrimForm::Backup1Click() {
  // Without a file there is nothing to copy: the text is saved under a name instead.
  if (FFileName.empty()) {
    SaveUnnamedScript();
    return;
  }
  // The backup takes the editor's present text, not the file on disk. FFileName and the modified
  // flag stay, so further saves go to the original and unsaved changes still count as unsaved.
  const std::string Name = ScriptBackupFileName(FFileName);
  if (!WriteScript(Name)) return;
  StatusPanel1->setText(QStringLiteral("File backuped as '%1'.").arg(FromModel(Name)));
}

void TPrimForm::SaveAs1Click() {
  if (FFileName.empty()) {
    // SaveUnnamedScript already reports the new file through ScriptListChanged, so only the run
    // request is left to send.
    if (SaveUnnamedScript()) emit SaveAndRunRequested(FromModel(FFileName));
    return;
  }
  // The current name is proposed with the script extension: "scripts/a.txt" becomes
  // "scripts/a.pas".
  const std::string Chosen = AskScriptFileName(
      FolderOf(FFileName), std::filesystem::path(FFileName).stem().string() + ".pas");
  if (Chosen.empty() || !WriteScript(Chosen)) return;
  SynEdit1->setModified(false);
  StatusPanel1->setText(QStringLiteral("File saved as '%1'.").arg(FromModel(Chosen)));
  // The name changes before the signals go out, so the run request below names the new file, not
  // the old one.
  SetFileName(Chosen);
  emit ScriptListChanged();
  emit SaveAndRunRequested(FromModel(FFileName));
}

// Goes through three steps that can each end the command: offer to save the present text, ask for
// a name, write the template there. The editor's text is replaced only after all three. A named
// script brings up the save question even when unchanged; an empty one without a file does not.
void TPrimForm::NewScript1Click() {
  // A save that is cancelled or fails keeps the text in the editor and makes no new script.
  if (FFileName.empty()) {
    // Typed text without a file is kept only by a save under a name.
    if (!EditorText().empty() &&
        FDialogs->ConfirmYesNo(this, QStringLiteral("Save current file?")) && !SaveUnnamedScript())
      return;
  } else if (FDialogs->ConfirmYesNo(this, QStringLiteral("Save current file?")) &&
             !SaveCurrentScript()) {
    return;
  }
  // Worked out only now, because the save above may just have given the script a name, and the new
  // script is then proposed next to it.
  const std::string Folder = FFileName.empty() ? UnnamedScriptFolder() : FolderOf(FFileName);
  const std::string Chosen = AskScriptFileName(Folder, NewScriptFileName(Folder));
  if (Chosen.empty()) return;
  // The template is written before it replaces the text, so a failed write loses nothing.
  try {
    SaveTextToFile(kNewScriptTemplate, Chosen);
  } catch (const std::exception& E) {
    FDialogs->ShowError(this, FromModel(ExceptionText(E)));
    return;
  }
  SynEdit1->setText(FromModel(std::string(kNewScriptTemplate)));
  SynEdit1->setModified(false);
  StatusPanel1->setText(QStringLiteral("File saved as '") + FromModel(Chosen) +
                        QStringLiteral("'."));
  SetFileName(Chosen);
  emit ScriptListChanged();
  emit SaveAndRunRequested(FromModel(FFileName));
}

void TPrimForm::QuestionButtonClick(int32_t Tag) {
  // "yes" replaces the editor's text: text no file keeps is saved first when the user wants;
  // a save cancelled or failed keeps the text and the question.
  if (Tag == 1) {
    // The conditions run left to right: the user is asked only when there is unsaved text, and the
    // save runs only after a "yes". Declining goes on to load the last run script over the text.
    if (HoldsUnsavedText() && FDialogs->ConfirmYesNo(this, QStringLiteral("Save current file?")) &&
        !SaveCurrentScript())
      return;
    TakeOverScript(LastRunFile, LastRunText);
  }
  // "no" comes straight here; the last run script stays remembered.
  Panel1->hide();
}

// --- Editing, finding and replacing ---

void TPrimForm::EditCommandClick(int32_t Tag) {
  switch (Tag) {
    case 0:
      SynEdit1->cut();
      break;
    case 1:
      SynEdit1->copy();
      break;
    case 2:
      SynEdit1->paste();
      break;
    case 3:
      // Only a selection is removed; without one the text stays as it is.
      SynEdit1->removeSelectedText();
      break;
    case 4:
      SynEdit1->selectAll();
      break;
    default:
      break;
  }
}

void TPrimForm::ShowCurrentScriptTab() {
  if (PageControl1->currentIndex() != 0) PageControl1->setCurrentIndex(0);
}

void TPrimForm::HideSearchBars() {
  FindBar->hide();
  ReplaceBar->hide();
}

// Tag 0 opens the find bar and other tags the replace bar. Each hides its counterpart, so the two
// do not show together, and the focus goes to the search field for typing at once.
void TPrimForm::Find1Click(int32_t Tag) {
  ShowCurrentScriptTab();
  if (Tag == 0) {
    ReplaceBar->hide();
    FindBar->show();
    FindEdit->setFocus();
  } else {
    FindBar->hide();
    ReplaceBar->show();
    ReplaceFindEdit->setFocus();
  }
}

// Copies lines, caret and selection into a plain structure that FindTextInEditor can work on
// without the widget.
TScriptEditorText TPrimForm::EditorState() const {
  TScriptEditorText State;
  const int Count = SynEdit1->lines();
  State.Lines.reserve(Count);
  for (int L = 0; L < Count; ++L) {
    // The editor returns the line with its line end, so "ab" arrives as "ab\r\n" and is cut back
    // to "ab"; otherwise line ends would count as text in a match.
    QString Line = SynEdit1->text(L);
    while (Line.endsWith(QLatin1Char('\n')) || Line.endsWith(QLatin1Char('\r'))) Line.chop(1);
    State.Lines << Line;
  }
  int LineFrom = -1, IndexFrom = -1, LineTo = -1, IndexTo = -1;
  SynEdit1->getSelection(&LineFrom, &IndexFrom, &LineTo, &IndexTo);
  // With a selection its start stands for the caret, and the length tells the search how much is
  // already selected. Without one the line numbers stay negative and the real caret is used.
  if (LineFrom >= 0 && SynEdit1->hasSelectedText()) {
    State.CaretLine = LineFrom;
    State.CaretColumn = IndexFrom;
    State.SelLength = static_cast<int32_t>(SynEdit1->selectedText().size());
  } else {
    int Line = 0, Index = 0;
    SynEdit1->getCursorPosition(&Line, &Index);
    State.CaretLine = Line;
    State.CaretColumn = Index;
  }
  return State;
}

// FindTextInEditor writes the match back into State, and its position and length become the new
// selection. Without a match the editor's selection is left alone and the result is false.
bool TPrimForm::FindAndSelect(const QString& Text, bool IgnoreCase, bool Forward) {
  TScriptEditorText State = EditorState();
  if (!FindTextInEditor(Text, State, IgnoreCase, Forward)) return false;
  SynEdit1->setSelection(State.CaretLine, State.CaretColumn, State.CaretLine,
                         State.CaretColumn + State.SelLength);
  return true;
}

void TPrimForm::FindNextClick(bool Forward) {
  const QString Text = FindEdit->text();
  if (Text.isEmpty()) return;
  // The result is not used: without a match the selection simply stays where it was.
  FindAndSelect(Text, FindIgnoreCase->isChecked(), Forward);
  ShowCurrentScriptTab();
}

// One click either selects the next match or replaces the one selected, never both, so the user
// sees a match before it changes. The first click on "one" selects it, the second replaces it, and
// the third looks for the next.
void TPrimForm::ReplaceNextClick(bool Forward) {
  const QString Text = ReplaceFindEdit->text();
  if (Text.isEmpty()) return;
  const bool IgnoreCase = ReplaceIgnoreCase->isChecked();
  // The whole selection must equal the search text: with "one" searched, a selected "ones" starts
  // a new search instead of being replaced.
  if (QString::compare(SynEdit1->selectedText(), Text,
                       IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0) {
    FindAndSelect(Text, IgnoreCase, Forward);
  } else {
    const QString With = ReplaceToEdit->text();
    SynEdit1->replaceSelectedText(With);
    if (!Forward) {
      // The next backward search starts before the replacement.
      int Line = 0, Index = 0;
      SynEdit1->getCursorPosition(&Line, &Index);
      // The caret stands behind the inserted text: at column 12 after a replacement of 3
      // characters it goes back to 9. Left at 12, a backward search could find the text just
      // inserted when it contains the search text.
      SynEdit1->setCursorPosition(Line, std::max(0, Index - static_cast<int>(With.size())));
    }
  }
  ShowCurrentScriptTab();
}

void TPrimForm::ListBox1DblClick() {
  const QListWidgetItem* Item = ListBox1->currentItem();
  int32_t Line = 0, Column = 0;
  // Messages without a position in them do nothing.
  if (Item == nullptr || !ScriptMessagePosition(Item->text(), Line, Column)) return;
  // The compiler counts from 1, the editor from 0.
  const int Target = std::max(0, Line - 1);
  const int First = SynEdit1->firstVisibleLine();
  const int Visible =
      static_cast<int>(SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  if (Target < First || Target > First + Visible)
    SynEdit1->setFirstVisibleLine(std::max(0, Target - 4));
  // The column also goes from 1-based to 0-based; a column of 0 stays at the line's start.
  SynEdit1->setCursorPosition(Target, std::max(0, Column - 1));
  SynEdit1->setFocus();
}

void TPrimForm::ShowCaretPosition() {
  int Line = 0, Index = 0;
  SynEdit1->getCursorPosition(&Line, &Index);
  StatusPanel0->setText(QString::number(Line + 1) + QStringLiteral(": ") +
                        QString::number(Index + 1));
}

// --- Window ---

bool TPrimForm::StayOnTop() const {
  return StayOnTop1->isChecked();
}

// Serves both the menu and outside callers. Setting the check mark fires toggled, which calls this
// method again; that inner call sets the window flag, and the outer one then finds it already
// right and returns.
void TPrimForm::SetStayOnTop(bool Value) {
  if (StayOnTop1->isChecked() != Value) StayOnTop1->setChecked(Value);
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == Value) return;
  const bool Shown = isVisible();
  // Qt hides a window when its flags change, so one that was visible has to be shown again.
  setWindowFlag(Qt::WindowStaysOnTopHint, Value);
  if (Shown) show();
}

int32_t TPrimForm::ScriptOutputPosition() const {
  // Until the first show's timer moved the output, the stored position still holds.
  const bool Pending = FEditorFirstShow || Timer1->isActive();
  return static_cast<int32_t>(Pending ? FStoredPosition : FPosition);
}

// Only stores the position; the first show's timer applies it. Numbers outside 1 to 3, such as 0
// or 7, fall back to Right.
void TPrimForm::SetStoredOutputPosition(int32_t Position) {
  FStoredPosition = Position >= 1 && Position <= 3 ? static_cast<TScriptOutputPosition>(Position)
                                                   : TScriptOutputPosition::Right;
}

void TPrimForm::RestoreDesignedLayout() {
  Timer1->stop();
  OutputPositionClick(static_cast<int32_t>(TScriptOutputPosition::Right));
}

void TPrimForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Made opaque on every show, because hiding the window while F2 is held could leave it nearly
  // transparent.
  setWindowOpacity(1.0);
  if (!FEditorFirstShow) return;
  FEditorFirstShow = false;
  // The panes still stand as the constructor laid them out, with the output at the right; the
  // stored position is reached from there once the timer fires.
  FPosition = TScriptOutputPosition::Right;
  Timer1->start();
}

void TPrimForm::Timer1Timer() {
  Timer1->stop();
  // Right is what the window already shows, so there is nothing to move.
  if (FStoredPosition != TScriptOutputPosition::Right) {
    OutputPositionClick(static_cast<int32_t>(FStoredPosition));
  }
}

// Negative amounts shrink the window; the floor of 1 keeps the size valid.
void TPrimForm::GrowWindow(int32_t Width, int32_t Height) {
  resize(std::max(1, width() + Width), std::max(1, height() + Height));
}

// Moves the single Memo1 between three homes. The window shrinks by the pane that goes and grows
// by the pane that comes, so the editor keeps about the same size. Numbers outside 1 to 3 are
// ignored.
void TPrimForm::OutputPositionClick(int32_t Tag) {
  if (Tag < 1 || Tag > 3) return;
  // A position chosen before the first show's timer ran replaces the stored one.
  Timer1->stop();
  const auto New = static_cast<TScriptOutputPosition>(Tag);
  QAction* Item = New == TScriptOutputPosition::Right    ? Right1
                  : New == TScriptOutputPosition::Bottom ? Bottom1
                                                         : SingleTab1;
  // Checked before the early return, so the menu agrees with the position even when nothing has to
  // move.
  Item->setChecked(true);
  if (New == FPosition) return;
  const TScriptOutputPosition Old = FPosition;
  FPosition = New;
  // What each pane adds to the window, remembered while it is hidden.
  if (Panel2->isVisibleTo(this) && Panel2->width() >= Panel2->minimumWidth()) {
    // isVisibleTo asks about the pane within the form, so this also works while the form itself is
    // hidden. A pane below its minimum has no usable size, and the remembered one is kept.
    FRightWidth = Panel2->width();
  }
  if (Panel3->isVisibleTo(this) && Panel3->height() >= Panel3->minimumHeight()) {
    FBottomHeight = Panel3->height();
  }
  // A splitter's handle comes and goes with its pane and counts too: a pane of 161 with a handle
  // of 5 changes the window by 166.
  const int32_t RightExtent = FRightWidth + Splitter1->handleWidth();
  const int32_t BottomExtent = FBottomHeight + Splitter2->handleWidth();
  // Both are read before anything is hidden or resized, since those steps change them; they are
  // what the editor and the message list get back below.
  const int32_t EditorWidth = Splitter2->width();
  const QList<int> Column = Splitter2->sizes();

  switch (Old) {
    case TScriptOutputPosition::SingleTab:
      PageControl1->setTabVisible(1, false);
      break;
    case TScriptOutputPosition::Right:
      Panel2->hide();
      GrowWindow(-RightExtent, 0);
      break;
    case TScriptOutputPosition::Bottom:
      Panel3->hide();
      GrowWindow(0, -BottomExtent);
      break;
  }
  switch (New) {
    case TScriptOutputPosition::SingleTab:
      // Adding the memo to another layout also gives it a new parent, so it leaves its former
      // pane.
      TabSheet2->layout()->addWidget(Memo1);
      PageControl1->setTabVisible(1, true);
      break;
    case TScriptOutputPosition::Right:
      Panel2->layout()->addWidget(Memo1);
      GrowWindow(RightExtent, 0);
      Panel2->show();
      // Set after the window has grown, so the extra width goes to the output pane and not to the
      // editor.
      Splitter1->setSizes({EditorWidth, FRightWidth});
      break;
    case TScriptOutputPosition::Bottom: {
      Panel3->layout()->addWidget(Memo1);
      GrowWindow(0, BottomExtent);
      Panel3->show();
      const int Editor = Column.value(0);
      // The output takes the new height, while the editor and the message list keep the heights
      // read before the change.
      Splitter2->setSizes({Editor, FBottomHeight, Column.value(2)});
      break;
    }
  }
  // Qt hides a widget when its parent changes, so the memo is shown explicitly in its new place.
  Memo1->show();
}

// Handles F2 and Escape ahead of the watched widgets and passes everything else on. Returning true
// ends the event here; false lets the widget have it as well.
bool TPrimForm::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  if ((Type != QEvent::KeyPress && Type != QEvent::KeyRelease) || !Watched->isWidgetType()) {
    return QMainWindow::eventFilter(Watched, Event);
  }
  // A key goes to the focus widget first and then, unless taken, to its parents.
  if (Watched != this && Watched != QApplication::focusWidget())
    return QMainWindow::eventFilter(Watched, Event);
  const auto* Key = static_cast<QKeyEvent*>(Event);
  // The press fades the window to 5/255, about 2 percent, and the release makes it solid again.
  // Auto-repeat events are skipped, since a held key would otherwise keep switching the opacity.
  if (Key->key() == Qt::Key_F2) {
    // Held down, the window lets the views behind it show through.
    if (!Key->isAutoRepeat()) setWindowOpacity(Type == QEvent::KeyPress ? 5.0 / 255.0 : 1.0);
    return false;
  }
  // Escape is taken only while a bar is open, and then the editor does not receive it; with both
  // bars closed it goes its usual way.
  if (Type == QEvent::KeyPress && Key->key() == Qt::Key_Escape &&
      (FindBar->isVisible() || ReplaceBar->isVisible())) {
    HideSearchBars();
    SynEdit1->setFocus();
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}
