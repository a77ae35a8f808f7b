/*
 * Builds ten beam shapes inside a box from -0.5 to 0.5 out of one table instead of separate code
 * for each shape. BeamProfileOf turns a type into its profile; BuildBeam then resolves the
 * profile's codes into points through BeamCoordValue and into texture coordinates through
 * BeamValue, and walks the rows of triangles. Triangle corners are positions in the profile's own
 * point list, Section first and Further after it, so reordering points there means renumbering the
 * triangles. Points and texture coordinates come from the same float parameters, which keeps them
 * in step when a size changes.
 */
#include "primitives/beam_builder.h"

#include "common/core_routines.h"

namespace {
using C = TBeamCoord;
using F = TBeamFacing;
using V = TBeamValue;

// Types 30..39 in type order: caption, look-ups, "No Inner" box, own look-ups, section points
// (y, z), further points (x, y, z), rows (face set, smoothing, outward direction, triangles).
// clang-format off
const std::vector<TBeamProfile> kBeamProfiles = {
    {"Create L-beam", 14, false, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Hi}, {C::Y1, C::Z1}, {C::Hi, C::Z1}},
     {},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 4}, {1, 5, 4}}},
      {4, 4, F::NegX, {{0, 4, 8}, {4, 6, 8}, {0, 8, 2}, {8, 10, 2}}},
      {1, 8, F::PosZ, {{4, 5, 6}, {5, 7, 6}}},
      {1, 8, F::PosZ, {{8, 9, 10}, {9, 11, 10}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {1, 9, 5}, {9, 7, 5}}},
      {6, 32, F::PosY, {{6, 7, 9}, {9, 8, 6}}},
      {6, 32, F::PosY, {{10, 11, 3}, {3, 2, 10}}},
     }},
    {"Create C-beam", 22, true, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Hi, C::Z1}, {C::Hi, C::Z2}, {C::Hi, C::Hi}},
     {},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 4}, {1, 5, 4}}},
      {4, 4, F::NegX, {{0, 4, 8}, {4, 6, 8}, {0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}}},
      {1, 8, F::PosZ, {{4, 5, 14}, {5, 15, 14}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {1, 9, 5}, {9, 7, 5}, {7, 15, 5}, {15, 7, 13}}},
      {6, 32, F::PosY, {{10, 11, 3}, {3, 2, 10}, {14, 15, 13}, {13, 12, 14}}},
      {7, 8, F::PosZ, {{8, 9, 10}, {9, 11, 10}}},
      {7, 8, F::NegZ, {{12, 13, 6}, {13, 7, 6}}},
      {7, 32, F::PosY, {{6, 7, 9}, {9, 8, 6}}},
     }},
    {"Create O-beam", 34, true, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Y2, C::Z2}, {C::Hi, C::Hi}},
     {},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 4}, {1, 5, 4}}},
      {4, 4, F::NegX, {{0, 4, 8}, {4, 6, 8}, {0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}, {14, 2, 12}, {2, 10, 12}}},
      {1, 8, F::PosZ, {{4, 5, 14}, {5, 15, 14}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {1, 9, 5}, {9, 7, 5}, {7, 15, 5}, {15, 7, 13}, {3, 15, 13}, {11, 3, 13}}},
      {6, 32, F::PosY, {{14, 15, 3}, {3, 2, 14}}},
      {7, 8, F::PosZ, {{8, 9, 10}, {9, 11, 10}}},
      {7, 8, F::NegZ, {{12, 13, 6}, {13, 7, 6}}},
      {7, 32, F::PosY, {{6, 7, 9}, {9, 8, 6}}},
      {7, 2, F::NegY, {{10, 11, 12}, {11, 13, 12}}},
     }},
    {"Create H-beam", 42, false, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Y2, C::Z2}, {C::Hi, C::Hi}},
     {{C::Lo, C::Lo, C::Z2}, {C::Lo, C::Lo, C::Z1}, {C::Hi, C::Lo, C::Z2}, {C::Hi, C::Lo, C::Z1}, {C::Lo, C::Hi, C::Z2}, {C::Lo, C::Hi, C::Z1}, {C::Hi, C::Hi, C::Z2}, {C::Hi, C::Hi, C::Z1}},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {2, 1, F::NegZ, {{6, 18, 16}, {6, 7, 18}, {20, 13, 12}, {20, 22, 13}}},
      {5, 2, F::NegY, {{8, 9, 6}, {9, 7, 6}}},
      {5, 2, F::NegY, {{0, 1, 17}, {1, 19, 17}, {16, 18, 4}, {18, 5, 4}}},
      {4, 4, F::NegX, {{0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}, {14, 20, 12}, {2, 10, 21}, {0, 17, 8}, {4, 6, 16}, {12, 8, 6}, {10, 8, 12}}},
      {1, 8, F::PosZ, {{4, 5, 14}, {5, 15, 14}}},
      {1, 8, F::PosZ, {{17, 19, 8}, {19, 9, 8}, {10, 11, 21}, {11, 23, 21}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {7, 15, 5}, {15, 7, 13}, {22, 15, 13}, {11, 3, 23}, {1, 9, 19}, {18, 7, 5}, {9, 13, 7}, {13, 9, 11}}},
      {6, 32, F::PosY, {{12, 13, 11}, {11, 10, 12}}},
      {6, 32, F::PosY, {{14, 15, 22}, {22, 20, 14}, {21, 23, 3}, {3, 2, 21}}},
     }},
    {"Create T-beam", 42, false, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Y2, C::Z2}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Lo, C::Z1}, {C::Hi, C::Z1}},
     {},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{8, 9, 6}, {9, 7, 6}}},
      {5, 2, F::NegY, {{0, 1, 12}, {1, 13, 12}}},
      {4, 4, F::NegX, {{0, 8, 2}, {8, 10, 2}, {2, 10, 14}, {0, 12, 8}, {4, 8, 6}, {10, 8, 4}}},
      {1, 8, F::PosZ, {{12, 13, 8}, {13, 9, 8}, {10, 11, 14}, {11, 15, 14}}},
      {1, 8, F::PosZ, {{4, 6, 7}, {5, 4, 7}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {11, 3, 15}, {1, 9, 13}, {9, 5, 7}, {5, 9, 11}}},
      {6, 32, F::PosY, {{4, 5, 11}, {11, 10, 4}}},
      {6, 32, F::PosY, {{14, 15, 3}, {3, 2, 14}}},
     }},
    {"Create OO-beam", 98, true, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Y2, C::Z2}, {C::Hi, C::Hi}},
     {{C::X1, C::Lo, C::Z2}, {C::X1, C::Lo, C::Z1}, {C::X2, C::Lo, C::Z2}, {C::X2, C::Lo, C::Z1}, {C::X1, C::Hi, C::Z2}, {C::X1, C::Hi, C::Z1}, {C::X2, C::Hi, C::Z2}, {C::X2, C::Hi, C::Z1}, {C::X1, C::Y1, C::Z2}, {C::X1, C::Y1, C::Z1}, {C::X2, C::Y1, C::Z2}, {C::X2, C::Y1, C::Z1}, {C::X1, C::Y2, C::Z2}, {C::X1, C::Y2, C::Z1}, {C::X2, C::Y2, C::Z2}, {C::X2, C::Y2, C::Z1}},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 17}, {1, 19, 17}, {16, 18, 4}, {18, 5, 4}, {17, 4, 0}, {4, 17, 16}, {19, 1, 18}, {5, 18, 1}}},
      {4, 4, F::NegX, {{0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}, {14, 2, 12}, {2, 10, 12}, {0, 6, 8}, {4, 6, 0}}},
      {1, 8, F::PosZ, {{4, 5, 14}, {5, 15, 14}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {7, 15, 5}, {15, 7, 13}, {3, 15, 13}, {11, 3, 13}, {1, 9, 5}, {9, 7, 5}}},
      {6, 32, F::PosY, {{14, 15, 22}, {22, 20, 14}, {21, 23, 3}, {3, 2, 21}, {3, 22, 15}, {22, 3, 23}, {21, 14, 20}, {14, 21, 2}}},
      {7, 8, F::PosZ, {{17, 19, 25}, {19, 27, 25}, {29, 31, 21}, {31, 23, 21}, {25, 27, 29}, {27, 31, 29}, {8, 25, 10}, {25, 29, 10}, {27, 9, 31}, {9, 11, 31}}},
      {7, 1, F::NegZ, {{24, 18, 16}, {24, 26, 18}, {20, 30, 28}, {20, 22, 30}, {28, 26, 24}, {28, 30, 26}, {12, 24, 6}, {12, 28, 24}, {30, 7, 26}, {30, 13, 7}}},
      {7, 2, F::NegY, {{29, 12, 10}, {12, 29, 28}, {31, 11, 30}, {13, 30, 11}}},
      {7, 4, F::NegX, {{22, 23, 30}, {23, 31, 30}, {27, 19, 18}, {26, 27, 18}}},
      {7, 16, F::PosX, {{17, 25, 16}, {25, 24, 16}, {21, 20, 28}, {29, 21, 28}}},
      {7, 32, F::PosY, {{9, 26, 7}, {26, 9, 27}, {25, 6, 24}, {6, 25, 8}}},
     }},
    {"Create OOO-beam", 114, true, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Y2, C::Z2}, {C::Hi, C::Hi}},
     {{C::X1, C::Lo, C::Z2}, {C::X1, C::Lo, C::Z1}, {C::X2, C::Lo, C::Z2}, {C::X2, C::Lo, C::Z1}, {C::X1, C::Hi, C::Z2}, {C::X1, C::Hi, C::Z1}, {C::X2, C::Hi, C::Z2}, {C::X2, C::Hi, C::Z1}, {C::X1, C::Y1, C::Z2}, {C::X1, C::Y1, C::Z1}, {C::X2, C::Y1, C::Z2}, {C::X2, C::Y1, C::Z1}, {C::X1, C::Y2, C::Z2}, {C::X1, C::Y2, C::Z1}, {C::X2, C::Y2, C::Z2}, {C::X2, C::Y2, C::Z1}, {C::X1, C::Y1, C::Hi}, {C::X1, C::Y2, C::Hi}, {C::X2, C::Y2, C::Hi}, {C::X2, C::Y1, C::Hi}, {C::X1, C::Y1, C::Lo}, {C::X1, C::Y2, C::Lo}, {C::X2, C::Y2, C::Lo}, {C::X2, C::Y1, C::Lo}},
     {
      {2, 1, F::NegZ, {{36, 1, 0}, {36, 39, 1}, {2, 36, 0}, {2, 37, 36}, {2, 38, 37}, {2, 3, 38}, {38, 1, 39}, {38, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 17}, {1, 19, 17}, {16, 18, 4}, {18, 5, 4}, {17, 4, 0}, {4, 17, 16}, {19, 1, 18}, {5, 18, 1}}},
      {4, 4, F::NegX, {{0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}, {14, 2, 12}, {2, 10, 12}, {0, 6, 8}, {4, 6, 0}}},
      {1, 8, F::PosZ, {{4, 5, 32}, {5, 35, 32}, {4, 32, 14}, {32, 33, 14}, {33, 34, 14}, {34, 15, 14}, {35, 5, 34}, {5, 15, 34}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {7, 15, 5}, {15, 7, 13}, {3, 15, 13}, {11, 3, 13}, {1, 9, 5}, {9, 7, 5}}},
      {6, 32, F::PosY, {{14, 15, 22}, {22, 20, 14}, {21, 23, 3}, {3, 2, 21}, {3, 22, 15}, {22, 3, 23}, {21, 14, 20}, {14, 21, 2}}},
      {7, 8, F::PosZ, {{17, 19, 25}, {19, 27, 25}, {29, 31, 21}, {31, 23, 21}, {8, 25, 10}, {25, 29, 10}, {27, 9, 31}, {9, 11, 31}}},
      {7, 1, F::NegZ, {{24, 18, 16}, {24, 26, 18}, {20, 30, 28}, {20, 22, 30}, {12, 24, 6}, {12, 28, 24}, {30, 7, 26}, {30, 13, 7}}},
      {7, 2, F::NegY, {{29, 12, 10}, {12, 29, 28}, {31, 11, 30}, {13, 30, 11}, {28, 30, 33}, {30, 34, 33}, {37, 38, 29}, {38, 31, 29}}},
      {7, 4, F::NegX, {{22, 23, 30}, {23, 31, 30}, {27, 19, 18}, {26, 27, 18}, {26, 35, 30}, {35, 34, 30}, {39, 27, 38}, {27, 31, 38}}},
      {7, 16, F::PosX, {{17, 25, 16}, {25, 24, 16}, {21, 20, 28}, {29, 21, 28}, {24, 33, 32}, {33, 24, 28}, {36, 37, 25}, {37, 29, 25}}},
      {7, 32, F::PosY, {{9, 26, 7}, {26, 9, 27}, {25, 6, 24}, {6, 25, 8}, {32, 35, 26}, {26, 24, 32}, {25, 27, 39}, {39, 36, 25}}},
     }},
    {"Create OC-beam", 114, true, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Hi}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Y2, C::Z2}, {C::Hi, C::Hi}},
     {{C::X1, C::Lo, C::Z2}, {C::X1, C::Lo, C::Z1}, {C::X2, C::Lo, C::Z2}, {C::X2, C::Lo, C::Z1}, {C::X1, C::Hi, C::Z2}, {C::X1, C::Hi, C::Z1}, {C::X2, C::Hi, C::Z2}, {C::X2, C::Hi, C::Z1}, {C::X1, C::Y1, C::Z2}, {C::X1, C::Y1, C::Z1}, {C::X2, C::Y1, C::Z2}, {C::X2, C::Y1, C::Z1}, {C::X1, C::Y2, C::Z2}, {C::X1, C::Y2, C::Z1}, {C::X2, C::Y2, C::Z2}, {C::X2, C::Y2, C::Z1}, {C::X1, C::Y1, C::Hi}, {C::X1, C::Y2, C::Hi}, {C::X2, C::Y2, C::Hi}, {C::X2, C::Y1, C::Hi}},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 17}, {1, 19, 17}, {16, 18, 4}, {18, 5, 4}, {17, 4, 0}, {4, 17, 16}, {19, 1, 18}, {5, 18, 1}}},
      {4, 4, F::NegX, {{0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}, {14, 2, 12}, {2, 10, 12}, {0, 6, 8}, {4, 6, 0}}},
      {1, 8, F::PosZ, {{4, 5, 32}, {5, 35, 32}, {4, 32, 14}, {32, 33, 14}, {33, 34, 14}, {34, 15, 14}, {35, 5, 34}, {5, 15, 34}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {7, 15, 5}, {15, 7, 13}, {3, 15, 13}, {11, 3, 13}, {1, 9, 5}, {9, 7, 5}}},
      {6, 32, F::PosY, {{14, 15, 22}, {22, 20, 14}, {21, 23, 3}, {3, 2, 21}, {3, 22, 15}, {22, 3, 23}, {21, 14, 20}, {14, 21, 2}}},
      {7, 8, F::PosZ, {{17, 19, 25}, {19, 27, 25}, {29, 31, 21}, {31, 23, 21}, {8, 25, 10}, {25, 29, 10}, {27, 9, 31}, {9, 11, 31}, {25, 27, 29}, {27, 31, 29}}},
      {7, 1, F::NegZ, {{24, 18, 16}, {24, 26, 18}, {20, 30, 28}, {20, 22, 30}, {12, 24, 6}, {12, 28, 24}, {30, 7, 26}, {30, 13, 7}}},
      {7, 2, F::NegY, {{29, 12, 10}, {12, 29, 28}, {31, 11, 30}, {13, 30, 11}, {28, 30, 33}, {30, 34, 33}}},
      {7, 4, F::NegX, {{22, 23, 30}, {23, 31, 30}, {27, 19, 18}, {26, 27, 18}, {26, 35, 30}, {35, 34, 30}}},
      {7, 16, F::PosX, {{17, 25, 16}, {25, 24, 16}, {21, 20, 28}, {29, 21, 28}, {24, 33, 32}, {33, 24, 28}}},
      {7, 32, F::PosY, {{9, 26, 7}, {26, 9, 27}, {25, 6, 24}, {6, 25, 8}, {32, 35, 26}, {26, 24, 32}}},
     }},
    {"Create OCC-beam", 98, true, false,
     {{C::Lo, C::Lo}, {C::Hi, C::Lo}, {C::Lo, C::Z2}, {C::Y1, C::Z2}, {C::Y1, C::Z1}, {C::Y2, C::Z1}, {C::Y2, C::Z2}, {C::Hi, C::Z2}},
     {{C::X1, C::Lo, C::Z2}, {C::X1, C::Lo, C::Z1}, {C::X2, C::Lo, C::Z2}, {C::X2, C::Lo, C::Z1}, {C::X1, C::Hi, C::Z2}, {C::X1, C::Hi, C::Z1}, {C::X2, C::Hi, C::Z2}, {C::X2, C::Hi, C::Z1}, {C::X1, C::Y1, C::Z2}, {C::X1, C::Y1, C::Z1}, {C::X2, C::Y1, C::Z2}, {C::X2, C::Y1, C::Z1}, {C::X1, C::Y2, C::Z2}, {C::X1, C::Y2, C::Z1}, {C::X2, C::Y2, C::Z2}, {C::X2, C::Y2, C::Z1}},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 17}, {1, 19, 17}, {17, 4, 0}, {4, 17, 16}, {19, 1, 18}, {5, 18, 1}}},
      {4, 4, F::NegX, {{0, 8, 2}, {8, 10, 2}, {14, 2, 12}, {2, 10, 12}, {0, 6, 8}, {4, 6, 0}}},
      {1, 8, F::PosZ, {{4, 16, 6}, {16, 24, 6}, {18, 5, 26}, {5, 7, 26}, {12, 28, 14}, {28, 20, 14}, {30, 13, 22}, {13, 15, 22}}},
      {3, 16, F::PosX, {{1, 3, 9}, {3, 11, 9}, {3, 15, 13}, {11, 3, 13}, {1, 9, 5}, {9, 7, 5}}},
      {6, 32, F::PosY, {{21, 23, 3}, {3, 2, 21}, {3, 22, 15}, {22, 3, 23}, {21, 14, 20}, {14, 21, 2}}},
      {7, 8, F::PosZ, {{17, 19, 25}, {19, 27, 25}, {29, 31, 21}, {31, 23, 21}, {25, 27, 29}, {27, 31, 29}, {8, 25, 10}, {25, 29, 10}, {27, 9, 31}, {9, 11, 31}}},
      {7, 2, F::NegY, {{29, 12, 10}, {12, 29, 28}, {31, 11, 30}, {13, 30, 11}}},
      {7, 4, F::NegX, {{22, 23, 30}, {23, 31, 30}, {27, 19, 18}, {26, 27, 18}}},
      {7, 16, F::PosX, {{17, 25, 16}, {25, 24, 16}, {21, 20, 28}, {29, 21, 28}}},
      {7, 32, F::PosY, {{9, 26, 7}, {26, 9, 27}, {25, 6, 24}, {6, 25, 8}}},
     }},
    {"Create CC-beam", 34, true, true,
     {},
     {{C::Lo, C::Lo, C::Lo}, {C::Hi, C::Lo, C::Lo}, {C::Lo, C::Hi, C::Lo}, {C::Hi, C::Hi, C::Lo}, {C::Lo, C::Lo, C::Hi}, {C::Hi, C::Lo, C::Hi}, {C::Lo, C::Y1, C::Z2}, {C::X3, C::Y1, C::Z2}, {C::Lo, C::Y1, C::Z1}, {C::X3, C::Y1, C::Z1}, {C::Lo, C::Y2, C::Z1}, {C::X3, C::Y2, C::Z1}, {C::Lo, C::Y2, C::Z2}, {C::X3, C::Y2, C::Z2}, {C::Lo, C::Hi, C::Hi}, {C::Hi, C::Hi, C::Hi}},
     {
      {2, 1, F::NegZ, {{2, 1, 0}, {2, 3, 1}}},
      {5, 2, F::NegY, {{0, 1, 4}, {1, 5, 4}}},
      {4, 4, F::NegX, {{0, 4, 8}, {4, 6, 8}, {0, 8, 2}, {8, 10, 2}, {6, 4, 12}, {4, 14, 12}, {14, 2, 12}, {2, 10, 12}}},
      {4, 4, F::NegX, {{9, 7, 11}, {7, 13, 11}}},
      {1, 8, F::PosZ, {{4, 5, 14}, {5, 15, 14}}},
      {3, 16, F::PosX, {{1, 3, 5}, {3, 15, 5}}},
      {6, 32, F::PosY, {{14, 15, 3}, {3, 2, 14}}},
      {7, 8, F::PosZ, {{8, 9, 10}, {9, 11, 10}}},
      {7, 8, F::NegZ, {{12, 13, 6}, {13, 7, 6}}},
      {7, 32, F::PosY, {{6, 7, 9}, {9, 8, 6}}},
      {7, 2, F::NegY, {{10, 11, 12}, {11, 13, 12}}},
     }},
};
// clang-format on

}  // namespace

// Five entries a line: entries 0-4, 5-9, ...
// clang-format off
const std::array<std::array<TBeamValue, 2>, 114> BeamTxLookups = {{
    {V::Zero, V::Zero}, {V::Zero, V::One}, {V::One, V::Zero}, {V::One, V::One}, {V::OneMinusF1, V::F0},
    {V::OneMinusF1, V::One}, {V::Zero, V::F0}, {V::OneMinusF1, V::Zero}, {V::OneMinusF1, V::One}, {V::F1, V::F0},
    {V::One, V::F0}, {V::F1, V::One}, {V::Zero, V::F0}, {V::One, V::F0}, {V::Zero, V::OneMinusF2},
    {V::One, V::OneMinusF2}, {V::Zero, V::OneMinusF2}, {V::OneMinusF1, V::OneMinusF2}, {V::One, V::OneMinusF2}, {V::F1, V::OneMinusF2},
    {V::OneMinusF1, V::One}, {V::OneMinusF1, V::Zero}, {V::Zero, V::F0}, {V::Zero, V::OneMinusF2}, {V::One, V::F0},
    {V::One, V::OneMinusF2}, {V::F3, V::One}, {V::F3, V::Zero}, {V::OneMinusF3, V::F0}, {V::OneMinusF3, V::OneMinusF2},
    {V::F3, V::F0}, {V::F3, V::OneMinusF2}, {V::F3, V::One}, {V::F3, V::Zero}, {V::Zero, V::OneMinusF2},
    {V::Zero, V::F0}, {V::One, V::OneMinusF2}, {V::One, V::F0}, {V::One, V::OneMinusF2}, {V::One, V::F0},
    {V::Zero, V::F0}, {V::Zero, V::OneMinusF2}, {V::One, V::F4}, {V::One, V::OneMinusF5}, {V::OneMinusF1, V::F4},
    {V::OneMinusF1, V::OneMinusF5}, {V::F3, V::F4}, {V::F3, V::OneMinusF5}, {V::Zero, V::F4}, {V::Zero, V::OneMinusF5},
    {V::OneMinusF1, V::Zero}, {V::OneMinusF1, V::One}, {V::F3, V::Zero}, {V::F3, V::One}, {V::One, V::OneMinusF4},
    {V::One, V::F5}, {V::OneMinusF1, V::OneMinusF4}, {V::OneMinusF1, V::F5}, {V::F3, V::OneMinusF4}, {V::F3, V::F5},
    {V::Zero, V::OneMinusF4}, {V::Zero, V::F5}, {V::OneMinusF1, V::One}, {V::OneMinusF1, V::Zero}, {V::F3, V::One},
    {V::F3, V::Zero}, {V::F4, V::F0}, {V::F4, V::OneMinusF2}, {V::OneMinusF5, V::F0}, {V::OneMinusF5, V::OneMinusF2},
    {V::Zero, V::F0}, {V::Zero, V::OneMinusF2}, {V::One, V::F0}, {V::One, V::OneMinusF2}, {V::F5, V::OneMinusF2},
    {V::F5, V::F0}, {V::OneMinusF4, V::OneMinusF2}, {V::OneMinusF4, V::F0}, {V::One, V::OneMinusF2}, {V::One, V::F0},
    {V::Zero, V::OneMinusF2}, {V::Zero, V::F0}, {V::F3, V::OneMinusF2}, {V::F3, V::F0}, {V::Zero, V::OneMinusF2},
    {V::Zero, V::F0}, {V::One, V::OneMinusF2}, {V::One, V::F0}, {V::OneMinusF1, V::OneMinusF2}, {V::OneMinusF1, V::F0},
    {V::OneMinusF3, V::OneMinusF2}, {V::OneMinusF3, V::F0}, {V::One, V::OneMinusF2}, {V::One, V::F0}, {V::Zero, V::OneMinusF2},
    {V::Zero, V::F0}, {V::F1, V::OneMinusF2}, {V::F1, V::F0}, {V::F1, V::One}, {V::OneMinusF3, V::One},
    {V::F1, V::Zero}, {V::OneMinusF3, V::Zero}, {V::OneMinusF1, V::One}, {V::F3, V::One}, {V::OneMinusF1, V::Zero},
    {V::F3, V::Zero}, {V::F4, V::One}, {V::OneMinusF5, V::One}, {V::F4, V::Zero}, {V::OneMinusF5, V::Zero},
    {V::F5, V::One}, {V::OneMinusF4, V::One}, {V::F5, V::Zero}, {V::OneMinusF4, V::Zero},
}};
// clang-format on

const std::array<std::array<TBeamValue, 2>, 8> CCBeamOwnLookups = {{{V::F4, V::OneMinusF2},
                                                                    {V::F4, V::F0},
                                                                    {V::OneMinusF4, V::F0},
                                                                    {V::OneMinusF4, V::OneMinusF2},
                                                                    {V::OneMinusF1, V::OneMinusF4},
                                                                    {V::F3, V::OneMinusF4},
                                                                    {V::OneMinusF1, V::F4},
                                                                    {V::F3, V::F4}}};

// Finds a profile by its distance from LBeam, so the table must stay in type order: types 30 to 39
// give k from 0 to 9, and a row inserted in the middle would hand each later type the wrong shape.
// Any other type gives null, which a caller with an arbitrary type has to test. The result points
// into the constant table, so the caller does not own it.
const TBeamProfile* BeamProfileOf(TPrimType Type) {
  // The subtraction is signed on purpose of the test below: a type before LBeam becomes negative
  // and is rejected, where an unsigned difference would wrap to a large number.
  const int32_t k = static_cast<int32_t>(Type) - static_cast<int32_t>(TPrimType::LBeam);
  return k >= 0 && k < static_cast<int32_t>(kBeamProfiles.size())
             ? &kBeamProfiles[static_cast<size_t>(k)]
             : nullptr;
}

float BeamCoordValue(TBeamCoord Coord, const std::array<float, 12>& Fl) {
  switch (Coord) {
    case C::Lo:
      return -0.5f;
    case C::Hi:
      return 0.5f;
    case C::Z1:
      return Fl[0] - 0.5f;
    case C::Y1:
      return Fl[1] - 0.5f;
    case C::Z2:
      return 0.5f - Fl[2];
    case C::Y2:
      return 0.5f - Fl[3];
    case C::X1:
      return Fl[4] - 0.5f;
    case C::X2:
      return 0.5f - Fl[5];
    // Shares Fl[4] with X1 but measures from the front end: with Fl[4] = 0.2, X1 is -0.3 and X3 is
    // 0.3. The CC-beam uses it for the wall that closes its cavity.
    case C::X3:
      return 0.5f - Fl[4];
  }
  // Reached only by a code that none of the cases names.
  return 0;
}

// Turns a texture code into a number by arithmetic on the enumeration instead of a switch. This
// needs F0 to F5 to be consecutive, and the OneMinusF codes to come after F5 in the same order; a
// code added between them would read the wrong float.
float BeamValue(TBeamValue Value, const std::array<float, 12>& Fl) {
  const auto k = static_cast<int>(Value);
  // The two constants must be answered first, because the test for F0 to F5 below checks only the
  // upper end of the range.
  if (Value == V::Zero) return 0;
  if (Value == V::One) return 1;
  if (k <= static_cast<int>(V::F5)) return Fl[static_cast<size_t>(k - static_cast<int>(V::F0))];
  // The mirrored value: OneMinusF2 with Fl[2] = 0.1 gives 0.9, the height at which a Z2 edge, 0.1
  // below the top, falls in the texture.
  return 1 - Fl[static_cast<size_t>(k - static_cast<int>(V::OneMinusF0))];
}

// Adds one beam to the mesh in a fixed order: points, texture coordinates, triangles, then the
// optional flip and the final placement. The box is textured in its raw form, so the placement at
// the end does not alter the texture. Profile and P are only read. Each float goes in as given, so
// the caller is responsible for sizes that make a sensible shape.
void TVexmoElements::BuildBeam(const TBeamProfile& Profile, const TPrimParams& P) {
  // All face sets switched off: nothing to build.
  const size_t Checks = Profile.HasInner ? 7 : 6;
  // Counts how many face sets in a row are switched off, starting at set 1; a set check means
  // "leave out". Checks[0] is the flip option and not a face set, hence the + 1. Checks[7] counts
  // only for profiles with inner faces: an L-beam with sets 1 to 6 off stops here whatever
  // Checks[7] says.
  size_t Off = 0;
  while (Off < Checks && P.Checks[Off + 1]) ++Off;
  if (Off == Checks) {
    ::Beep();
    // Leaving before AddUndoPoint means that a request that builds nothing adds no undo step.
    return;
  }
  // The undo point has to come before the first change to the mesh, so that undoing removes the
  // points and texture coordinates along with the triangles.
  AddUndoPoint(Profile.Caption);
  // Offset from the profile's point numbers to mesh point numbers. If the mesh already holds 100
  // points, the twelve points of an L-beam become 100 to 111 and its triangle {2, 1, 0} becomes
  // 102, 101, 100.
  const int32_t N0 = static_cast<int32_t>(Mesh->Points.size());
  std::vector<TAffineVector> At;
  // Section points count twice, Further points once: an H-beam needs 2 * 8 + 8 = 24, an L-beam 2 *
  // 6 = 12. Section point i takes the positions 2i (back end) and 2i + 1 (front end).
  At.reserve(2 * Profile.Section.size() + Profile.Further.size());
  // Each section point gives a point at the back end and one at the front end.
  for (const auto& s : Profile.Section)
    for (const TBeamCoord x : {TBeamCoord::Lo, TBeamCoord::Hi})
      At.push_back({BeamCoordValue(x, P.Floats), BeamCoordValue(s[0], P.Floats),
                    BeamCoordValue(s[1], P.Floats)});
  // These points carry their own x and follow the section pairs. In the H-beam, whose eight
  // section points fill 0 to 15, the first further point is number 16.
  for (const auto& p : Profile.Further)
    At.push_back({BeamCoordValue(p[0], P.Floats), BeamCoordValue(p[1], P.Floats),
                  BeamCoordValue(p[2], P.Floats)});
  // All points go in, in the order of At, because N0 + t relies on it. Points that only belong to
  // a face set left out are therefore in the mesh too.
  for (const TAffineVector& p : At) AddPoint(p[0], p[1], p[2]);
  // Every look-up is made before the first triangle, also those of face sets left out.
  for (int32_t i = 0; i < Profile.Lookups; ++i)
    TexPoint(BeamValue(BeamTxLookups[static_cast<size_t>(i)][0], P.Floats),
             BeamValue(BeamTxLookups[static_cast<size_t>(i)][1], P.Floats));
  if (Profile.OwnLookups)
    for (const auto& e : CCBeamOwnLookups)
      TexPoint(BeamValue(e[0], P.Floats), BeamValue(e[1], P.Floats));
  // The box projection along the row's outward direction; each value is one the look-ups
  // already hold.
  const auto Tex = [&](const TAffineVector& p, TBeamFacing Facing) {
    // Works on the local point, not on the mesh point. For L-beam corner 8 (y at Y1, z at Z1) with
    // Fl[0] = 0.2 and Fl[1] = 0.3, y is -0.2 and z is -0.3; facing NegX this gives (0.7, 0.2),
    // which is the pair OneMinusF1, F0 of the look-up table.
    const float x = p[0], y = p[1], z = p[2];
    switch (Facing) {
      // Opposite sides run their horizontal axis in opposite directions, 0.5 - y here and y + 0.5
      // for PosX, so that an image is not mirrored on either when seen from outside.
      case F::NegX:
        return TexPoint(0.5f - y, z + 0.5f);
      case F::PosX:
        return TexPoint(y + 0.5f, z + 0.5f);
      case F::NegY:
        return TexPoint(x + 0.5f, z + 0.5f);
      case F::PosY:
        return TexPoint(0.5f - x, z + 0.5f);
      case F::NegZ:
        // Both horizontal faces put y across and x upward in the texture, with x reversed on this
        // one. L-beam points 2, 1 and 0 give (0, 1), (1, 0) and (1, 1).
        return TexPoint(0.5f - y, 0.5f - x);
      case F::PosZ:
        return TexPoint(0.5f - y, x + 0.5f);
    }
    // The six cases cover each direction used in the table; this return only completes the
    // function for other values.
    return 0;
  };
  // The outer loop goes by face set, so triangles enter the mesh grouped in the order of
  // BeamFaceSetOrder and not in the order of the table's rows.
  for (const uint8_t Set : BeamFaceSetOrder) {
    if (P.Checks[Set]) continue;
    // A set may have several rows, for instance both the top of an L-beam's upright and the top of
    // its foot are in set 1, so the search does not stop at the first match. Inner rows all have
    // set 7 but face different ways, which is why the direction is stored per row and not derived
    // from the set.
    for (const TBeamRow& Row : Profile.Rows) {
      if (Row.Set != Set) continue;
      // The same corner number serves twice: with N0 added it names the mesh point, without it the
      // local position from which the texture coordinate is projected.
      for (const auto& t : Row.Triangles)
        AddTriangle(N0 + t[0], N0 + t[1], N0 + t[2], Tex(At[t[0]], Row.Facing),
                    Tex(At[t[1]], Row.Facing), Tex(At[t[2]], Row.Facing), Row.Smooth);
    }
  }
  // Done once after the loop, when the triangles of all included sets are present.
  if (P.Checks[0]) FlipNewTriangles();
  // N0 marks where this beam's points begin, so points that were there before are not part of the
  // range. It comes last because the texture projection expects the unshifted box.
  ShiftAlignPoints(static_cast<size_t>(N0), P, 0);
}

// Like the nine methods below, this dereferences the profile without a null test. That holds as
// long as the type lies within the ten entries from LBeam on, so a type moved out of that range
// needs its method changed too.
void TVexmoElements::BuildLBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::LBeam), P);
}
// The cavity is open on the +y side, so it has three inner walls and uses Fl[0] to Fl[2] for its
// points; Y2 and with it Fl[3] do not occur.
void TVexmoElements::BuildCBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::CBeam), P);
}
// Fully enclosed tunnel along x: four inner walls, all in set 7, so Checks[7] removes them
// together and leaves the outside alone.
void TVexmoElements::BuildOBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::OBeam), P);
}
// The recesses at both sides count as outer faces. Switching off set 2, for example, removes the
// underside of the beam and also the undersides of its upper flange.
void TVexmoElements::BuildHBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::HBeam), P);
}
// No point of this profile uses Hi for z: the stem ends at Z2, so Fl[2] = 0.2 lowers the top to
// 0.3 instead of making a wall thinner.
void TVexmoElements::BuildTBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::TBeam), P);
}
// Two tunnels, along x and along y, cross in the middle. The openings need points at X1 and X2,
// which brings in Fl[4] and Fl[5]; top and bottom remain closed.
void TVexmoElements::BuildOOBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::OOBeam), P);
}
// Adds a vertical shaft to the two tunnels: points 32 to 35 frame its opening in the top and 36 to
// 39 the one in the bottom, 40 points in all. It uses the whole shared look-up table.
void TVexmoElements::BuildOOOBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::OOOBeam), P);
}
// Has the shaft opening in the top only. Its bottom is two plain triangles and the floor at Z1 is
// closed by inner triangles, so it ends at point 35.
void TVexmoElements::BuildOCBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::OCBeam), P);
}
// The highest points lie at Z2, as in the T-beam, and there is no inner face looking down, so the
// crossing channels are open at the top.
void TVexmoElements::BuildOCCBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::OCCBeam), P);
}
// The cavity stops at X3 and does not run through, so its points cannot be back and front pairs:
// Section is empty and all sixteen are in Further. The edges at X3 need texture values with F4,
// which first occur at entry 42 of the shared table, while this profile takes entries 0 to 33; the
// eight look-ups of its own supply them. The closing wall is in set 4, so Checks[4] removes it
// together with the back face.
void TVexmoElements::BuildCCBeam(const TPrimParams& P) {
  BuildBeam(*BeamProfileOf(TPrimType::CCBeam), P);
}
