#pragma once

// The ten straight beams as data: each profile lists its points (coordinates as expressions of
// the float parameters f0..f5), how many entries of the shared texture look-ups it makes, and
// its triangle rows grouped into face sets that check boxes leave out. One routine
// (TVexmoElements::BuildBeam) builds any of them.
//
// Frame: the beam fills the box -0.5..0.5, x along the beam (back -0.5, front +0.5), y across
// (left -0.5, right +0.5), z up. Triangles wind anticlockwise seen from outside; texture
// coordinates are the box projection of each corner along its row's outward direction.

#include <array>
#include <cstdint>
#include <vector>

#include "primitives/vexmo_elements.h"

// A coordinate of a beam point: the box sides and the inner planes the floats place.
enum class TBeamCoord : uint8_t {
  Lo,  // -0.5
  Hi,  // +0.5
  Z1,  // f0 - 0.5
  Y1,  // f1 - 0.5
  Z2,  // 0.5 - f2
  Y2,  // 0.5 - f3
  X1,  // f4 - 0.5
  X2,  // 0.5 - f5
  X3,  // 0.5 - f4
};

// The outward direction of a row's faces.
enum class TBeamFacing : uint8_t { NegX, PosX, NegY, PosY, NegZ, PosZ };

// A texture look-up value: 0, 1, fk or 1 - fk.
enum class TBeamValue : uint8_t {
  Zero,
  One,
  F0,
  F1,
  F2,
  F3,
  F4,
  F5,
  OneMinusF0,
  OneMinusF1,
  OneMinusF2,
  OneMinusF3,
  OneMinusF4,
  OneMinusF5,
};

struct TBeamRow {
  // The check box that leaves the row out: 1 "No Top", 2 "No Bottom", 3 "No Front", 4 "No
  // Back", 5 "No Left", 6 "No Right", 7 "No Inner".
  uint8_t Set;
  uint32_t Smooth;
  TBeamFacing Facing;
  std::vector<std::array<uint8_t, 3>> Triangles;
};

struct TBeamProfile {
  const char* Caption;
  // Leading entries of BeamTxLookups looked up before the first triangle.
  int32_t Lookups;
  // The profile has a "No Inner" check box (check 7).
  bool HasInner;
  // The CC-beam's eight own look-ups follow the shared ones.
  bool OwnLookups;
  // Section points (y, z): point 2k at the back end, 2k + 1 at the front end of section point
  // k. The further points (x, y, z) follow them.
  std::vector<std::array<TBeamCoord, 2>> Section;
  std::vector<std::array<TBeamCoord, 3>> Further;
  std::vector<TBeamRow> Rows;
};

// The shared texture look-ups, (u, v) each.
extern const std::array<std::array<TBeamValue, 2>, 114> BeamTxLookups;
extern const std::array<std::array<TBeamValue, 2>, 8> CCBeamOwnLookups;

// The profile of a beam type; nullptr for any other type.
const TBeamProfile* BeamProfileOf(TPrimType Type);

// The face sets in the order their triangles are inserted.
inline constexpr std::array<uint8_t, 7> BeamFaceSetOrder{2, 5, 4, 1, 3, 6, 7};

float BeamCoordValue(TBeamCoord Coord, const std::array<float, 12>& F);
float BeamValue(TBeamValue Value, const std::array<float, 12>& F);
