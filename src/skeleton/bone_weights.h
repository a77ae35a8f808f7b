#pragma once

// The weight tools of a mesh's points: the sums, normalising, the root rule, the weights a
// formula gives and the listing of every point's bones. The skeleton editor's commands on them
// are TSkelViewA's (bone_weights.cpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// The point's weights for Bone summed over all layers.
float PointBoneWeight(const TMeshA& Mesh, size_t Point, int32_t Bone);
// The point's weights summed over all layers.
float PointWeightSum(const TMeshA& Mesh, size_t Point);
// True when the point follows the root bone only: without layers its bone number is 0; with
// layers each of its entries with a non-zero weight names bone 0, or it has no such entry.
bool IsRootPoint(const TMeshA& Mesh, size_t Point);
// Each point's weights divided by their sum (when the sum is not 0).
void NormalizeBoneWeights(TMeshA& Mesh);

// The weight "formula" gives each selected point for Bone at BonePos (Values gets one value per
// selected point, in point order). Throws EFormulaError before anything is written.
void FormulaBoneWeights(const TMeshA& Mesh, int32_t Bone, const TAffineVector& BonePos,
                        std::string_view Formula, std::vector<float>& Values);

// The listing of "Show bones weight": the selected points, or every point when none is.
std::string BonesInfoText(const TMeshA& Mesh);

// The names a weight formula may use, in the order they are put in.
inline constexpr std::string_view kWeightFormulaNames[] = {"BnX", "BnY",   "BnZ",   "BDX", "BDY",
                                                           "BDZ", "MaxBd", "MinBd", "BD",  "VW",
                                                           "Pi",  "X",     "Y",     "Z",   "W"};

inline constexpr const char* kWeightFormulaHelp =
    "  Available actions :\r\n+, -, *, /, ^\r\n  Available functinons :\r\nSin, Cos, Tan, Arcsin, "
    "Arccos, ArcTan, Exp, Ln, Log,\r\nSign, Not, Abs, Sqrt, Sqr, Int, Frac, Trunc, Round, Pi\r\n  "
    "Special functinons :\r\nBD        - Bone Distance. [10e-5..10e5]\r\nBDX, BDY, BDZ - Bone "
    "distance by x, y, z\r\nMaxBD - Maximum Bone Distance. [10e-5..10e5]\r\nMinBD  - Minimum "
    "Bone Distance. [10e-5..10e5]\r\nX, Y, Z  - point position by x, y, z\r\nBnX, BnY, BnZ  - "
    "bone position by x, y, z\r\nW, VW - weight and vertex weight";
