#pragma once

// What the texture editor reads and sets of the main window's texture-page widgets that are no
// views of the model by themselves: the texture-coordinate list's current row and count, the
// single-coordinate edits, and which material the material page shows. Every method has a
// "not available" default; the main window implements it, tests fake it.

#include <cstdint>

class TTxEditViews {
 public:
  virtual ~TTxEditViews() = default;
  // The texture-coordinate list (ListView3): its current row (-1 for none) and its row count.
  virtual int32_t TxListItemIndex() const { return -1; }
  virtual void SetTxListItemIndex(int32_t /*Row*/) {}
  virtual int32_t TxListCount() const { return 0; }
  virtual void SetTxListCount(int32_t /*Rows*/) {}
  // The list, its current row and the single-coordinate edits follow the model.
  virtual void UpdateTextureCoord() {}
  // The single-coordinate edits show coordinate Index of the edited layer.
  virtual void SetDataToOneTxEdit(int32_t /*Index*/) {}
  // The material page is the active page (material view), and its materials list's row.
  virtual bool MaterialViewShown() const { return false; }
  virtual int32_t MaterialListIndex() const { return -1; }
};
