#pragma once

// Brings the engine meshes that the format readers leave behind into one shape before the
// model conversion reads them: every mesh object in face-group mode, every face group with
// separate vertex, normal and texture-coordinate indices. Beside it: the test that tells an
// animation-only SMD file from a mesh file, and two material-library name helpers.

#include <cstdint>
#include <string>
#include <string_view>

class TGLBaseMesh;
class TGLMaterialLibrary;

// Converts every mesh object of the holder in place: plain triangle lists and strips become
// one indexed face group with the holder's material; vertex-index and texture-coordinate
// groups become indexed groups appended after the unconverted ones; such a group of quads or a
// fan becomes its triangles (it still beeps as a group that is not triangles). FlatNormals gives
// vertex-index groups plane normals when the object has none. With WithLog the steps are
// written to Log (emptied first), one line each, CR LF ended. With StripsToTriangles, indexed
// strip groups are turned into triangle lists afterwards.
// Foreign files may leave normal or texture lists shorter than the vertices, or an incomplete
// last triangle; corners without an entry get index 0 (a zero entry is added when the list
// would otherwise be empty), so no index points past its list.
void ConvertMeshToFaceGroups(TGLBaseMesh& Mesh, bool FlatNormals, bool WithLog,
                             bool StripsToTriangles, std::string& Log);

// True when the file's first line is exactly "version 1", its second exactly "nodes" and no
// line equals "triangles" without regard to case: an SMD file of a skeletal animation only.
// A file of fewer than two lines gives false. Throws std::runtime_error when the file cannot
// be opened.
bool IsSMDAnimationOnly(const std::string& FileName);

// Index of the first material of the library whose name equals Name without regard to the
// case of A..Z; -1 when none or without a library.
int32_t LibMaterialIndex(std::string_view Name, const TGLMaterialLibrary* Library);

// BaseName followed by the first number 1, 2, ... that names no material of the library.
std::string UniqueMaterialName(const TGLMaterialLibrary* Library, const std::string& BaseName);
