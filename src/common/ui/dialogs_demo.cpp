/*
 * Builds a window with a grid of buttons, each of which opens one dialog with sample arguments and
 * adds a line with the outcome to a log. The sample values are mostly function-local statics, so
 * what a dialog leaves in them is the starting point of the next click, even after the window was
 * closed and opened again. The last button also drives a label in the window while its dialog is
 * open. The window is shown without blocking, so the button handlers run after the function has
 * returned.
 */
#include "common/ui/dialogs_demo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "common/bitmap_helpers.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "common/ui/live_preview_dialog.h"
#include "common/vector_text_forms.h"

namespace {

// Host of the live preview: the demo window itself, found by this name.
const char* const DialogsDemoName = "DialogsDemo";

QString Yes(bool Ok) {
  return Ok ? "OK" : "Cancel";
}
// Takes the widest floating type, so float and long double samples both pass through without
// losing digits.
QString Num(long double V) {
  return QString::fromStdString(FormatShownNumber(V));
}

}  // namespace

void ShowDialogsDemo(QWidget* parent) {
  // A window of its own (not a child), so that the live preview finds it among the top-level
  // windows by name.
  auto* Window = new QWidget(parent, Qt::Window);
  // Closing the window frees it together with its buttons, log and label, so no pointer to them
  // may be kept beyond that. The static sample values are not affected.
  Window->setAttribute(Qt::WA_DeleteOnClose);
  Window->setObjectName(DialogsDemoName);
  Window->setWindowTitle("Dialogs demo");
  auto* Log = new QPlainTextEdit(Window);
  Log->setReadOnly(true);
  auto* Preview = new QLabel("Live preview: -", Window);
  auto* Grid = new QGridLayout;
  int32_t Count = 0;
  // Captures by reference, which is sound only because Add is called while ShowDialogsDemo is
  // still running. Anything needed at click time has to be copied into the inner handler.
  const auto Add = [&](const QString& Caption, std::function<QString()> Run) {
    auto* B = new QPushButton(Caption, Window);
    // Log is the context object, so the connection ends when the log is destroyed. Caption and Run
    // are held by value because the originals are gone by the time of a click. The line is
    // appended only once Run returns, that is, after the dialog has closed.
    QObject::connect(B, &QPushButton::clicked, Log,
                     [Log, Caption, Run] { Log->appendPlainText(Caption + ": " + Run()); });
    // Fills rows of four from the left: the sixth button has Count 5 and lands in row 5 / 4 = 1,
    // column 5 % 4 = 1. The order of the Add calls is therefore the order on screen.
    Grid->addWidget(B, Count / 4, Count % 4);
    ++Count;
  };

  // The pattern for the entries below: the dialog call is a statement of its own, so it has
  // finished before the value is read for the log. A static needs no capture, and the value is
  // logged after Cancel too, which shows whether a cancelled dialog left it alone.
  Add("Integer", [] {
    static int32_t V = 5;
    const bool Ok = InputQueryInteger("Integer", "Value (1..1000000)", V, 1, 1000000, 1, true);
    return Yes(Ok) + " " + QString::number(V);
  });
  Add("Hot key", [] {
    static QKeySequence K("Ctrl+K");
    const bool Ok = InputQueryHotKey("Hot key", "Press a shortcut", K);
    return Yes(Ok) + " " + K.toString();
  });
  Add("Combo index", [] {
    static int32_t I = 1;
    const bool Ok = InputQueryComboIndex("Combo", "Choose", "First\nSecond\nThird", I);
    return Yes(Ok) + " " + QString::number(I);
  });
  // The starting text differs from the item Second only in case, so this entry shows how the
  // dialog treats such a near match.
  Add("Combo text", [] {
    static std::string T = "second";
    const bool Ok = InputQueryComboText("Combo", "Choose", "First\nSecond\nThird", T);
    return Yes(Ok) + " " + QString::fromStdString(T);
  });
  Add("Extended", [] {
    static long double V = 1.5L;
    const bool Ok = InputQueryExtended("Float", "Value (-100..100), wheel steps", V, -100, 100, 1);
    return Yes(Ok) + " " + Num(V);
  });
  // 0.25 has an exact binary form, so widening it to long double in Num brings in no stray digits.
  Add("Single", [] {
    static float V = 0.25f;
    const bool Ok = InputQuerySingle("Float", "Value (0..1)", V, 0, 1, 1);
    return Yes(Ok) + " " + Num(V);
  });
  Add("Integer and float", [] {
    static int32_t I = 3;
    static long double F = 2;
    const bool Ok = InputQueryIntegerAndExtended("Mixed", "Count", "Size", I, F, 0, 100, 0, 10, 1);
    return Yes(Ok) + " " + QString::number(I) + " " + Num(F);
  });
  Add("Two integers", [] {
    static int32_t A = 1, B = 2;
    const bool Ok = InputQueryTwoIntegers("Two", "First", "Second", A, B, 0, 99, 0, 99, 1, true);
    // Each arg call replaces the lowest-numbered marker left, so 1 and 2 give " 1 2". Chaining
    // works here because a formatted integer contains no percent sign that a later call could take
    // for a marker.
    return Yes(Ok) + QString(" %1 %2").arg(A).arg(B);
  });
  Add("Three integers", [] {
    static int32_t A = 1, B = 2, C = 3;
    const bool Ok =
        InputQueryThreeIntegers("Three", "Values", A, B, C, 0, 9, 0, 9, 0, 9, 1, 1, 1, false);
    return Yes(Ok) + QString(" %1 %2 %3").arg(A).arg(B).arg(C);
  });
  Add("Three floats", [] {
    static float A = 1, B = 2, C = 3;
    const bool Ok = InputQueryThreeSingles("Three", "Values with Copy/Paste", A, B, C, -10, 10, -10,
                                           10, -10, 10, 1, 1, 1);
    return Yes(Ok) + " " + QString::fromStdString(FormatXYZ(A, B, C));
  });
  // The log line reads V[0] to V[2] without a check, so the vector must still have at least three
  // elements after the dialog.
  Add("Vector", [] {
    static std::vector<float> V{0, 1, 0};
    const bool Ok = InputQueryVector("Vector", "Direction", V, -1, 1, -1, 1, -1, 1, 1, 1, 1);
    return Yes(Ok) + " " + QString::fromStdString(FormatXYZ(V[0], V[1], V[2]));
  });
  Add("Radio", [] {
    static int32_t I = 0;
    const bool Ok = InputQueryRadio("Radio", "Mode", "Points\nTriangles\nMeshes", I);
    return Yes(Ok) + " " + QString::number(I);
  });
  Add("Radio and float", [] {
    static int32_t I = 1;
    static float V = 0.5f;
    const bool Ok = InputQueryRadioAndSingle("Radio", "Axis", "Amount", "X\nY\nZ", I, V, 0, 1, 1);
    return Yes(Ok) + " " + QString::number(I) + " " + Num(V);
  });
  Add("Combo and check", [] {
    static int32_t I = 0;
    static bool C = true;
    const bool Ok = InputQueryComboAndCheck("Combo", "Layer", "One\nTwo", "Selected only", I, C);
    // The parentheses are needed: + binds tighter than ?:, so without them the joined text would
    // become the condition.
    return Yes(Ok) + " " + QString::number(I) + " " + (C ? "checked" : "unchecked");
  });
  Add("Combo and integer", [] {
    static int32_t I = 0, V = 10;
    const bool Ok = InputQueryComboAndInteger("Combo", "Kind", "One\nTwo", I, V, 0, 100, 5, true);
    return Yes(Ok) + QString(" %1 %2").arg(I).arg(V);
  });
  Add("Two combos", [] {
    static int32_t A = 0, B = 1;
    const bool Ok = InputQueryTwoCombos("Combos", "From", "To", "a\nb", "c\nd", A, B);
    return Yes(Ok) + QString(" %1 %2").arg(A).arg(B);
  });
  Add("Three combos", [] {
    static int32_t A = 0, B = 0, C = 0;
    const bool Ok =
        InputQueryThreeCombos("Combos", "One", "Two", "Three", "a\nb", "c\nd", "e\nf", A, B, C);
    return Yes(Ok) + QString(" %1 %2 %3").arg(A).arg(B).arg(C);
  });
  Add("Two combos, float", [] {
    static int32_t A = 0, B = 0;
    static float V = 1;
    const bool Ok = InputQueryTwoCombosAndSingle("Combos", "One", "Two", "Value", "a\nb", "c\nd", A,
                                                 B, V, 0, 10, 1);
    // The marker string ends in a space because the float is appended after it, not inserted
    // through a marker.
    return Yes(Ok) + QString(" %1 %2 ").arg(A).arg(B) + Num(V);
  });
  Add("Two combos, two ints", [] {
    static int32_t A = 0, B = 0, C = 1, D = 2;
    const bool Ok = InputQueryTwoCombosTwoIntegers("Combos", "One", "Two", "Three", "Four", "a\nb",
                                                   "c\nd", A, B, C, D, 0, 9, 0, 9, 1, 1, true);
    return Yes(Ok) + QString(" %1 %2 %3 %4").arg(A).arg(B).arg(C).arg(D);
  });
  Add("Combo and float", [] {
    static int32_t I = 0;
    static float V = 1;
    const bool Ok = InputQueryComboAndSingle("Combo", "Kind", "Value", "a\nb", I, V, -5, 5, 1);
    return Yes(Ok) + " " + QString::number(I) + " " + Num(V);
  });
  Add("Two floats", [] {
    static float A = 1, B = 2;
    const bool Ok = InputQueryTwoSingles("Two", "Values", A, B, 0, 10, 0, 10, 1, 1);
    return Yes(Ok) + " " + Num(A) + " " + Num(B);
  });
  Add("Integer and check", [] {
    static int32_t V = 4;
    static bool C = false;
    const bool Ok = InputQueryIntegerAndCheck("Int", "Segments", "Closed", V, C, 1, 64, 1, true);
    return Yes(Ok) + " " + QString::number(V) + " " + (C ? "checked" : "unchecked");
  });
  Add("Text and integer", [] {
    static int32_t V = 1;
    static std::string T = "Mesh";
    const bool Ok = InputQueryTextAndInteger("Text", "Name", "Number", V, T, 0, 99, 1, true);
    return Yes(Ok) + " " + QString::fromStdString(T) + " " + QString::number(V);
  });
  Add("Font text", [] {
    static std::string T = "Vexmo";
    // The font is made anew for each click at 16 points; only the text carries over.
    QFont F;
    F.setPointSize(16);
    const bool Ok = InputQueryFontText("Font", "Text", F, T);
    return Yes(Ok) + " " + QString::fromStdString(T);
  });
  // The starting text is not among the offered lines, which a box that also accepts typing has to
  // cope with.
  Add("Combo edit", [] {
    static std::string T = "free text";
    const bool Ok = InputQueryComboEdit("Edit", "Text", T, "one\ntwo", "Type or pick a line");
    return Yes(Ok) + " " + QString::fromStdString(T);
  });
  Add("Six combo edits", [] {
    static std::array<std::string, 6> T{"1", "2", "3", "4", "5", "6"};
    // The choices are constant and rebuilt on each click, whereas the six texts persist. Only the
    // first and last texts are logged, so unchanged samples give "1 6", and edits to the middle
    // four do not show.
    const std::array<std::string, 6> L{"a", "b", "c", "d", "e", "f"};
    const bool Ok = InputQuerySixComboEdits("Six", "Upper three", "Lower three", T, L, "Help");
    return Yes(Ok) + " " + QString::fromStdString(T[0] + " " + T[5]);
  });
  Add("List index", [] {
    static int32_t I = 0;
    const bool Ok = InputQueryListIndex("List", "Pick", "alpha\nbeta\ngamma", I, 6, false);
    return Yes(Ok) + " " + QString::number(I);
  });
  // The literal 1 is passed on every opening, while T carries over the text from the previous one.
  Add("List text", [] {
    static std::string T;
    const bool Ok = InputQueryListText("List", "Pick", "alpha\nbeta\ngamma", 1, T, 6, true);
    return Yes(Ok) + " " + QString::fromStdString(T);
  });
  Add("Two lists", [] {
    static int32_t A = 0, B = 0;
    const bool Ok = InputQueryTwoLists("Lists", "First", "Second", "a\nb\nc", "d\ne", A, B, 4);
    return Yes(Ok) + QString(" %1 %2").arg(A).arg(B);
  });
  Add("Edit string list", [] {
    // The entries start unsorted and in mixed case, so that sorting has a visible effect and shows
    // how capitals are ordered.
    static TStringList L{{"delta", {}}, {"Alpha", {}}, {"charlie", {}}, {"bravo", {}}};
    const bool Ok = EditStringListDialog("List", "Drag, right-click or sort", L, true);
    QString S;
    // Entries are logged in their current order, each followed by a space, so a drag or a sort can
    // be read from the line.
    for (const auto& E : L) S += QString::fromStdString(E.Text) + " ";
    return Yes(Ok) + " " + S;
  });
  Add("Edit memo", [] {
    static std::string T = "First line\nSecond line";
    const bool Ok = EditMemoDialog("Memo", "Text", T, 20, false, false);
    // Counts bytes, not characters: the starting text is 10 + 1 + 11 = 22 with its line break, and
    // a letter stored in two bytes adds two.
    return Yes(Ok) + " " + QString::number(T.size()) + " bytes";
  });
  Add("Show memo", [] {
    return Yes(ShowMemoDialog("Memo", "Read only", "Nothing to change here.\nEnter closes.", 20,
                              true, true));
  });
  Add("Image", [] {
    // The picture is built inside the handler, so the noise goes onto a plain fill each time and
    // does not pile up from click to click.
    QImage I(120, 80, QImage::Format_RGB888);
    I.fill(QColor(40, 120, 200));
    AddBitmapNoise(I, 60, false, true);
    return Yes(ShowImageDialog("Image", "Use this picture?", I, "Use"));
  });
  Add("Live X/Y/Z", [Preview] {
    static float X = 0, Y = 0, Z = 0;
    // The name passed here must equal the window's object name set above, which is why both use
    // the same constant. The label is captured by pointer, since the callback updates it before
    // this call returns.
    const bool Ok = InputQueryXYZLive(
        "Rotate", "Angles (previewed below while open)", X, Y, Z, DialogsDemoName,
        [Preview](QObject*) {
          // The callback ignores its argument and takes the text from the tooltip of the demo
          // window, not from X, Y and Z. A tooltip of "10 20 30" gives "Live preview: 10 20 30";
          // with an empty one the label keeps its last text.
          const QString Hint = Preview->window()->toolTip();
          if (!Hint.isEmpty()) Preview->setText("Live preview: " + Hint);
        },
        -360, 360, -360, 360, -360, 360, 1, 1, 1);
    // Reset after OK and Cancel alike, so the label does not go on showing a preview once the
    // dialog is gone.
    Preview->setText("Live preview: -");
    return Yes(Ok) + " " + QString::fromStdString(FormatXYZ(X, Y, Z));
  });

  // Constructed on Window, this becomes the window's layout. Grid had no parent until now;
  // addLayout takes it over, so it is freed along with the rest.
  auto* Box = new QVBoxLayout(Window);
  Box->addLayout(Grid);
  Box->addWidget(Preview);
  Box->addWidget(Log);
  Window->resize(720, 520);
  Window->show();
}
