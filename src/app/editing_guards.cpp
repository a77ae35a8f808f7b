#include "app/editing_guards.h"

#include <algorithm>

#include "common/files_folders.h"

uint8_t EditScopeFromTag(int Tag) {
  return static_cast<uint8_t>(std::clamp(Tag, 0, 2));
}

TPrimitiveListUpdate MergePrimitiveScriptNames(const QStringList& Items, int ItemIndex,
                                               const QStringList& ScriptNames) {
  const QString Selected =
      ItemIndex >= 0 && ItemIndex < Items.size() ? Items[ItemIndex] : QString();
  TPrimitiveListUpdate R;
  R.Items = Items;
  while (R.Items.size() > BuiltInPrimitiveCount) R.Items.removeLast();
  R.Items += ScriptNames;
  const int Found = Selected.isEmpty() ? -1 : static_cast<int>(R.Items.indexOf(Selected));
  R.ItemIndex =
      Found >= 0 ? Found : std::clamp(ItemIndex, -1, static_cast<int>(R.Items.size()) - 1);
  return R;
}

QStringList PrimitiveScriptNames(const QString& Folder) {
  const std::string Text =
      FileListText(Folder.toStdString(), "*.pas", true, true, true, true, "\n");
  if (Text.empty()) return {};
  // The listing sorts each folder's files and puts those of subfolders first; the type list is
  // sorted as a whole.
  QStringList Names = QString::fromStdString(Text).split(QChar(u'\n'), Qt::SkipEmptyParts);
  std::stable_sort(Names.begin(), Names.end(), [](const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) < 0;
  });
  return Names;
}

bool isProxyMesh(const TMeshAs& Meshes, int32_t Cur) {
  return Cur >= 0 && Cur < static_cast<int64_t>(Meshes.size()) &&
         Meshes[static_cast<size_t>(Cur)].MeshType == mtProxy;
}

bool isMeshMesh(const TMeshAs& Meshes, int32_t Cur) {
  return Cur >= 0 && Cur < static_cast<int64_t>(Meshes.size()) &&
         Meshes[static_cast<size_t>(Cur)].MeshType == mtMesh;
}

QChar LatinKeyForCyrillic(QChar Key) {
  // The Russian layout's keys in the order of the US keys below them.
  static const QString Cyrillic =
      QStringLiteral(u"йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
  static const QString Latin =
      QStringLiteral(u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~");
  const qsizetype At = Cyrillic.indexOf(Key);
  return At < 0 ? Key : Latin[At];
}

TTypedKeys::TWord TTypedKeys::KeyPress(QChar Key) {
  Keys_.append(LatinKeyForCyrillic(Key).toLower());
  if (Keys_.size() > MaxLength) Keys_.remove(0, 1);
  static const char* const Words[] = {"snorm", "hnorm", "slmray", "hlmray", "soctr", "hoctr"};
  for (int I = 0; I < static_cast<int>(std::size(Words)); ++I) {
    if (Keys_.contains(QLatin1String(Words[I]))) {
      Keys_.clear();
      return static_cast<TWord>(I);
    }
  }
  return twNone;
}

// The patterns are written as the dialog shows them; the "All files" entry lists every
// extension the open command reads.
const char OpenDialogFilter[] =
    "All files (*.vxm;*.obj;*.3ds;*.smd;*.lwo;*.md2;*.md3;*.b3d;*.ms3d;*.wrl;*.cir;*.ani;*.dcx;"
    "*.dff;*.4ds;*.mdl;*.bsp)|*.vxm;*.obj;*.3ds;*.smd;*.lwo;*.md2;*.md3;*.b3d;*.ms3d;*.wrl;*.cir;"
    "*.ani;*.dcx;*.dff;*.4ds;*.mdl;*.bsp|Vexmo 3D file (*.vxm)|*.vxm|Object file (*.obj)|*.obj|"
    "VRML files (*.wrl)|*.wrl|3D Studio files (*.3ds)|*.3ds|MilkShape 3D file (*.ms3d)|*.ms3d|"
    "Half-Life model files (*.smd)|*.smd|Lightwave3D object file (6.0 or above) (*.lwo)|*.lwo|"
    "Blitz 3D model files (*.b3d)|*.b3d|Quake I model files (*.mdl)|*.mdl|"
    "Quake II model files (*.md2)|*.md2|Quake III model files (*.md3)|*.md3|"
    "Quake I map files (*.bsp)|*.bsp|The Longest Journey model files (*.cir)|*.cir|"
    "The Longest Journey animation files (*.ani)|*.ani|Enter The Matrix model files (*.dcx)|*.dcx|"
    "GTA3 and Vice City files (*.dff)|*.dff|Mafia:The City Of Lost Heaven model files "
    "(*.4ds)|*.4ds|";
