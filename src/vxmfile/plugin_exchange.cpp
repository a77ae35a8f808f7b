/*
 * Carries model parts out to a plug-in as a native file and takes the plug-in's result back in.
 * Export gathers the parts into one TVexmoData record, saves it, loads the file again and turns
 * the differences between the two records into a message. Import has two phases: first the file is
 * loaded, its meshes are checked and converted in a copy, and its materials are tried on a
 * separate library; then the callback runs and the caller's parts are changed. The compare
 * functions share one convention: false, with the reason in Text.
 */
#include "vxmfile/plugin_exchange.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/binary_stream.h"
#include "engine/message_text.h"
#include "vxmfile/vexmo_conversions.h"
#include "vxmfile/vexmo_loader.h"

// The record's own names; those it shares with the model are written VT:: or ::.
using namespace VexmoTypes;
namespace VT = VexmoTypes;

namespace {

std::string Num(size_t n) {
  return std::to_string(n);
}

// Floats compare equal, or are not comparable (a NaN), as the property check allows.
bool SameOrUnordered(float a, float b) {
  // Since == is false when either side is a NaN, the isnan tests are what lets a NaN pass against
  // any value. 0.0 and -0.0 pass through == although their bytes differ.
  return a == b || std::isnan(a) || std::isnan(b);
}

// The offset is in bytes and need not be a multiple of four, so the float is copied out rather
// than read through a cast pointer. at + 4 must stay within the array.
float FloatAt(const std::array<uint8_t, MaterialPropsSize>& p, size_t at) {
  float f;
  std::memcpy(&f, p.data() + at, 4);
  return f;
}

// Goes through the packed block field by field instead of using one memcmp, because the floats
// need the tolerance of SameOrUnordered while the single bytes must match exactly.
bool SameProps(const std::array<uint8_t, MaterialPropsSize>& a,
               const std::array<uint8_t, MaterialPropsSize>& b) {
  // 20 colour floats, shininess, brightness, gamma, normal-map scale, then the eight bytes
  // from the blending mode to the mapping mode.
  for (size_t i = 0; i < 20; ++i)
    if (!SameOrUnordered(FloatAt(a, 4 * i), FloatAt(b, 4 * i))) return false;
  // Shininess is a single byte at offset 80, right after the 20 * 4 colour bytes. That puts the
  // next three floats at the odd offsets 81, 85 and 89 and the remaining bytes at 93.
  if (a[80] != b[80]) return false;
  for (size_t at = 81; at < 93; at += 4)
    if (!SameOrUnordered(FloatAt(a, at), FloatAt(b, at))) return false;
  return std::equal(a.begin() + 93, a.end(), b.begin() + 93);
}

// With an empty pool no index passes. The sign is tested before the cast, so -1 never reaches the
// unsigned comparison.
bool InPool(int32_t index, size_t pool) {
  return index >= 0 && static_cast<size_t>(index) < pool;
}

}  // namespace

// Schemes are matched by position, so the same schemes in another order count as a difference.
bool CompareLightSchemes(const TLightOptAss& A, const TLightOptAss& B, std::string& Text) {
  if (A.size() != B.size()) {
    Text = "Wrong ligth scheme count : " + Num(A.size()) + " and " + Num(B.size());
    return false;
  }
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i].Name != B[i].Name) {
      Text = "Wrong ligth scheme names. Index: " + Num(i) + " Name1: '" + A[i].Name + "' Name2: '" +
             B[i].Name;
      return false;
    }
    // Compared byte for byte, without the allowance for NaN that SameProps makes. The length is
    // the size of the Lights object itself, so Lights has to hold its elements in place; with a
    // vector there it would be wrong.
    if (std::memcmp(A[i].Lights.data(), B[i].Lights.data(), sizeof(A[i].Lights)) != 0) {
      Text = "Wrong ligth scheme data. Index: " + Num(i);
      return false;
    }
  }
  return true;
}

// Text must be empty on entry, because the animation loop recognises a difference by Text being
// filled. Bones, animations and frames are all matched by index.
bool CompareSkeletons(const TVexmoSkeletons& SkelA, const TVexmoSkeletons& SkelB,
                      const TVXMSkelAnimations& AnimsA, const TVXMSkelAnimations& AnimsB,
                      std::string& Text) {
  if (SkelA.size() != 1 || SkelB.size() != 1) {
    Text = "Wrong skel bones number : " + Num(SkelA.size()) + " and " + Num(SkelB.size()) +
           " ( must be =1 ).";
    return false;
  }
  const auto& a = SkelA[0].Bones;
  const auto& b = SkelB[0].Bones;
  if (a.size() != b.size()) {
    Text = "Wrong skel bones number : " + Num(a.size()) + " and " + Num(b.size());
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    // An equal bone reaches the continue; any mismatch falls out of the chain to the return, so
    // the first differing field of the first differing bone is what gets reported.
    if (a[i].Name != b[i].Name)
      Text = "Wrong skel bones names. Bone index : " + Num(i);
    else if (a[i].ID != b[i].ID)
      Text = "Wrong skel bones ID. Bone index : " + Num(i);
    else if (a[i].ParentID != b[i].ParentID)
      Text = "Wrong skel bones parent ID. Bone index : " + Num(i);
    else
      continue;
    return false;
  }
  if (AnimsA.size() != AnimsB.size()) {
    Text = "Wrong skel anims number : " + Num(AnimsA.size()) + " and " + Num(AnimsB.size());
    return false;
  }
  for (size_t e = 0; e < AnimsA.size(); ++e) {
    const TVXMSkelAnimation& x = AnimsA[e];
    const TVXMSkelAnimation& y = AnimsB[e];
    if (x.Name != y.Name)
      Text = "Wrong skel anim names. Anim index : " + Num(e);
    else if (x.Mode != y.Mode)
      Text = "Wrong skel anim modes. Anim index : " + Num(e);
    else if (x.Interval != y.Interval)
      Text = "Wrong skel anim interval. Anim index : " + Num(e);
    else if (x.Frames.size() != y.Frames.size())
      Text = "Wrong skel anim frames count. Anim : " + Num(e) + " frames " + Num(x.Frames.size());
    // The branches above do not return, so a filled Text is the sign that one was taken. Without
    // this exit the loop below would index y.Frames by the count of x even when the counts differ.
    if (!Text.empty()) return false;
    for (size_t f = 0; f < x.Frames.size(); ++f) {
      if (x.Frames[f].size() != y.Frames[f].size()) {
        Text = "Wrong skel anim frame bones count. Anim : " + Num(e) + " frames " +
               Num(x.Frames.size()) + " bones " + Num(x.Frames[f].size());
        return false;
      }
      // Empty frames are skipped because data() of an empty container may be null, which memcmp
      // must not be given even for zero bytes. The sizes were found equal just above, so both
      // buffers cover the compared length.
      if (!x.Frames[f].empty() && std::memcmp(x.Frames[f].data(), y.Frames[f].data(),
                                              x.Frames[f].size() * sizeof(TVXMSkelABone)) != 0) {
        Text = "Wrong skel anim frame bones data. Anim : " + Num(e) + " frames " +
               Num(x.Frames.size());
        return false;
      }
    }
  }
  return true;
}

// Names and both texture names must be identical, while the properties go through SameProps, so a
// NaN in a float field is not reported.
bool CompareMaterials(const TVexmoMaterials& A, const TVexmoMaterials& B, std::string& Text) {
  if (A.Items.size() != B.Items.size()) {
    Text = "Wrong materials lengths : " + Num(A.Items.size()) + " and " + Num(B.Items.size());
    return false;
  }
  for (size_t i = 0; i < A.Items.size(); ++i) {
    const TVexmoMaterial& a = A.Items[i];
    const TVexmoMaterial& b = B.Items[i];
    if (a.Name != b.Name)
      Text = "Wrong materials name. Mat index : " + Num(i);
    else if (a.TextureFile != b.TextureFile)
      Text = "Wrong materials FileName. Mat index : " + Num(i);
    else if (a.Texture2 != b.Texture2)
      Text = "Wrong materials texture 2 name. Mat index : " + Num(i);
    else if (!SameProps(a.Props, b.Props))
      Text = "Wrong materials options. Mat index : " + Num(i);
    else
      continue;
    return false;
  }
  return true;
}

// A null pointer leaves its part of the record as ClearVexmoData set it. Materials need the
// library and the name table together, and physics needs the model, bodies and joints, because the
// converters take them together.
TVexmoData ModelToVexmoData(const TPluginModelParts& P) {
  TVexmoData a;
  ClearVexmoData(a);
  if (P.Info != nullptr) a.Info = *P.Info;
  if (P.Model != nullptr) MeshesToVexmo(*P.Model, a.Meshs);
  if (P.Library != nullptr && P.Names != nullptr)
    MaterialsToVexmo(*P.Library, a.Materials, *P.Names);
  // Unlike the other parts this conversion also runs for a null pointer, with an empty bone list.
  // ExportModelForPlugin later drops a skeleton that has no bones.
  SkeletonToVexmo(P.Bones != nullptr ? *P.Bones : TSkelBones{}, a.Skeletons);
  if (P.SkelAnims != nullptr) SkelAnimsToVexmo(*P.SkelAnims, a.SkelAnimations);
  if (P.Colliders != nullptr) CollidersToVexmo(*P.Colliders, a.SkelColliders);
  const bool morphs = P.MorphCols != nullptr && !P.MorphCols->empty();
  if (morphs) MorphColsToVexmo(*P.MorphCols, a.MorphCollections);
  if (P.Bodies != nullptr && P.Joints != nullptr && P.Model != nullptr)
    PhysicsToVexmo(*P.Model, *P.Bodies, *P.Joints, a.Physic);
  const bool schemes = P.LightSchemes != nullptr && !P.LightSchemes->empty();
  if (schemes) LightSchemesToVexmo(*P.LightSchemes, a.LightSchemes);
  const bool picture = P.Picture != nullptr && !P.Picture->isNull();
  if (picture) ScreenShotToVexmo(*P.Picture, a.ScreenShot);
  // These six flags are set whatever the parts hold, while the ones below follow the content: with
  // a null MorphCols, isMAN1 and isMMD1 are false but isANS1 stays true.
  a.isMAL1 = a.isMSL1 = a.isPXL1 = a.isSKL1 = a.isANS1 = a.isCLL1 = true;
  a.isINF1 = !a.Info.empty();
  a.isPHS1 = P.Bodies != nullptr && !P.Bodies->Empty();
  a.isMAN1 = a.isMMD1 = morphs;
  a.isLGS1 = schemes;
  a.isIMG1 = picture;
  return a;
}

// A failed save throws, whereas differences found after it are returned as text and the file stays
// as written.
std::string ExportModelForPlugin(const std::string& FileName, const TPluginModelParts& Parts) {
  TVexmoData a = ModelToVexmoData(Parts);
  // The file keeps a skeleton only with bones; a skeleton record without any is none.
  if (!a.Skeletons.empty() && a.Skeletons[0].Bones.empty()) a.Skeletons.clear();
  if (!SaveVexmoDataToFile(FileName, a)) {
    throw EStreamError("The file '" + FileName + "' could not be written.");
  }
  TVexmoData b;
  LoadVexmoDataFromFile(FileName, b);
  std::string collected;
  std::string text;
  if (!CompareLightSchemes(a.LightSchemes, b.LightSchemes, text)) collected += text + "\r\n";
  // The compares write Text only on a difference, and CompareSkeletons takes a filled Text for
  // one, so a message left from the previous compare must not reach it.
  text.clear();
  // CompareSkeletons demands exactly one skeleton on each side and would report 0 and 0 as an
  // error, hence the guard. When just one side has a skeleton the call is still made and reports
  // the counts.
  if (!a.Skeletons.empty() || !b.Skeletons.empty()) {
    if (!CompareSkeletons(a.Skeletons, b.Skeletons, a.SkelAnimations, b.SkelAnimations, text))
      collected += text + "\r\n";
  }
  text.clear();
  if (!CompareMaterials(a.Materials, b.Materials, text)) collected += text + "\r\n";
  return collected.empty() ? std::string() : "Compare Error Message: " + collected;
}

// Stops at the first fault and names the mesh by index and name. The import calls it before
// VexmoToMeshes so that a faulty record is refused before conversion.
std::string CheckVexmoMeshes(const TVXMMeshs& Meshs) {
  for (size_t m = 0; m < Meshs.size(); ++m) {
    const TVXMMesh& mesh = Meshs[m];
    const std::string where = "Mesh " + Num(m) + " '" + mesh.Name + "': ";
    if (mesh.Textures.size() > 2) return where + "more than two texture layers.";
    if (!mesh.BoneWeights.empty() && mesh.BoneWeights.size() != mesh.Points.size())
      return where + "bone weights for " + Num(mesh.BoneWeights.size()) + " of " +
             Num(mesh.Points.size()) + " points.";
    // A missing layer counts as size 0, which switches off the index check for that layer below.
    const size_t layer0 = mesh.Textures.empty() ? 0 : mesh.Textures[0].size();
    const size_t layer1 = mesh.Textures.size() < 2 ? 0 : mesh.Textures[1].size();
    for (size_t k = 0; k < mesh.FaceGroups.size(); ++k) {
      const TVXMFaceGr& g = mesh.FaceGroups[k];
      if (g.Materials.empty()) return where + "face group " + Num(k) + " names no material.";
      for (const TVXMTrig& t : g.Trigs) {
        for (int c = 0; c < 3; ++c) {
          if (!InPool(t.P[c], mesh.Points.size()))
            return where + "point index " + std::to_string(t.P[c]) + " outside the points.";
          if (layer0 > 0 && !InPool(t.T1[c], layer0))
            return where + "texture index " + std::to_string(t.T1[c]) + " outside layer 1.";
          // Layer 2 marks a corner without a coordinate by -1.
          if (layer1 > 0 && t.T2[c] != -1 && !InPool(t.T2[c], layer1))
            return where + "texture index " + std::to_string(t.T2[c]) + " outside layer 2.";
        }
      }
    }
  }
  return {};
}

void ImportModelFromPlugin(const std::string& FileName, const TPluginModelParts& P,
                           const std::function<void()>& BeforeChange) {
  TVexmoData data;
  if (!LoadVexmoDataFromFile(FileName, data)) {
    throw EStreamError("The file '" + FileName + "' cannot be taken:\r\n" + data.ErrorText);
  }
  TMeshAs meshes;
  if (data.isMSL1 && P.Model != nullptr) {
    if (const std::string fault = CheckVexmoMeshes(data.Meshs); !fault.empty())
      throw EStreamError("The file '" + FileName + "' cannot be taken:\r\n" + fault);
    // The conversion works on a copy of the present model, so *P.Model is untouched if it throws
    // or if the materials are refused afterwards.
    meshes = *P.Model;
    VexmoToMeshes(meshes, data.Meshs);
  }
  const bool materials = data.isMAL1 && P.Library != nullptr && P.Names != nullptr;
  // The plug-in names its pictures from the exchange file's folder, as the export did.
  std::string folder = std::filesystem::path(FileName).parent_path().string();
  // A bare name such as "temp100.vxm" has an empty parent path; "." puts the current folder into
  // the search list instead of an empty item.
  if (folder.empty()) folder = ".";
  // The exchange folder is put ahead of the library's own paths: folder "out" and paths "tex" give
  // "out;tex".
  const std::string paths = materials ? folder + ";" + P.Library->TexturePaths : std::string();
  if (materials) {
    // A trial run into a library of its own: a missing texture stops here, before any change.
    TGLMaterialLibrary trial;
    trial.TexturePaths = paths;
    TMatFileNames names;
    try {
      VexmoToMaterials(trial, data.Materials, names);
    } catch (const std::exception& e) {
      // Rewrapped so that a material failure reaches the caller with the same exception type and
      // opening words as a failed load or a mesh fault.
      throw EStreamError("The file '" + FileName + "' cannot be taken:\r\n" + ExceptionText(e));
    }
  }
  // Calling an empty std::function would throw, so a caller without an undo point may pass none.
  if (BeforeChange) BeforeChange();
  // The condition must stay the same as the one under which meshes was filled; otherwise an empty
  // list would replace the model's meshes.
  if (data.isMSL1 && P.Model != nullptr) *P.Model = std::move(meshes);
  if (materials) {
    // The wider search path is meant for this conversion alone. Both the normal way out and the
    // exception path put the kept value back, or the exchange folder would stay in the library's
    // paths.
    const std::string kept = P.Library->TexturePaths;
    P.Library->TexturePaths = paths;
    try {
      VexmoToMaterials(*P.Library, data.Materials, *P.Names);
    } catch (...) {
      P.Library->TexturePaths = kept;
      throw;
    }
    P.Library->TexturePaths = kept;
  }
  if (data.isINF1 && P.Info != nullptr) *P.Info = data.Info;
}
