#pragma once

// Where the tests find the checkout, the real model files beside it and the vxminfo tool. The
// paths are compiled into test_paths.cpp alone: every other test source then compiles to the
// same object in any checkout, and the compiler cache shares it between checkouts.

#include <string>

// The source folder of this build.
std::string TestSourceDir();
// The real model files (../shared/testdata beside the checkout); the environment variable
// VEXMO3D_TEST_DATA_DIR names another folder.
std::string TestDataDir();
// The vxminfo program built with the tests.
std::string VxmInfoTool();
// The library the save sequences preload into vxminfo to kill or hold a save at a rename.
std::string RenameShimLibrary();
// The folder of the editor program of this build: its data folder while it is not installed.
std::string ProgramBuildDir();
