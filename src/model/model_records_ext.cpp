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

const std::array<const char*, 8> AxisLockNames{"...", "x..", ".y.", "..z",
                                               "xy.", "x.z", ".yz", "xyz"};
const std::array<const char*, 2> KeepGridNames{".", "g"};
const std::array<const char*, 4> RotateAxisNames{"x", "y", "z", "s"};

const char* const ProjectionAxisList = " + X\r\n + Y\r\n + Z\r\n \x96 X\r\n \x96 Y\r\n \x96 Z\r\n";
const char* const PlaneCutAxisList = " X\r\n Y\r\n Z\r\n";

const std::array<TProjectionAxes, 6> ProjectionAxes{{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
}};

const std::array<const char*, 6> BoneFormulaPresets{
    "PosX\r\nSin(Pi/4 *SN +0 *Pi/4)\r\n0 *Pi/4\r\nPosXB1\r\n",
    "PosY\r\nSin(Pi/4 *SN +0 *Pi/4)\r\n0 *Pi/4\r\nPosYB1\r\n",
    "PosZ\r\nSin(Pi/4 *SN +0 *Pi/4)\r\n0 *Pi/4\r\nPosZB1\r\n",
    "RotX\r\nRotXB1\r\nSin(Pi/8 *SN +0 *Pi/8) *Pi/8\r\n",
    "RotY\r\nRotYB1\r\nSin(Pi/8 *SN +0 *Pi/8) *Pi/8\r\n",
    "RotZ\r\nRotZB1\r\nSin(Pi/8 *SN +0 *Pi/8) *Pi/8\r\n",
};

