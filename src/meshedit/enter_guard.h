#pragma once

#include <cstdint>

// The selection guard every editing command asks first, given the meshes list's and the
// face-groups list's item index and count. Asking for a face group moves FaceCur to the list's
// item index. Shows nothing and does not beep; the caller decides.
bool TestEnterGuard(bool NeedMesh, bool NeedFaceGroup, int MeshItemIndex, int MeshItemCount,
                    int FaceItemIndex, int FaceItemCount, int32_t& FaceCur);
