#pragma once

// The frame selections and formula texts of the skeleton editor's motion commands (the commands
// themselves are TSkelViewA's, bone_motion.cpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The key frames of "recalc middle frames" from the selected rows: one run of adjacent rows
// that does not cover every row (Start its first, End its last row), or two runs of which the
// first begins at row 0 and the second ends at the last row (a run wrapping around the end:
// Start the second run's first row, End the first run's last row). Count is the number of
// frames strictly between. No row selected: true with Start = End = -1 and Count 0 (the bone
// list refuses it). Any other selection: false.
bool MiddleFrameKeys(const std::vector<bool>& Selected, int32_t& Start, int32_t& End,
                     int32_t& Count);

// A bone reference of a motion formula: a component (0..5: position X, Y, Z, rotation X, Y, Z)
// of bone Bone.
struct TBoneFormulaRef {
  int32_t Component = 0;
  int64_t Bone = 0;
};
// Every "PosXB", "PosYB", "PosZB", "RotXB", "RotYB" or "RotZB" (exact letter case) followed by
// a decimal number replaced, earliest first, by "(" + Placeholder(k) + ")" for the k-th
// reference. False when a name is not followed by a digit.
bool ReplaceBoneFormulaRefs(std::string_view Text, const std::string& Placeholder, std::string& Out,
                            std::vector<TBoneFormulaRef>& Refs);

// The names a motion formula may use, in the order they are put in.
inline constexpr std::string_view kMotionFormulaNames[] = {
    "SFCount", "SSPosX", "SSPosY", "SSPosZ", "ESPosX", "ESPosY", "ESPosZ", "SSRotX",
    "SSRotY",  "SSRotZ", "ESRotX", "ESRotY", "ESRotZ", "SN",     "Pi",     "N",
    "PosX",    "PosY",   "PosZ",   "RotX",   "RotY",   "RotZ"};

inline constexpr const char* kMotionFormulaHelp =
    "  Available actions :\r\n+, -, *, /, ^\r\n  Available functinons :\r\nSin, Cos, Tan, Arcsin, "
    "Arccos, ArcTan, Exp, Ln, Log,\r\nSign, Not, Abs, Sqrt, Sqr, Int, Frac, Trunc, Round, Pi\r\n  "
    "Special functinons :\r\nPosX, PosY, PosZ  - current bone position by x, y, z\r\nRotX, RotY, "
    "RotZ  - current bone rotation by x, y, z\r\nssPosX, ssPosY, ssPosZ - bone position in first "
    "selected frame by x, y, z\r\nesPosX, esPosY, esPosZ - bone position in end selected frame by "
    "x, y, z\r\nssRotX, ssRotY, ssRotZ, esRotX, esRotY, esRotZ - same for rotations.\r\nPosXB7 - "
    "bone 7 position by x.\r\nPosYB5, PosZB8, RotXB3, RotYB1, RotZB12 - same.\r\nN, sN, sfCount - "
    "frame number, selected frame number, sel frames count";
