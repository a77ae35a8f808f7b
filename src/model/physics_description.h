#pragma once

// The model's physics description: rigid bodies, the collision geometries (geoms) attached to
// them and the joints between bodies, with the parameters a rigid-body engine needs. Nothing
// here simulates; the description is only edited, drawn and stored.
//
// The lists belong to the document and stay outside the undo history. Geoms and joints refer
// to bodies by a stable id that the list hands out and never reuses, so a reference to a
// deleted body simply finds nothing and counts as none.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector_types.h"

// Shape types (one byte): 1..4 for bodies, 1..9 for geoms; other values are carried along.
enum : uint8_t {
  stNone = 0,
  stBox = 1,
  stSphere = 2,
  stCylinder = 3,
  stCapsule = 4,
  stCone = 5,
  stPlane = 6,
  stTriMesh = 7,
  stCCylinder = 8,
  stRay = 9
};

// The twelve joint parameters, in file order.
enum TJointParam : int32_t {
  jpLoStop,
  jpHiStop,
  jpVel,
  jpFMax,
  jpFudgeFactor,
  jpBounce,
  jpCFM,
  jpStopERP,
  jpStopCFM,
  jpSuspensionERP,
  jpSuspensionCFM,
  jpTagF,
  JointParamCount
};
using TJointParams = std::array<float, JointParamCount>;

// The id of no body.
inline constexpr uint32_t NoBody = 0;

// One body or geom.
struct TVXMPhysBodGe {
  // Handed out by the list; never 0 for a listed record.
  uint32_t Id = NoBody;
  bool IsBody = false;
  uint8_t Shape = stNone;
  std::string Name;
  // A body's in model space; a geom's relative to its body.
  TAffineVector Position{};
  TAffineVector Size{};
  TQuaternion Rotation = IdentityQuaternion;
  float Density = 0;
  float Mass = 0;
  // 0, 1 or 2: how cylinders, capsules and cones lie.
  int32_t Axis = 0;
  float Tag = 0;
  // A geom's meshes by name, each followed by CR LF; bodies keep it empty.
  std::string MeshLinks;
  // Mesh indexes read from a file, turned into MeshLinks once the meshes are known.
  std::vector<int32_t> MeshIndexes;
  // The preview's colour; not stored in the file.
  TVector Color{1, 1, 1, 1};
  // The owning body of a geom; NoBody for a body.
  uint32_t Parent = NoBody;
  bool Enabled = true;
  bool Gravity = true;
  bool FiniteRot = false;
  bool AutoDisable = false;
  bool AutoDisableDef = true;
  float AutoDisableLinear = 0;
  float AutoDisableAngular = 0;
  float AutoDisableTime = 0;
  int32_t AutoDisableSteps = 0;
};

struct TPhysJointRec {
  uint8_t JointType = 0;
  // Bodies of the same list by id; NoBody, or an id no longer listed, is none.
  uint32_t Body1 = NoBody;
  uint32_t Body2 = NoBody;
  TQuaternion Axis1 = IdentityQuaternion;
  TQuaternion Axis2 = IdentityQuaternion;
  TAffineVector Anchor{};
  TJointParams Params{};
};

// Bodies and geoms in one list, in the order the user sees.
class TBodyAList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TVXMPhysBodGe& GetItem(int32_t Index) { return FItems.at(static_cast<size_t>(Index)); }
  const TVXMPhysBodGe& GetItem(int32_t Index) const {
    return FItems.at(static_cast<size_t>(Index));
  }
  const std::vector<TVXMPhysBodGe>& Items() const { return FItems; }

  // Appends Record under a new id and returns that id.
  uint32_t Add(TVXMPhysBodGe Record);
  void DeleteItem(int32_t Index);
  void Clear() { FItems.clear(); }

  // ASCII case ignored; -1 when none.
  int32_t IndexOfName(std::string_view Name) const;
  // Base followed by the first number from 1 that no record is named.
  std::string UniqueName(std::string_view Base) const;
  int32_t IndexOfId(uint32_t Id) const;
  const TVXMPhysBodGe* ById(uint32_t Id) const;
  int32_t CountGeoms(uint32_t Body) const;
  // The bodies' names in order, each followed by CR LF.
  std::string BodyNamesText() const;
  // The record's number among the bodies; -1 when it is no listed body.
  int32_t BodyIndexOf(uint32_t Id) const;
  // The id of body N; NoBody when out of range.
  uint32_t BodyByIndex(int64_t N) const;
  int32_t BodyCount() const;

 private:
  std::vector<TVXMPhysBodGe> FItems;
  uint32_t FLastId = NoBody;
};

class TJointsAList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TPhysJointRec& GetItem(int32_t Index) { return FItems.at(static_cast<size_t>(Index)); }
  const TPhysJointRec& GetItem(int32_t Index) const {
    return FItems.at(static_cast<size_t>(Index));
  }
  const std::vector<TPhysJointRec>& Items() const { return FItems; }
  void Add(const TPhysJointRec& Joint) { FItems.push_back(Joint); }
  void DeleteItem(int32_t Index) { FItems.erase(FItems.begin() + Index); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TPhysJointRec> FItems;
};

// The document's physics: the two lists and the mesh names the geoms link to.
struct TPhysicsDescription {
  TBodyAList Bodies;
  TJointsAList Joints;
  // The model's mesh names, each followed by CR LF.
  std::string MeshNames;

  bool Empty() const { return Bodies.Empty() && Joints.Empty(); }
  void Clear() {
    Bodies.Clear();
    Joints.Clear();
  }
};

// The lines of a text, split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> TextLines(std::string_view Text);

// I when 1 <= I <= 9 (7 for joints); -1 otherwise.
int32_t ShapeFromIndex(int32_t I);
int32_t JointTypeFromIndex(int32_t I);
const char* ShapeName(uint8_t Shape);
// Empty above 7.
const char* JointTypeName(uint8_t Type);
std::string ShapeNamesText(bool IsBody);
std::string JointTypeNamesText();

// ---- Mesh links ----

// Every geom line and MeshNames line equal to OldName (ASCII case ignored) becomes NewName.
void RenameMeshLinks(TPhysicsDescription& Physics, std::string_view OldName,
                     std::string_view NewName);
// The MeshLinks of every record from First on rebuilt from its MeshIndexes by MeshNames;
// indexes outside the names are skipped. Earlier records keep their links (an added file's
// indexes say nothing about the records that were there before).
void MeshLinkNamesFromIndexes(TPhysicsDescription& Physics, int32_t First = 0);
// Drops every geom link that names no line of MeshNames.
void RemoveMissingMeshLinks(TPhysicsDescription& Physics);
// Takes the meshes' new names and drops the links to meshes that are gone.
void SetPhysicsMeshNames(TPhysicsDescription& Physics, std::string MeshNames);

// Appends Source's records after Target's: Source's MeshIndexes move by MeshBase, its joints
// keep their own bodies (a joint with no body keeps none).
void AppendPhysics(TPhysicsDescription& Target, const TPhysicsDescription& Source,
                   int32_t MeshBase);
