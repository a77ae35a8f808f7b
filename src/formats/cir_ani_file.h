#pragma once

// The Longest Journey's CIR models (materials, a bone tree, skinned meshes) and ANI animations
// (key frames per bone). TCirAni parses both; TGLCirVectorFile, registered for ".cir" and
// ".ani", reads the one its resource name's extension names: a CIR file gives the bones (when
// the holder has none), one skinned mesh object per mesh of the first mesh group and a rest
// frame; an ANI file adds skeleton frames, one entry per bone of the holder's skeleton, and
// reports the animation's frame interval in the side data.
//
// Counts are checked against the bytes left before anything is allocated; a read error ends the
// parse, and what was read before it is still built. Messages go to the side data.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/vector_file.h"
#include "engine/vector_types.h"

struct TCirMaterial {
  std::string Name;
  int32_t Unknown = 0;
  std::string TextureFile;
  float Red = 0, Green = 0, Blue = 0;
};

struct TCirTreeItem {
  std::string Name;
  int32_t Unknown = 0;
  std::vector<int32_t> Children;
};

// 56 bytes.
struct TCirVertex {
  TAffineVector PositionA{};
  TAffineVector PositionB{};
  TAffineVector Normal{};
  float U = 0, V = 0;
  int32_t BoneA = 0;
  int32_t BoneB = 0;
  float Weight = 0;
};

struct TCirMesh {
  int32_t Material = 0;
  std::vector<TCirVertex> Vertices;
  std::vector<std::array<int32_t, 3>> Triangles;
};

struct TCirMeshGroup {
  std::string Signature;
  std::vector<TCirMesh> Meshes;
};

struct TCirFile {
  std::array<int32_t, 5> Header{};
  std::vector<TCirMaterial> Materials;
  int32_t UnknownListCount = 0;
  std::vector<TCirTreeItem> Tree;
  std::vector<TCirMeshGroup> Groups;
};

// 32 bytes.
struct TAniKey {
  int32_t Time = 0;
  TQuaternion Rotation;
  TAffineVector Position{};
};

struct TAniBoneFrames {
  int32_t ID = 0;
  int32_t KeyCount = 0;
  std::vector<TAniKey> Keys;
  // The rotation of each key's matrix (filled by PrepareAni).
  std::vector<TQuaternion> KeyRotations;
  // Times never fall: keys are found by binary search.
  bool Sorted = true;
};

struct TAniFile {
  std::array<int32_t, 6> Header{};
  // The header is 20 bytes when its second number is 3.
  bool ShortHeader = false;
  int32_t Duration = 0;
  int32_t BoneCount = 0;
  std::vector<TAniBoneFrames> Bones;
};

class TCirAni {
 public:
  void Clear();
  // Parse; false after a read error (the messages say where), keeping what came before it.
  bool LoadCirFromStream(TBinaryReader& Stream);
  bool LoadAniFromStream(TBinaryReader& Stream);
  // The key matrices' rotations and the largest key time.
  void PrepareAni();
  // The pose of ANI bone Bone (an index into Ani.Bones) at Time.
  TMatrix GetBoneMatrix(int32_t Bone, int32_t Time);
  // The first tree item that lists Item as its child (not itself), or -1.
  int32_t FindParentItem(int32_t Item) const;
  // The first ANI bone with that ID, or -1.
  int32_t FindAniBone(int32_t BoneID) const;

  TCirFile Cir;
  TAniFile Ani;
  int32_t MaxKeyTime = 0;
  std::vector<std::string> Messages;
  int32_t Beeps = 0;

 private:
  void Note(const std::string& Text) {
    Messages.push_back(Text);
    ++Beeps;
  }
  std::vector<int32_t> FParents;
  std::unordered_map<int32_t, int32_t> FBoneIndex;
  bool FZeroSpanReported = false;
};

class TGLCirVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  // A CIR or an ANI file by the extension of ResourceName.
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;

 private:
  void LoadCir(TBinaryReader& Stream, TVectorFileSideData& Side);
  void LoadAni(TBinaryReader& Stream, TVectorFileSideData& Side);
  // The material Name of the holder's library: added, when missing, with the texture file (none
  // for an empty name) and the colour as front diffuse and emission.
  void AddCirMaterial(const std::string& Name, const std::string& TextureFile, float Red,
                      float Green, float Blue);
};
