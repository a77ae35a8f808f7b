// Writes a skinned tube on a chain of three bones with two bone animations as a native file, to
// try the skeleton page's "Play" by hand.
// Usage: skinned_sample <file.vxm>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "../tests/vxmfile/vxm_fixtures.h"

namespace {

constexpr int kSegments = 16;
constexpr int kRings = 25;  // over a height of three bones
constexpr int kBones = 3;

TMeshA Tube() {
  TMeshA m;
  m.Name = "Tube";
  m.Visible = true;
  m.BoneWeights.assign(2, {});
  for (int r = 0; r < kRings; ++r) {
    const float y = 3.0f * static_cast<float>(r) / (kRings - 1);
    // Each point follows the bone it lies on and, near a joint, the next one too.
    const int bone = std::min(static_cast<int>(y), kBones - 1);
    const float along = y - static_cast<float>(bone);
    const float next = bone + 1 < kBones && along > 0.7f ? (along - 0.7f) / 0.6f : 0.0f;
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
      TPointA p;
      p.SetPosition({0.3f * std::cos(a), y, 0.3f * std::sin(a)});
      p.Bone = static_cast<int16_t>(bone);
      m.Points.push_back(p);
      m.Textr1[0].push_back({static_cast<float>(s) / kSegments, y / 3, 0});
      m.BoneWeights[0].push_back({bone, 1 - next});
      m.BoneWeights[1].push_back({std::min(bone + 1, kBones - 1), next});
    }
  }
  TFaceA face;
  face.Name = "Skin";
  face.Material = "Skin";
  face.Visible = true;
  for (int r = 0; r + 1 < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const int32_t a = r * kSegments + s, b = r * kSegments + (s + 1) % kSegments;
      const int32_t c = a + kSegments, d = b + kSegments;
      for (const auto& [p0, p1, p2] : {std::array{a, c, b}, std::array{b, c, d}}) {
        TTrigA t;
        t.P0 = p0;
        t.P1 = p1;
        t.P2 = p2;
        for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.Corner(k);
        t.SmoothGroups = 1;
        face.FgTrig.push_back(t);
      }
    }
  }
  m.FaceG.push_back(face);
  return m;
}

// Every bone of the chain turned by Angle(frame) about one axis (2 Z, 1 Y).
TSkelAnim Animation(const std::string& Name, int Frames, int Axis, float Amplitude) {
  TSkelAnim anim = NewSkelAnim(Name);
  anim.Interval = 80;
  for (int f = 0; f < Frames; ++f) {
    TAniFrames track(kBones);
    const float angle =
        Amplitude * std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(f) / Frames);
    for (int b = 0; b < kBones; ++b) {
      track[static_cast<size_t>(b)].Position = {0, b == 0 ? 0.0f : 1.0f, 0};
      track[static_cast<size_t>(b)].Rotation[static_cast<size_t>(Axis)] = f == 0 ? 0 : angle;
    }
    anim.Frames.push_back(track);
  }
  return anim;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: skinned_sample <file.vxm>\n", stderr);
    return 2;
  }
  vxmfixtures::TVXMModel model;
  model.Meshes = {Tube()};
  model.Skeleton = true;
  for (int b = 0; b < kBones; ++b) {
    TSkelBone bone;
    bone.Name = "Bone" + std::to_string(b);
    bone.ID = static_cast<int16_t>(b);
    bone.Parent = static_cast<int16_t>(b - 1);
    model.Bones.push_back(bone);
  }
  model.Anims = {Animation("Wave", 12, 2, 0.6f), Animation("Twist", 8, 1, 0.8f)};
  TBinaryWriter w;
  std::string error;
  if (!vxmfixtures::SaveModel(model, w, vxmfixtures::FullOptions(true), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  w.SaveToFile(argv[1]);
  return 0;
}
