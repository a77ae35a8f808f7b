#include "model/face_group_names.h"

int32_t FindFaceGroupByName(const TMeshA& Mesh, const std::string& Name) {
  for (size_t i = 0; i < Mesh.FaceG.size(); ++i)
    if (SameTextAscii(Mesh.FaceG[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

void MakeUniqueFaceGroupName(const TMeshA& Mesh, const std::string& Base, std::string& Name) {
  // At most FaceG.size() numbers are taken, so the loop ends by then.
  for (size_t n = 1;; ++n) {
    Name = Base + std::to_string(n);
    if (FindFaceGroupByName(Mesh, Name) < 0) return;
  }
}
