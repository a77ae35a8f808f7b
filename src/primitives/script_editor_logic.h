#pragma once

// The script editor's rules that need no window: searching its text, reading the position a
// compiler message names, and the file names the editor proposes.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>

// The text "New script" puts into the editor (CR LF breaks, none after the last line).
inline constexpr std::string_view kNewScriptTemplate =
    "// New Script.\r\n\r\nprocedure VXMPCreateControls;\r\nbegin\r\n\r\nend;\r\n\r\n"
    "procedure VXMPCreatePrimitive;\r\nbegin\r\n\r\nend;";

// The editor as the search sees it: its lines and its selection, which starts at the caret.
struct TScriptEditorText {
  QStringList Lines;
  // 0-based line and column of the caret (the selection's start).
  int32_t CaretLine = 0;
  int32_t CaretColumn = 0;
  // Characters selected from the caret on, two for each line break.
  int32_t SelLength = 0;
};

// Searches Text from the caret on (Forward: after the selection; else before the caret), line
// by line, and wraps round the ends back to the caret's line. Found: the caret moves to the
// occurrence, the selection spans it, true. Nothing found (or an empty Text): false, the
// editor unchanged.
bool FindTextInEditor(const QString& Text, TScriptEditorText& Editor, bool IgnoreCase,
                      bool Forward);

// The position a message names as "[line: N, column: M]", read from its last "[line: "; both
// 1-based as the compiler counts. False when either is no integer.
bool ScriptMessagePosition(const QString& Message, int32_t& Line, int32_t& Column);

// True when the name's extension is ".pas" exactly (letter case counts).
bool HasScriptExtension(const std::string& FileName);
// Where "Backup" writes: the name with the extension ".~pas", numbered "[001]", "[002]", ...
// before the extension while such a file exists.
std::string ScriptBackupFileName(const std::string& FileName);
// The name "New script" proposes in Folder (ending with "/"): the first of NewScript1.pas,
// NewScript2.pas, ... that does not exist there; the name part only.
std::string NewScriptFileName(const std::string& Folder);
