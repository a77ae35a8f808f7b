// The main window's side of the triangle commands: the triangles tool bar's buttons, the
// dialogs and view queries the commands ask through the controller, and the triangles list's
// handlers (selection changes, owner drawing of the rows, the middle click).

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "common/core_routines.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/mesh_library_services.h"
#include "model/model_state.h"
#include "model/triangle_joining.h"

namespace {

QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

QColor Rgb(uint32_t C) {
  return QColor::fromRgb(C);
}

// Paints the triangles list's rows as the controller describes them.
class TTriangleRowDelegate : public QStyledItemDelegate {
 public:
  using TLook = std::function<TMsEdit::TTriangleRowLook(int32_t Row)>;
  TTriangleRowDelegate(TLook Look, QObject* Parent)
      : QStyledItemDelegate(Parent), Look_(std::move(Look)) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    const TMsEdit::TTriangleRowLook L = Look_ ? Look_(Index.row()) : TMsEdit::TTriangleRowLook{};
    if (!L.Valid) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    const QRect R = Option.rect;
    Painter->save();
    Painter->fillRect(R, Rgb(L.Fill));
    Painter->setPen(L.WhiteText ? QColor(Qt::white) : Option.palette.color(QPalette::Text));
    Painter->drawText(R.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, FromModel(L.Text));
    if (L.Frame) {
      Painter->setBrush(Qt::NoBrush);
      Painter->setPen(Rgb(L.FrameColor));
      Painter->drawRect(R.adjusted(1, 1, -2, -2));
    }
    Painter->restore();
  }

 private:
  TLook Look_;
};

// Input to the triangles list. A press of exactly the middle button on a row goes to the
// controller and leaves the rows' selection alone; other mouse and key input marks the
// selection changes it causes as the user's until the event loop comes round again, so that
// the rows' selection is copied into the triangles only when the user changed it, never when
// the program refills the list.
class TTrianglesListInput : public QObject {
 public:
  using TPress = std::function<void(int32_t Row)>;
  TTrianglesListInput(QListView* View, bool& UserInput, TPress Press)
      : QObject(View), View_(View), UserInput_(UserInput), Press_(std::move(Press)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->buttons() == Qt::MiddleButton && Mouse->modifiers() == Qt::NoModifier) {
          const QModelIndex Index = View_->indexAt(Mouse->position().toPoint());
          if (Index.isValid() && Press_) Press_(Index.row());
          return true;
        }
        MarkUserInput();
        break;
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
        MarkUserInput();
        break;
      default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  void MarkUserInput() {
    if (UserInput_) return;
    UserInput_ = true;
    QTimer::singleShot(0, this, [this] { UserInput_ = false; });
  }

  QListView* View_;
  bool& UserInput_;
  TPress Press_;
};

}  // namespace

void TForm1::AddTriangleToolButtons(QToolBar* Bar) {
  if (!Bar || ToolButton12) return;
  const auto Button = [this, Bar](const char* Name, const char* Caption, const char* Hint,
                                  auto Handler) {
    QAction* A = Bar->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    A->setToolTip(QLatin1String(Hint));
    connect(A, &QAction::triggered, this, [this, Handler] {
      Guarded([this, Handler] {
        if (MsEd1) Handler(*MsEd1);
      });
    });
    return A;
  };
  const auto Run = [](void (TMsEdit::*F)()) { return [F](TMsEdit& E) { (E.*F)(); }; };
  ToolButton11 = Button("ToolButton11", "Update", "Update\nSynchronize TListBox",
                        Run(&TMsEdit::UpdateTrianglesList));
  ToolButton12 = Button("ToolButton12", "Clone", "Clone\n+Shift - without points",
                        Run(&TMsEdit::CloneSelectedTriangles));
  ToolButton14 = Button("ToolButton14", "Delete", "Delete", Run(&TMsEdit::DeleteSelectedTriangles));
  ToolButton15 = Button("ToolButton15", "Up", "Move up", Run(&TMsEdit::MoveTrianglesUp));
  ToolButton16Trig =
      Button("ToolButton16Trig", "Down", "Move down", Run(&TMsEdit::MoveTrianglesDown));
  ToolButton22 = Button("ToolButton22", "All",
                        "Deselect/Select All\n+Shift - Select/deselect vector dot product ...",
                        [](TMsEdit& E) { E.SelectDeselectTriangles(1); });
  ToolButton35 = Button("ToolButton35", "Inverse", "Inverse selection",
                        Run(&TMsEdit::InverseTrianglesSelection));
  ToolButton42 = Button("ToolButton42", "To group", "Move selected triangles\nto another group ...",
                        Run(&TMsEdit::MoveSelectedTrianglesToGroup));
  ToolButton18 = Button("ToolButton18", "Invert",
                        "Invert normals\n+Shift - swap points in triangle ( 0 -> 2 -> 1 -> 0 )",
                        Run(&TMsEdit::InvertSelectedNormals));
  ToolButton20 =
      Button("ToolButton20", "3 parts", "Subdivide each of selected\ntriangles to 3 parts",
             Run(&TMsEdit::SubdivideSelectedTrianglesTo3));
  ToolButton19 = Button("ToolButton19", "Turn edge", "Turn edge of 2 selected joint triangles",
                        Run(&TMsEdit::TurnEdge));
  ToolButton32 = Button("ToolButton32", "To camera", "Rotate normals to camera",
                        Run(&TMsEdit::RotateNormalsToCamera));
  ToolButton28 = Button("ToolButton28", "2 to 4",
                        "Subdivide 2 selected\ntriangles to 4 triangles\n+Shift - as cross",
                        Run(&TMsEdit::TwoTrianglesToFour));
  ToolButton25 = Button("ToolButton25", "Extract points",
                        "Extract points\nMakes points of selected triangles unique",
                        Run(&TMsEdit::MakeUniquePoints));
  ToolButton23 = Button("ToolButton23", "Select points", "Select points\nof selected tirangles",
                        Run(&TMsEdit::SelectTrianglePoints));
  ToolButton62 = Button("ToolButton62", "Extract tx",
                        "Extract texture coordinates\nMakes texture coordinates\nof selected "
                        "triangles unique\n+Shift - and only for selected points",
                        Run(&TMsEdit::MakeUniqueTxCoords));
  ToolButton61 = Button("ToolButton61", "Select tx",
                        "Select texture coordinates\nof selected tirangles\n+Shift - and only for "
                        "selected points",
                        Run(&TMsEdit::SelectTxCoordsOfSelectedTriangles));
  ToolButton79 = Button("ToolButton79", "Clean", "Clean", Run(&TMsEdit::CleanTriangles));
}

void TForm1::CreateTriangleCommands() {
  if (!MsEd1 || MsEd1->TrigDialogs.InputQuerySingle) return;  // once
  TMsEdit::TTriangleDialogs& D = MsEd1->TrigDialogs;
  D.InputQueryComboAndSingle = [](const std::string& Caption, const std::string& Label1,
                                  const std::string& Label2, const std::string& Items,
                                  int32_t& Index, float& Value, float Min, float Max,
                                  int32_t Step) {
    return ::InputQueryComboAndSingle(FromModel(Caption), FromModel(Label1), FromModel(Label2),
                                      Items, Index, Value, Min, Max, Step);
  };
  D.InputQuerySingle = [](const std::string& Caption, const std::string& Prompt, float& Value,
                          float Min, float Max, int32_t Step) {
    return ::InputQuerySingle(FromModel(Caption), FromModel(Prompt), Value, Min, Max, Step);
  };
  D.InputQueryListIndex = [](const std::string& Caption, const std::string& Prompt,
                             const std::string& Items, int32_t& Index, int32_t Rows) {
    return ::InputQueryListIndex(FromModel(Caption), FromModel(Prompt), Items, Index, Rows, false);
  };
  if (Scene3D && Scene3D->A4View) {
    TA4View* Views = Scene3D->A4View.get();
    D.ViewCentreDirection = [Views](TAffineVector& Direction) {
      TGLSceneViewer* Viewer = Views->ActiveViewer();
      if (!Viewer || !Viewer->Buffer.Camera) return false;
      const TGLSceneBuffer& B = Viewer->Buffer;
      Direction =
          B.ScreenToVector(static_cast<float>(B.Width()) / 2, static_cast<float>(B.Height()) / 2);
      return true;
    };
    D.ActiveViewport = [Views] { return Views->ActiveViewport; };
  }

  // The mesh library's services on two triangles of the current face group.
  TMeshLibraryHooks& H = MeshLibraryHooks;
  H.InvertNormal = [this](int32_t Index, bool Refresh) {
    if (MsEd1) MsEd1->InvertNormal(Index, Refresh);
  };
  const auto Joint = [this](int32_t First, int32_t Second, bool ShowErrors, TJointPoints& J) {
    if (!TestEnter(true, true) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
      return false;
    const std::string Error =
        ::FindJointPoints(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Doc->FaceCur, First, Second, J);
    if (Error.empty()) return true;
    if (ShowErrors) {
      Beep();
      Dialogs_->ShowError(this, FromModel(Error));
    }
    return false;
  };
  H.FindJointPoints = [Joint](int32_t First, int32_t Second, int32_t& S1, int32_t& S2, int32_t& U1,
                              int32_t& U2, bool ShowErrors) {
    TJointPoints J;
    if (!Joint(First, Second, ShowErrors, J)) return false;
    S1 = J.S1;
    S2 = J.S2;
    U1 = J.U1;
    U2 = J.U2;
    return true;
  };
  H.FindJointPointsInd = [Joint](int32_t First, int32_t Second, int32_t& FirstS1, int32_t& FirstS2,
                                 int32_t& FirstFree, int32_t& SecondS1, int32_t& SecondS2,
                                 int32_t& SecondFree, bool ShowErrors) {
    TJointPoints J;
    if (!Joint(First, Second, ShowErrors, J)) {
      if (!ShowErrors) ::Beep();
      return false;
    }
    FirstS1 = J.FirstCorners[0];
    FirstS2 = J.FirstCorners[1];
    FirstFree = J.FirstCorners[2];
    SecondS1 = J.SecondCorners[0];
    SecondS2 = J.SecondCorners[1];
    SecondFree = J.SecondCorners[2];
    return true;
  };
  H.FindJointTexture = [this, Joint](int32_t First, int32_t Second, int32_t Layer, int32_t& T1,
                                     int32_t& T2, int32_t& TU1, int32_t& TU2, bool ShowErrors) {
    TJointPoints J;
    return Joint(First, Second, ShowErrors, J) &&
           ::FindJointTexture(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Doc->FaceCur, First, Second, Layer,
                              T1, T2, TU1, TU2);
  };

  if (ListView2) {
    TModelListModel& Rows = MeshLists->Triangles;
    connect(Rows.Selection(), &QItemSelectionModel::selectionChanged, this,
            [this, &Rows](const QItemSelection& Selected, const QItemSelection& Deselected) {
              Guarded([&] {
                if (!MsEd1 || !TrianglesListUserInput_) return;
                int32_t Item = Rows.ItemIndex();
                if (Item < 0 && !Selected.isEmpty()) Item = Selected.first().top();
                if (Item < 0 && !Deselected.isEmpty()) Item = Deselected.first().top();
                MsEd1->TrianglesListChange(Item);
              });
            });
    ListView2->setItemDelegate(new TTriangleRowDelegate(
        [this](int32_t Row) {
          return MsEd1 ? MsEd1->TrianglesListDrawItem(Row) : TMsEdit::TTriangleRowLook{};
        },
        ListView2));
    auto* Input = new TTrianglesListInput(ListView2, TrianglesListUserInput_, [this](int32_t Row) {
      Guarded([this, Row] {
        if (MsEd1) MsEd1->TrianglesListMouseDown(true, Row);
      });
    });
    ListView2->viewport()->installEventFilter(Input);
    ListView2->installEventFilter(Input);
  }

  auto* Lists = ListView2 ? qobject_cast<QSplitter*>(ListView2->parentWidget()) : nullptr;
  if (ToolButton12 || !Lists) return;
  // No triangles tool bar was given: one goes above the triangles list.
  const int At = Lists->indexOf(ListView2);
  auto* Panel = new QWidget;
  auto* Layout = new QVBoxLayout(Panel);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* Bar = new QToolBar(Panel);
  Bar->setObjectName(QStringLiteral("ToolBar2"));
  AddTriangleToolButtons(Bar);
  Layout->addWidget(Bar);
  Layout->addWidget(ListView2);
  Lists->insertWidget(At, Panel);
}

int32_t TForm1::InsertPoint(int32_t Index, const TAffineVector& Position, bool Refresh) {
  return MsEd1 ? MsEd1->InsertPoint(Index, Position, Refresh) : -1;
}

int32_t TForm1::InsertTextureCoord(int32_t Index, int32_t Layer, float U, float V) {
  if (!MsEd1 || !TestEnter(true, true) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return -1;
  return MsEd1->InsertTextureCoord(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Index, Layer, U, V);
}

bool TForm1::CloneSelTrigsWithPoins() {
  return MsEd1 && MsEd1->CloneSelTrigsWithPoints();
}
