#pragma once

// The Edit menu's commands on the whole model and on the selected triangles: Edit > Model's
// scale, move, rotate, quarter turn and centring, and Edit > Triangles (the plane on four
// points, the unit square over two triangles, two triangles cut into four); with the routines
// that edit triangles of the current face group for the viewport's insert mode.

#include <QObject>
#include <cstdint>

#include "engine/vector_types.h"

class QAction;
class QMenu;
class TUndoPointOnce;
class TWindowServices;

class TModelCommandsController : public QObject {
  Q_OBJECT
 public:
  // Model1 gets scale, move and rotate before Allmeshtoone1, the quarter turn and centring at
  // its end; Edit1 gets "Triangles" at its end.
  TModelCommandsController(TWindowServices& Services, QMenu* Edit1, QMenu* Model1,
                           QAction* Allmeshtoone1);
  ~TModelCommandsController() override;

  // Edit > Model's whole-model commands.
  QAction *Scale1 = nullptr, *ScaleXYZ1 = nullptr, *Move1 = nullptr, *Rotate1 = nullptr,
          *Mirror1 = nullptr, *Centrate1 = nullptr;

  QMenu* Triangles1 = nullptr;  // Edit > "Triangles"
  QAction* BuildAPlaneFrom4Points1 = nullptr;
  QAction* TexturateTwoTrianlges1 = nullptr;
  QAction* TwoTrigToFour1 = nullptr;
  // Cuts triangles T1 and T2 of the current face group, which share an edge, into four through
  // a new point on that edge (AsCross: where the diagonals cross); the caller adds the undo
  // point. With Refresh the lists and the display follow. False when nothing was cut.
  bool TwoTrigToFour(int32_t T1, int32_t T2, bool AsCross, bool Refresh);
  // Lays the unit square of the texture over triangles T1 and T2, in the next of eight ways.
  void TexturateTwoTrianlges(int32_t T1, int32_t T2, bool Refresh);
  // Two triangles on the four selected points of the current mesh ("Build plane").
  void BuildAPlaneFrom4Points();
  // Insert-mode splits of a picked triangle of the current face group at Hit: in two at its
  // nearest edge (Snap: at a nearby point of the mesh), or in three at the hit; Undo takes its
  // point right before the change. True when the triangle was split.
  bool Subdivide2Custom(int32_t Triangle, bool Snap, bool Refresh, const TAffineVector& Hit,
                        TUndoPointOnce& Undo);
  bool Subdivide3Custom(int32_t Triangle, bool MoveToEnd, const TAffineVector& Hit,
                        TUndoPointOnce& Undo);
  // The menu's commands on the two selected triangles, each one undo step.
  void TexturateSelectedTrianglesClick();
  void TwoTrigToFourClick();

 private:
  TWindowServices& Services_;
  void BuildModelTransformMenu(QMenu* Model1, QAction* Allmeshtoone1);
  void BuildTrianglePairMenu(QMenu* Edit1);
  // The two selected triangles of the current face group when they share an edge; else a beep
  // and the refusal.
  bool SelectedJointTriangles(int32_t& T1, int32_t& T2);
};
