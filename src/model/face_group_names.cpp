#include "model/face_group_names.h"

int32_t FindFaceGroupByName(const TMeshA& Mesh, const std::string& Name) {
  for (size_t i = 0; i < Mesh.FaceG.size(); ++i)
    if (SameTextAscii(Mesh.FaceG[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

void MakeUniqueFaceGroupName(const TMeshA& Mesh, const std::string& Base, std::string& Name) {
  // At most as many numbers as names are taken, so the loop ends by then. The result is made
  // aside: Name may be one of the names searched.
  for (size_t n = 1;; ++n) {
    std::string Candidate = Base + std::to_string(n);
    if (FindFaceGroupByName(Mesh, Candidate) < 0) {
      Name = std::move(Candidate);
      return;
    }
  }
}
