#pragma once

// What a model-file reader finds beside the meshes it puts into the engine holder: the smoothing
// words of the triangles, the names of face groups and the material that unnamed face groups
// take. The reader returns it with the read; the caller that turns the holder into the model
// applies it. A new value for every read, so nothing of one read reaches the next.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"

// Smoothing words: per mesh object, per face group, per triangle (in the face group's triangle
// order).
struct TSmooth3DsFace {
  std::vector<uint32_t> Items;
};
struct TSmooth3DsMesh {
  std::vector<TSmooth3DsFace> Items;
};
struct TSmooth3DsMeshs {
  std::vector<TSmooth3DsMesh> Items;
};

// A face group's name by its index in a mesh object.
struct TOBJFgNameInd {
  int32_t FaceGroupIndex = 0;
  std::string FaceGroupName;
};

// An MD3 file's frame record and tag, in the engine's axes.
struct TMD3Frame {
  TAffineVector MinBounds{}, MaxBounds{}, LocalOrigin{};
  float Radius = 0;
  std::string Name;
};

struct TMD3Tag {
  std::string Name;
  TAffineVector Origin{};
  std::array<TAffineVector, 3> Axis{};
};

struct TVectorFileSideData {
  // The smoothing words of the triangles, one entry per mesh object the read created. Empty
  // when the file has none: the new triangles then take smoothing group 1.
  TSmooth3DsMeshs SmoothGroups;
  // Names for face groups of the last mesh object the read created, by face-group index; an
  // entry with an empty name or an index beyond the face groups names nothing.
  std::vector<TOBJFgNameInd> FaceGroupNames;
  // The material that face groups of the last mesh object the read created take when they name
  // none; empty: they stay without.
  std::string DefaultMaterialName;

  // Extras of Quake models that the model keeps in its info text: the MD2 file's skins and its
  // drawing commands as hexadecimal text; the MD3 file's shaders ("surface:shader:name"), its
  // header name, and whether the program's own MD3 export wrote it.
  std::vector<std::string> MD2Skins;
  std::string MD2GLCommandsText;
  std::vector<std::string> MD3ShaderList;
  std::string MD3HeaderFileName;
  bool MD3HasSignature = false;
  // The MD3 file's frame records, its tags (MD3TagCount per frame, frame after frame) and its
  // tag count, which the open command turns into bones and frame colliders.
  std::vector<TMD3Frame> MD3Frames;
  std::vector<TMD3Tag> MD3Tags;
  int32_t MD3TagCount = 0;

  // What a reader that goes on past a problem reports: the messages to show after the read and
  // the beeps beside them (a beep without a message counts too).
  std::vector<std::string> Messages;
  int32_t Beeps = 0;
  // Why a read that put no triangles into the holder found nothing it could read, when the
  // reader knows ("VRML 2.0 is not read; only VRML 1.0."); empty otherwise. The open refuses
  // such a file with this reason.
  std::string NothingReadReason;
  // The frame interval in milliseconds of the skeletal animation an ANI file added; 0 when the
  // read added none.
  int32_t AniFrameInterval = 0;
};
