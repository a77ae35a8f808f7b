#include "primitives/script_editor_logic.h"

#include <algorithm>
#include <filesystem>

#include "common/core_routines.h"

namespace {

// Puts the caret on an occurrence and selects it.
bool SelectFoundText(TScriptEditorText& Editor, int32_t Line, qsizetype Column,
                     const QString& Text) {
  Editor.CaretLine = Line;
  Editor.CaretColumn = static_cast<int32_t>(Column);
  Editor.SelLength = static_cast<int32_t>(Text.size());
  return true;
}

}  // namespace

bool FindTextInEditor(const QString& Text, TScriptEditorText& Editor, bool IgnoreCase,
                      bool Forward) {
  const int32_t Count = static_cast<int32_t>(Editor.Lines.size());
  if (Text.isEmpty() || Count == 0) return false;
  // Searched in the lines themselves (ignoring case when asked): the columns found are theirs.
  const Qt::CaseSensitivity Cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  const int32_t Caret = std::clamp(Editor.CaretLine, 0, Count - 1);
  const QString& CaretText = Editor.Lines[Caret];
  const qsizetype CaretColumn = std::clamp<qsizetype>(Editor.CaretColumn, 0, CaretText.size());
  if (Forward) {
    const qsizetype From =
        std::min<qsizetype>(CaretColumn + std::max(Editor.SelLength, 0), CaretText.size());
    qsizetype At = CaretText.indexOf(Text, From, Cs);
    if (At >= 0) return SelectFoundText(Editor, Caret, At, Text);
    for (int32_t L = Caret + 1; L < Count; ++L) {
      At = Editor.Lines[L].indexOf(Text, 0, Cs);
      if (At >= 0) return SelectFoundText(Editor, L, At, Text);
    }
    for (int32_t L = 0; L <= Caret; ++L) {
      At = Editor.Lines[L].indexOf(Text, 0, Cs);
      if (At >= 0) return SelectFoundText(Editor, L, At, Text);
    }
    return false;
  }
  qsizetype At = CaretText.left(CaretColumn).lastIndexOf(Text, -1, Cs);
  if (At >= 0) return SelectFoundText(Editor, Caret, At, Text);
  for (int32_t L = Caret - 1; L >= 0; --L) {
    At = Editor.Lines[L].lastIndexOf(Text, -1, Cs);
    if (At >= 0) return SelectFoundText(Editor, L, At, Text);
  }
  for (int32_t L = Count - 1; L >= Caret; --L) {
    At = Editor.Lines[L].lastIndexOf(Text, -1, Cs);
    if (At >= 0) return SelectFoundText(Editor, L, At, Text);
  }
  return false;
}

bool ScriptMessagePosition(const QString& Message, int32_t& Line, int32_t& Column) {
  static const QString LinePrefix = QStringLiteral("[line: ");
  static const QString ColumnPrefix = QStringLiteral("column: ");
  const qsizetype Start = Message.lastIndexOf(LinePrefix);
  if (Start < 0) return false;
  const QString Tail = Message.mid(Start + LinePrefix.size());
  const qsizetype Comma = Tail.indexOf(QLatin1Char(','));
  const qsizetype ColumnAt = Tail.indexOf(ColumnPrefix);
  if (Comma < 0 || ColumnAt < 0) return false;
  const qsizetype ColumnStart = ColumnAt + ColumnPrefix.size();
  const qsizetype Close = Tail.indexOf(QLatin1Char(']'), ColumnStart);
  if (Close < 0) return false;
  bool LineOk = false;
  bool ColumnOk = false;
  const int32_t L = Tail.left(Comma).toInt(&LineOk);
  const int32_t C = Tail.mid(ColumnStart, Close - ColumnStart).toInt(&ColumnOk);
  if (!LineOk || !ColumnOk) return false;
  Line = L;
  Column = C;
  return true;
}

bool HasScriptExtension(const std::string& FileName) {
  return std::filesystem::path(FileName).extension() == ".pas";
}

std::string ScriptBackupFileName(const std::string& FileName) {
  return BracketNumberedFileName(
      std::filesystem::path(FileName).replace_extension(".~pas").string(), 3);
}

std::string NewScriptFileName(const std::string& Folder) {
  return std::filesystem::path(NumberedFileName(Folder + "NewScript.pas", 1)).filename().string();
}
