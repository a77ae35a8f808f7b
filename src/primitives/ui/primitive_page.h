#pragma once

// The primitive page's box: where the new shape goes (AFVEdit1), its size (AFVEdit2) and its
// turn (RotateFrame11). Their menus take these values from the model through the main window's
// dispatcher, by the item's tag.

#include <QWidget>

#include "app/primitive_box_commands.h"

class QMenu;
class TAFVEdit;
class TRotateFrame1;

class TPrimitivePage : public QWidget {
  Q_OBJECT
 public:
  explicit TPrimitivePage(QWidget* Parent = nullptr);

  // The box as the edits show it.
  TPrimitiveBox Box() const;
  // Writes the parts of Box that Changed names into the edits, with their change
  // notifications, so that whatever follows the box follows.
  void SetBox(const TPrimitiveBox& Box, uint8_t Changed);
  void SetPrimitiveEditorPosition(const TAffineVector& P);
  void SetPrimitiveEditorScale(const TAffineVector& S);

  TAFVEdit* AFVEdit1;  // position
  TAFVEdit* AFVEdit2;  // scale
  TRotateFrame1* RotateFrame11;

 signals:
  // A menu item of the box: its tag, for Setonselectedpointscenter1Click.
  void PlaceRequested(int Tag);
  // The box's position, scale or rotation changed.
  void BoxChanged();

 private:
  void AddItems(QMenu* Menu, const char* const (*Items)[2], const int* Tags, int Count);
};
