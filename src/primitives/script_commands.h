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

// A language as a primary language identifier (English 9, German 7, French 12, Russian 25,
// ...; 0 when it has none).
int32_t PrimaryLanguageId(QLocale::Language Language);

// The system's language as a primary language identifier.
int32_t SystemPrimaryLanguageId();
