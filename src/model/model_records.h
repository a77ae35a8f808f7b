#pragma once

// The records of the in-memory model: meshes with their points, texture layers, face groups,
// bone weights, proxies and vertex animations. Every subsystem reads and writes them directly.
//
// Plain-data records that the files store byte for byte are packed and trivially copyable, so
// readers and writers can move whole arrays of them at once; their sizes are checked below.
// Records holding strings or arrays are ordinary value types (deep copies on assignment); they
// have no fixed byte size, and the file codecs write them field by field.
//
// Flag bytes inside packed records are uint8_t, not bool: a file may hold any nonzero value
// there (meaning true), and such a byte loaded into a bool would be undefined. Test them for
// nonzero (or use the Is... accessors); store 0 or 1. Flags of unpacked records are bool,
// because their codecs convert each byte on reading.
//
// Vectors inside packed records are TPackedVector3/TPackedVector4 rather than TAffineVector:
// a std::array there may lie misaligned, and references into it would be undefined.
// For the same reason never bind a reference to a field of a packed record: pass a copy to
// templates taking const T& (std::max, EXPECT_EQ: write int32_t{t.P0}), swap by hand. No compiler
// warns of it here (not even std::swap); the sanitizer build's test run fails on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Names of meshes, face groups, proxies and materials compare with SameTextAscii.
#include "engine/ascii_text.h"
#include "engine/vector_types.h"

#pragma pack(push, 1)

// Three floats with byte alignment, for vectors inside packed records. Converts to and from
// TAffineVector; components are read with [] and written with Set.
struct TPackedVector3 {
  float V[3] = {0, 0, 0};

  TPackedVector3() = default;
  TPackedVector3(const TAffineVector& v) : V{v[0], v[1], v[2]} {}
  operator TAffineVector() const { return {V[0], V[1], V[2]}; }
  float operator[](int i) const { return V[i]; }
  void Set(int i, float value) { V[i] = value; }
};

// Four floats with byte alignment (RGBA colours inside packed records).
struct TPackedVector4 {
  float V[4] = {0, 0, 0, 0};

  TPackedVector4() = default;
  TPackedVector4(const TVector& v) : V{v[0], v[1], v[2], v[3]} {}
  operator TVector() const { return {V[0], V[1], V[2], V[3]}; }
  float operator[](int i) const { return V[i]; }
  void Set(int i, float value) { V[i] = value; }
};

// One point of a mesh (15 bytes).
struct TPointA {
  float X = 0;
  float Y = 0;
  float Z = 0;
  uint8_t Selected = 0;
  // The point's full-weight bone while the mesh has no bone-weight lists.
  int16_t Bone = 0;

  bool IsSelected() const { return Selected != 0; }
  TAffineVector Position() const { return {X, Y, Z}; }
  void SetPosition(const TAffineVector& p) {
    X = p[0];
    Y = p[1];
    Z = p[2];
  }
};

// One texture coordinate of one layer (9 bytes).
struct TTexturPoint {
  float U = 0;
  float V = 0;
  uint8_t Selected = 0;

  bool IsSelected() const { return Selected != 0; }
};

// One triangle (41 bytes). TexInd[L][C] is the index into texture layer L of corner C
// (corners 0, 1, 2 are P0, P1, P2).
struct TTrigA {
  int32_t P0 = 0;
  int32_t P1 = 0;
  int32_t P2 = 0;
  int32_t TexInd[2][3] = {{0, 0, 0}, {0, 0, 0}};
  uint8_t Selected = 0;
  // Bit g set: the triangle belongs to smoothing group g + 1. 0: flat, drawn with its own normal.
  uint32_t SmoothGroups = 0;

  bool IsSelected() const { return Selected != 0; }
  // Point index of corner 0..2; any other corner number gives -1.
  int32_t Corner(int c) const { return c == 0 ? P0 : c == 1 ? P1 : c == 2 ? P2 : -1; }
  // The texture indices of layer 0 or 1 at corners 0, 1, 2, as values: loop over these rather
  // than over TexInd[Layer], whose elements may lie misaligned.
  std::array<int32_t, 3> TexCorners(int Layer) const {
    return {TexInd[Layer][0], TexInd[Layer][1], TexInd[Layer][2]};
  }
  void SetCorner(int c, int32_t point) {
    if (c == 0)
      P0 = point;
    else if (c == 1)
      P1 = point;
    else if (c == 2)
      P2 = point;
  }
  // True when the triangle belongs to smoothing group 1..32.
  bool InSmoothGroup(int group) const;
};

// One node of a proxy spline (41 bytes, the native file's node record).
struct TProxySplineNode {
  TPackedVector3 Position;
  // Scale across the path: the bent mesh's local X and local Z.
  float Scale1 = 0;
  float Scale2 = 0;
  float Extra1 = 0;  // carried along, not interpreted
  // Degrees, a turn about the direction of the spline.
  float Rotation = 0;
  float Extra2 = 0;  // carried along, not interpreted
  float Extra3 = 0;  // carried along, not interpreted
  // Up axis: 0..5 for +X, +Y, +Z, -X, -Y, -Z.
  int32_t Up = 0;
  // On an inner node: the path turns a corner there.
  uint8_t Bend = 0;

  bool IsBend() const { return Bend != 0; }
};

#pragma pack(pop)

static_assert(sizeof(TPackedVector3) == 12 && sizeof(TPackedVector4) == 16);
static_assert(sizeof(TPointA) == 15);
static_assert(sizeof(TTexturPoint) == 9);
static_assert(sizeof(TTrigA) == 41);
static_assert(sizeof(TProxySplineNode) == 41);
// The fields' places: files, the clipboard and undo snapshots hold these bytes as they are.
static_assert(offsetof(TPointA, Selected) == 12 && offsetof(TPointA, Bone) == 13);
static_assert(offsetof(TTexturPoint, V) == 4 && offsetof(TTexturPoint, Selected) == 8);
static_assert(offsetof(TTrigA, P2) == 8 && offsetof(TTrigA, TexInd) == 12 &&
              offsetof(TTrigA, Selected) == 36 && offsetof(TTrigA, SmoothGroups) == 37);
static_assert(offsetof(TProxySplineNode, Scale1) == 12 && offsetof(TProxySplineNode, Up) == 36 &&
              offsetof(TProxySplineNode, Bend) == 40);
static_assert(std::is_trivially_copyable_v<TPointA> && std::is_trivially_copyable_v<TTexturPoint> &&
              std::is_trivially_copyable_v<TTrigA> &&
              std::is_trivially_copyable_v<TProxySplineNode>);

// Bit mask of smoothing group 1..32; 0 for any other number.
constexpr uint32_t SmoothGroupBit(int group) {
  return group >= 1 && group <= 32 ? uint32_t{1} << (group - 1) : 0;
}

inline bool TTrigA::InSmoothGroup(int group) const {
  return (SmoothGroups & SmoothGroupBit(group)) != 0;
}

using TTexturPoints = std::vector<TTexturPoint>;

// One face group: triangles sharing a material.
struct TFaceA {
  std::vector<TTrigA> FgTrig;
  std::string Name;
  std::string Material;
  // The lightmap material, used with texture layer 1.
  std::string Material2;
  bool Visible = false;
};
using TFaceAs = std::vector<TFaceA>;

// One bone influence (8 bytes). Naturally laid out without gaps, so it stays aligned and
// arrays of it can still be copied as raw bytes.
struct TVertexBoneWeightA {
  int32_t BoneID = 0;
  float Weight = 0;
};
static_assert(sizeof(TVertexBoneWeightA) == 8 && std::is_trivially_copyable_v<TVertexBoneWeightA>);

// One weight slot: one entry per point of the mesh.
using TVertexBoneWeightAs = std::vector<TVertexBoneWeightA>;
// The slots of a mesh, one per bone per vertex; empty when the points' own Bone applies.
using TVertexBoneWeightAss = std::vector<TVertexBoneWeightAs>;

enum TMeshType : uint8_t { mtMesh = 0, mtProxy = 1 };
enum TProxyType : uint8_t { ptNone = 0, ptSpline = 1, ptWayPoint = 2 };

// 24 opaque bytes carried with a way point.
struct TWayPointLink {
  std::array<uint32_t, 6> Data{};
};
static_assert(sizeof(TWayPointLink) == 24);
using TWayPointLinks = std::vector<TWayPointLink>;

struct TWayPointNode {
  int32_t Value = 0;
  uint8_t Flag = 0;
  TAffineVector Position{};
  TAffineVector VectorA{};
  TWayPointLinks Links;
  TAffineVector VectorB{};
  TAffineVector VectorC{};
};
using TWayPointNodes = std::vector<TWayPointNode>;
using TProxySplineNodes = std::vector<TProxySplineNode>;

// A proxy item's placement as the native file stores it: the position (row 3 of the matrix),
// the rotation of rows 0 to 2 as a quaternion (vector part, then scalar) and their lengths.
struct TProxyPlacement {
  TAffineVector Position{};
  TQuaternion Rotation{{0, 0, 0}, 1};
  TAffineVector Scale{1, 1, 1};
};

// One placed copy of another mesh.
struct TProxyItem {
  bool Visible = false;
  bool ChildsVisible = false;
  // Index of the source mesh in MeshA1, resolved from MeshName; -1 for none.
  int32_t MeshIndex = 0;
  TMatrix Matrix{};
  // The fields Matrix was composed from (read from a file, or made by the proxy page). A save
  // writes them again while Matrix is still exactly their matrix: the fields cannot be taken
  // back out of a matrix without rounding, and a placement must not creep at every save.
  TProxyPlacement Placement;
  bool Expand = false;
  // Name of the parent item in the same list; no match makes this a root item.
  std::string ParentName;
  std::string Name;
  std::string MeshName;
  std::string Text1;
  std::string Text2;
  std::string Text3;
  // 0 none, 1 mirror in X, 2 in Y, 3 in Z.
  uint8_t Mirror = 0;
  TProxyType ProxyType = ptNone;
  int32_t SplineMeshCount = 0;
  // Scale along the path, start indent, indent between meshes.
  std::array<float, 3> SplineIndent{};
  uint8_t Spare1 = 0;
  // The proxy panel's selected spline node; CopyMeshA leaves it as it was.
  int32_t SelNode = 0;
  TProxySplineNodes SplineNodes;
  TWayPointNodes WayPoints;
  uint8_t Spare2 = 0;
};

struct TProxyList {
  std::vector<TProxyItem> Items;
  int32_t SelProxy = 0;
};

// A proxy list with the index of the mesh that owns it (gathered by the native file).
struct TProxyListA : TProxyList {
  int32_t MeshIndex = 0;
};
using TProxyListAs = std::vector<TProxyListA>;

// Vertex animation of one mesh: a frame holds one position per point.
using TMFrame = std::vector<TAffineVector>;
using TMAnim = std::vector<TMFrame>;
using TMAinms = std::vector<TMAnim>;

// One mesh of the model.
struct TMeshA {
  std::string Name;
  std::vector<TPointA> Points;
  // Two independent texture-coordinate layers, named by the triangles' TexInd.
  std::array<TTexturPoints, 2> Textr1;
  TFaceAs FaceG;
  bool Visible = false;
  TVertexBoneWeightAss BoneWeights;
  TMeshType MeshType = mtMesh;
  TProxyList Proxies;
  // The proxy panel's current item, recorded with every proxy undo point.
  int32_t ProxyInd = 0;
  // The mesh belongs to the morph collection MorphName and keeps MAnims.
  bool VertexAnim = false;
  std::string MorphName;
  TMAinms MAnims;
};
using TMeshAs = std::vector<TMeshA>;

// Makes Dst an independent deep copy of Src. Exceptions: each proxy item of Dst keeps its own
// SelNode (0 for items the copy adds), and MAnims is copied only when VertexAnim is set.
void CopyMeshA(TMeshA& Dst, const TMeshA& Src);

// Deep copy of one face group.
void CopyFaceA(TFaceA& Dst, const TFaceA& Src);

// Orders the corners B, C, D of a triangle so that the one equal to point A comes first:
// (B, C, D) when A = B, (C, B, D) when A = C, else (D, B, C).
void PutSharedIndexFirst(int32_t A, int32_t B, int32_t C, int32_t D, int32_t& R1, int32_t& R2,
                         int32_t& R3);
