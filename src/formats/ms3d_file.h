#pragma once

// MilkShape 3D binary files (".ms3d", version 4): one mesh object with vertices, per-vertex
// normals (the last triangle corner naming a vertex gives its normal), texture coordinates (one
// per corner) and a face group per material; materials in the holder's library; and, read into
// an actor, up to four weighted bones per vertex, the joints as bones, one skeleton frame per key
// frame after the rest pose, the frame interval and one animation over all frames.
//
// Counts are 16-bit and checked against the bytes left; indices are checked before use: a
// triangle naming a missing vertex, a group naming a missing triangle, a joint whose parent comes
// after it or whose key counts do not match the first joint's, and a file that ends early are
// refused. A bone index that names no joint leaves that influence empty.

#include "engine/vector_file.h"
#include "engine/vector_types.h"

// The rotation of a key frame K applied after the rest rotation R, as Euler angles about X, then
// Y, then Z (row vectors: M = Rx(K.x) Ry(K.y) Rz(K.z) x Rx(R.x) Ry(R.y) Rz(R.z)); the zero vector
// when the matrix cannot be decomposed.
TAffineVector ComposeJointRotation(const TAffineVector& K, const TAffineVector& R);

// The library name of a material's texture: the file name without folder and extension.
std::string MS3DTextureMaterialName(const std::string& TextureFileName);

class TGLMS3DVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;
};
