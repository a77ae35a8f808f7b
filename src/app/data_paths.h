#pragma once

#include <QString>

// Where the program finds and keeps its files.
//
// - User data folder: every companion file the program writes (settings, recent files,
//   "light.dat", "animcoll.dat", "primitives.bin", "pluglist.ini"). It is $VEXMO3D_HOME when
//   that variable is set and not empty, else $XDG_DATA_HOME/Vexmo3D, else
//   ~/.local/share/Vexmo3D. It is created when a file is written into it.
// - Program folder: the folder of the executable itself.
// - Program data folder (read-only data such as "scripts/primitive" and the geosphere's data
//   file): <program folder>/../share/vexmo3d when that folder exists (an installed program),
//   else the program folder itself; the headless tools of a build, in its "tools" folder below
//   the program, take the program's folder above them. $VEXMO3D_DATA overrides all (used to run
//   a build against the source tree's data).
// - "log.txt" and "icons.bmp" are named relative to the folder current at launch.

// The user data folder, without a trailing separator.
QString UserDataFolder();

// Creates the user data folder when missing; false when that failed.
bool EnsureUserDataFolder();

// The full name of a companion file in the user data folder.
QString CompanionFilePath(const QString& FileName);

// The companion file to read: the user's copy when it exists, else the one shipped in the
// program data folder when that exists, else the user's path (which does not exist).
QString FindCompanionFile(const QString& FileName);

// The folder of the running executable, without a trailing separator.
QString ExecutableFolder();

// The program data folder (see above), without a trailing separator.
QString ProgramDataFolder();

// The folder scanned for scripted primitives, with a trailing separator.
QString PrimitiveScriptsFolder();

// The geosphere's data file in the program data folder.
QString GeosphereDataFile();
