#pragma once

// The engine's own reader of the native file, for previews: a read-only vector-file class that
// loads a ".vxm" file into any engine mesh holder (a free form or an actor) without the
// editor's model. Materials go into the holder's material library, meshes into plain or skinned
// mesh objects with the engine's stock face groups (a mesh with a lightmap layer gets one vertex
// per corner, so that its lightmap draws), bones and frames into its skeleton and, for an actor,
// the skeleton animations into its animation list. The chunks the engine has no place for are
// parsed into the module state below.
//
// It reads with the editor's chunk readers in their strict form, which fail where the editor's
// reader goes on. Every failure reaches the caller as EAssertionFailed "Something wrong in
// GLFileVXM ." with the first failure's text as its inner text; what was added to the holder
// before the failure stays there (the caller frees its copy). File > Open never comes here.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_file.h"
#include "model/model_records_ext.h"
#include "model/physics_description.h"
#include "vxmfile/vxm_side_arrays.h"

// The records the module fills, shaped like the model's but without the editor's own fields.
namespace VexmoUtils {

// One bone while the skeleton is read.
struct TSkelBone {
  std::string Name;
  int16_t ID = 0;
  // -1 for a root bone.
  int16_t ParentID = -1;
};
using TSkelBones = std::vector<TSkelBone>;

// A bone collider; unlike the model's it knows its bone by ID only.
struct TSkelCollider {
  std::string Name;
  int16_t BoneID = 0;
  uint8_t ColliderType = 0;
  TMatrix Matrix{};
  TAffineVector Scale{};
  int32_t Tag = 0;
  float TagFloat = 0;
  uint8_t Visible = 0;
  TColliderAxis Axis1;
  TColliderAxis Axis2;
};
struct TSkelColliders {
  std::string Name;
  std::vector<TSkelCollider> Colliders;
};
using TSkelCollidersList = std::vector<TSkelColliders>;

// A morph collection without the morph page's remembered selections.
struct TMorphCol {
  std::string Name;
  TMorphAnims Anims;
  int32_t BonesCount = 0;
  std::string ParentName;
  int32_t ParentBone = 0;
  bool IsProxy = false;
  std::string ProxyName;
  std::vector<TMorphBoneNames> BonesNames;
  std::string ColliderName;
};
using TMorphCols = std::vector<TMorphCol>;

// A scenario: the model's scene records without its own value.
using TVXMSCColAnim = TSCColAnim;
using TVXMSCColAnims = TSCColAnims;
using TVXMSceneItem = TSceneBItem;
using TVXMSceneItems = TSceneBItems;
struct TVXMScenario {
  std::string Name;
  TVXMSceneItems Scenes;
};
using TVXMScenarios = std::vector<TVXMScenario>;

}  // namespace VexmoUtils

// What the loader tells the user: the messages of the morph, vertex-animation and scenario
// readers, after which the load goes on (the folder browser shows them in a message box).
class TGLFileVXMMessages {
 public:
  virtual ~TGLFileVXMMessages() = default;
  virtual void ShowMessage(const std::string& /*text*/) {}
};

// The loader's module state: one for the process, kept from one load to the next. A load
// empties the light schemes, the info text, the morph collections and the vertex animations and
// clears the two flags; the other holders keep an earlier load's data until a chunk of their
// kind is read again. Loads must not run at once.
struct TGLFileVXMState {
  TLightOptAss LightSchemes;
  // The result of the last light scheme read.
  bool LightSchemeResult = false;
  bool PhysicsPresent = false;
  std::string InfoText;
  // Read only while ReadPhysics is on.
  TPhysicsDescription Physics;
  // The face groups' names and visible flags of the last mesh read.
  TVXMGroupsExs FaceGroupExtras;
  TVXMAnimExDatas1 AnimExtras;
  VexmoUtils::TSkelCollidersList Colliders;
  VexmoUtils::TMorphCols MorphCols;
  TMAinmNs MeshAnims;
  VexmoUtils::TVXMScenarios Scenarios;

  // The switch that reads physics chunks (layout 2); off in this program.
  bool ReadPhysics = false;
  // Not owned; null shows nothing.
  TGLFileVXMMessages* Messages = nullptr;
  // The text of the failure behind the last "Something wrong in GLFileVXM ."; empty after a
  // load that succeeded.
  std::string LastError;

  // Every holder emptied, the switch off and no message receiver: the state at start-up.
  void Reset();
};

TGLFileVXMState& GLFileVXMState();

class TGLVXMVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  // Reads one native file from the stream's position into the owner (nothing without an owner).
  // Texture files are looked for in the folder of ResourceName (the current folder when it
  // names none), never in the library's texture folders. Returns no side data.
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;
};

inline constexpr const char* GLFileVXMFailure = "Something wrong in GLFileVXM .";
