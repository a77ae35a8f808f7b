/*
 * Gives editor-created animations and collections their start values, names collider types, and
 * holds the constant texts and axis vectors shared by the editors. The functions keep no state and
 * the tables are constant. The tables are read by position, so the order of their rows is part of
 * their meaning.
 */
#include "model/model_records_ext.h"

#include <utility>

TSkelAnim NewSkelAnim(std::string name) {
  TSkelAnim anim;
  anim.Name = std::move(name);
  anim.Mode = maLoop;
  anim.Interval = 100;
  return anim;
}

TMorphAnim NewMorphAnim(std::string name) {
  TMorphAnim anim;
  anim.Name = std::move(name);
  anim.Mode = maLoop;
  anim.Interval = 1000;
  return anim;
}

TMorphCol NewMorphCol(std::string name) {
  TMorphCol col;
  col.Name = std::move(name);
  col.SelAnim = -1;
  col.SelFrame = -1;
  col.SelThird = -1;
  return col;
}

const char* ColliderTypeName(uint8_t colliderType) {
  switch (colliderType) {
    case ctSphere:
      return "Sphere";
    case ctCapsule:
      return "Capsule";
    case ctCylinder:
      return "cylinder";
    case ctBox:
      return "Box";
    default:
      return "Unknown";
  }
}

// The rows are not numbered bit by bit: 3 is z alone and 4 is x with y. Three characters and the
// closing zero fill each row.
const char AxisLockNames[8][4] = {"...", "x..", ".y.", "..z", "xy.", "x.z", ".yz", "xyz"};
const char KeepGridNames[2][2] = {".", "g"};
const char RotateAxisNames[4][2] = {"x", "y", "z", "s"};

const char ProjectionAxisList[] = " + X\r\n + Y\r\n + Z\r\n \x96 X\r\n \x96 Y\r\n \x96 Z\r\n";
const char PlaneCutAxisList[] = " X\r\n Y\r\n Z\r\n";

// Rows follow the lines of ProjectionAxisList, so reorder both together. In each row Third is the
// cross product Direction x Second, e.g. Y x -X = Z.
const std::array<TProjectionAxes, 6> ProjectionAxes{{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
}};

// The Pos rows use all 48 bytes, 47 characters and the closing zero; a longer text needs a larger
// bound here and in the header.
const char BoneFormulaPresets[6][48] = {
    "PosX\r\nSin(Pi/4 *SN +0 *Pi/4)\r\n0 *Pi/4\r\nPosXB1\r\n",
    "PosY\r\nSin(Pi/4 *SN +0 *Pi/4)\r\n0 *Pi/4\r\nPosYB1\r\n",
    "PosZ\r\nSin(Pi/4 *SN +0 *Pi/4)\r\n0 *Pi/4\r\nPosZB1\r\n",
    "RotX\r\nRotXB1\r\nSin(Pi/8 *SN +0 *Pi/8) *Pi/8\r\n",
    "RotY\r\nRotYB1\r\nSin(Pi/8 *SN +0 *Pi/8) *Pi/8\r\n",
    "RotZ\r\nRotZB1\r\nSin(Pi/8 *SN +0 *Pi/8) *Pi/8\r\n",
};

