#pragma once

// Auto smooth: the triangles of one face group get their smoothing bits from the geometry.
// Triangles that meet at a point with normals closer than an angle end in one smooth group;
// each group gets one bit, chosen so that two groups touching at a point never share it (the
// largest group first, so it gets bit 0). Flat groups and lone triangles get no bit. The worker
// behind the smoothing-groups window's "Auto smooth" and the script bridge's command of the
// same name; the caller adds the undo point and asks for the display rebuild. It follows the
// mesh library's conventions (mesh_helpers.h).

#include <cstdint>
#include <string>
#include <vector>

#include "model/model_records.h"

// The flatness threshold (radians) when no flat value is given: a group whose consecutive
// triangles all turn less than this is flat.
inline constexpr float AutoSmoothFlatness = 0.01f;

// Gives the triangles of the face group their smoothing bits for the angle (degrees, clamped to
// 0..180). With UseFlatValue the flatness threshold is FlatValue degrees, else
// AutoSmoothFlatness radians; a flat group is smoothed only with SmoothFlat. A triangle without
// a normal (zero area, a corner beyond the points) is nobody's neighbour. Returns the number
// of groups given a bit; a test-only run changes nothing and returns 1 as soon as it finds
// something to do (a bit to clear, a group to give a bit), else 0. A group whose points already
// touch groups of all 32 bits takes bit 0: a beep, and "Error BitInd1." goes to Messages when
// given. A proxy mesh or a bad face group: 0. Running out of memory throws std::runtime_error
// with the text of AutoSmoothErrorText before anything changed.
int32_t AutoSmoothTriangles(TMeshA& Mesh, int32_t FaceGroup, bool UseFlatValue, float Angle,
                            float FlatValue, bool TestOnly, bool SmoothFlat,
                            std::vector<std::string>* Messages = nullptr);

// "Autosmooth error <Stage>.": the report of a stage that failed.
std::string AutoSmoothErrorText(int32_t Stage);
