/*
 * Builds a window with the edit frames in a form above a read-only log, and appends a line to the
 * log when a frame signals a change. The handlers read the frame's current state at the moment of
 * the signal. They keep raw pointers to the frames and the log, which holds because these are
 * children of the window and are destroyed with it; Log is also the context object of the
 * connections, so they end when it goes.
 */
#include "common/ui/frames_demo.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "common/rotation_frame_logic.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/transform_entry_panel.h"
#include "common/ui/vector_edit_frame.h"
#include "common/vector_text_forms.h"

namespace {

// The rotation frame's live preview finds the demo window by this name.
const char* const FramesDemoName = "FramesDemo";

QString Text(const std::string& S) {
  return QString::fromStdString(S);
}

}  // namespace

void ShowFramesDemo(QWidget* parent) {
  auto* Window = new QWidget(parent, Qt::Window);
  // With a null parent nothing else owns the window, so closing it has to delete it.
  Window->setAttribute(Qt::WA_DeleteOnClose);
  Window->setObjectName(FramesDemoName);
  Window->setWindowTitle("Edit frames demo");
  auto* Log = new QPlainTextEdit(Window);
  Log->setReadOnly(true);
  const auto Write = [Log](const QString& Line) { Log->appendPlainText(Line); };

  auto* Float = new TFFloatEdit(Window);
  Float->setObjectName("FloatEditDemo");
  Float->SetMinValue(-10);
  Float->SetMaxValue(10);
  QObject::connect(Float, &TFFloatEdit::OnChange, Log, [Float, Write] {
    Write("Float: " + Float->EditF1->text() + " -> " + QString::number(Float->GetValue()));
  });

  auto* Vector = new TAFVEdit(Window);
  Vector->SetEditEnabled(true);
  QObject::connect(Vector, &TAFVEdit::OnChange, Log, [Vector, Write](int Axis) {
    Write(QString("Vector (axis %1): ").arg(Axis) + Text(FormatVector(Vector->GetVector())));
  });

  auto* Panel = new TAllEditPanel1(Window);
  Panel->SetEditEnabled(true);
  Panel->Label5->show();
  Panel->Edits[3]->show();
  QObject::connect(Panel, &TAllEditPanel1::OnPendingMove, Log, [Panel, Write] {
    // A negative axis means that no entry is pending, so PendingMove is not read.
    if (Panel->PendingAxis() < 0) {
      Write("Panel: nothing to apply");
      return;
    }
    Write(QString("Panel: axis %1, ").arg(Panel->PendingAxis()) +
          Text(FormatVector(Panel->PendingMove())));
  });

  auto* Rotation = new TRotateFrame1(Window);
  Rotation->SetEditEnabled(true);
  Rotation->HostFormName = FramesDemoName;
  QObject::connect(Rotation, &TRotateFrame1::OnChange, Log, [Rotation, Write](int Axis) {
    const TAffineVector& A = Rotation->Angles;
    // Angles holds radians: pi/2 is passed to the formatter as 90.
    Write(QString("Rotation (bar %1): ").arg(Axis) +
          Text(FormatXYZ(A[0] * DegPerRad, A[1] * DegPerRad, A[2] * DegPerRad)));
  });

  auto* Colour = new TRColorEditor(Window);
  Colour->setMinimumSize(289, 95);
  QObject::connect(Colour, &TRColorEditor::OnChange, Log, [Colour, Write] {
    Write("Colour: " + Text(FormatVector4(Colour->GetColorVector())));
  });

  auto* Form = new QFormLayout;
  const auto Fixed = [](QWidget* W) {
    // Takes the size the frame has before the form lays it out as its minimum, so that the layout
    // cannot squeeze it below that. Colour does not pass through here, as its minimum is set by
    // hand above.
    W->setMinimumSize(W->size());
    return W;
  };
  Form->addRow("Float edit (-10..10)", Fixed(Float));
  Form->addRow("Vector edit", Fixed(Vector));
  Form->addRow("Transform entry", Fixed(Panel));
  Form->addRow("Rotation", Fixed(Rotation));
  Form->addRow("Colour", Colour);
  // The frame's own way to the dialog is its preview panel, which its owners show; the demo
  // keeps the panel hidden and offers a button instead.
  auto* Pick = new QPushButton("Pick a colour...", Window);
  QObject::connect(Pick, &QPushButton::clicked, Colour, &TRColorEditor::PAPreviewDblClick);
  Form->addRow("", Pick);
  auto* Layout = new QVBoxLayout(Window);
  Layout->addLayout(Form);
  Layout->addWidget(Log);
  Window->resize(560, 640);
  Window->show();
}
