// The only test source that holds the build's absolute paths (see test_paths.h).

#include "test_paths.h"

#include <cstdlib>

std::string TestSourceDir() { return VEXMO3D_SOURCE_DIR; }

std::string TestDataDir() {
  if (const char* dir = std::getenv("VEXMO3D_TEST_DATA_DIR")) return dir;
  return VEXMO3D_TEST_DATA;
}

std::string VxmInfoTool() { return VEXMO3D_VXMINFO; }

std::string RenameShimLibrary() { return VEXMO3D_RENAME_SHIM; }

std::string ProgramBuildDir() { return VEXMO3D_PROGRAM_DIR; }
