#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "meshedit/enter_guard.h"
#include "model/model_records.h"
#include "primitives/vexmo_elements.h"

// Whether the current mesh exists and is a proxy mesh, or an ordinary mesh.
bool isProxyMesh(const TMeshAs& Meshes, int32_t Cur);
bool isMeshMesh(const TMeshAs& Meshes, int32_t Cur);

// The scope of the move, scale and rotate commands and of dragging.
enum TEditScope : uint8_t { esVisiblePoints = 0, esVisibleMeshes = 1, esAllMeshes = 2 };
// A scope menu item's tag kept within 0..2.
uint8_t EditScopeFromTag(int Tag);

// The primitive list after the script names are put in: items beyond the built-in ones are
// removed, the names appended, and the selection kept on the same text when it is still listed,
// else on the same index kept within -1 .. count - 1.
struct TPrimitiveListUpdate {
  QStringList Items;
  int ItemIndex = -1;
};
// The built-in types lead the list, one item each.
constexpr int BuiltInPrimitiveCount = PrimitiveTypeCount;
TPrimitiveListUpdate MergePrimitiveScriptNames(const QStringList& Items, int ItemIndex,
                                               const QStringList& ScriptNames);

// The "*.pas" files under Folder, relative to it, subfolders searched, sorted as a whole
// without regard to case.
QStringList PrimitiveScriptNames(const QString& Folder);

// The last keys typed in the main window and the words they may form.
class TTypedKeys {
 public:
  enum TWord { twNone = -1, twSnorm, twHnorm, twSlmray, twHlmray, twSoctr, twHoctr };
  static constexpr int MaxLength = 9;

  // Appends the key (mapped to the Latin key at the same place, lower-cased); when the buffer
  // then holds one of the words it is emptied and that word is returned.
  TWord KeyPress(QChar Key);
  const QString& Text() const { return Keys_; }

 private:
  QString Keys_;
};

// The Latin key of the US layout at the place of a key typed in the Russian layout.
QChar LatinKeyForCyrillic(QChar Key);

// The open dialog's filter (a character array, so that it stays in read-only data).
extern const char OpenDialogFilter[];
