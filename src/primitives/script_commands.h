#pragma once

// The commands behind the scripts' VXM(do, a, ..., g): messages, parameter controls,
// environment and scratch-mesh queries, point transforms, and the selection, editing and
// texture commands over face group 0 of the scratch mesh. Every argument and result is a text.

#include <QLocale>
#include <array>
#include <string>

class TDWSPrim;

// Runs one command (Args[0] its name, Args[1..7] the arguments a..g) and returns its result;
// a name that matches no command gives the empty text. A number argument that does not read
// throws EConvertError (the script stops). The log entry is the caller's.
std::string RunScriptCommand(TDWSPrim& Bridge, const std::array<std::string, 8>& Args);

// What one command may add to the scratch mesh at most, and what it holds while it works,
// worked out before it runs so that the run's memory cap is checked before the mesh grows.
struct TScriptCommandGrowth {
  int64_t Points = 0;
  int64_t Triangles = 0;  // of face group 0
  int64_t TexturePoints[2] = {0, 0};
  // Bytes the command's routine holds only while it works (its plans, maps and copies).
  int64_t WorkBytes = 0;
  // Bytes of text the command reads or makes (a file it loads, the page's message, the log it
  // returns).
  int64_t TextBytes = 0;
};

// The growth of the command RunScriptCommand would run for Args, judged from the counts and the
// selection it would work on. Throws EConvertError as that would.
TScriptCommandGrowth ScriptCommandGrowth(TDWSPrim& Bridge, const std::array<std::string, 8>& Args);

// A language as a primary language identifier (English 9, German 7, French 12, Russian 25,
// ...; 0 when it has none).
int32_t PrimaryLanguageId(QLocale::Language Language);

// The system's language as a primary language identifier.
int32_t SystemPrimaryLanguageId();
