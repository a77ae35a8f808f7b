/*
 * Compares, copies and restores the materials of a library, so that a material command can be
 * undone and redone. Copies go through KeptMaterial, which clones a bump shader, and lists are
 * matched by name through Counterparts. ApplyMaterialStep draws these together: it maps the states
 * before and after a command onto the library as it stands, builds the merged list apart from it,
 * and hands that to PutMaterialStates to be written over the live materials. Pictures take no part
 * in the comparisons; a material keeps the one it has now, unless it comes back from a deletion.
 */
#include "model/material_states.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "common/same_bytes.h"
#include "engine/ascii_text.h"

namespace {

bool SameFace(const TGLFaceProperties& A, const TGLFaceProperties& B) {
  return SameBytes(A.Ambient, B.Ambient) && SameBytes(A.Diffuse, B.Diffuse) &&
         SameBytes(A.Emission, B.Emission) && SameBytes(A.Specular, B.Specular) &&
         A.Shininess() == B.Shininess();
}

bool SameShader(const TGLLibMaterial& A, const TGLLibMaterial& B) {
  const TGLSLBumpShader* X = A.BumpShader();
  const TGLSLBumpShader* Y = B.BumpShader();
  // Two bump shaders are compared by their settings, because a kept material holds a clone at
  // another address. Otherwise both sides must lack one and hold the same shader object.
  if (X == nullptr || Y == nullptr) return X == Y && A.Shader == B.Shader;
  return X->Enabled == Y->Enabled && X->NormalTextureName == Y->NormalTextureName &&
         X->SpecularTextureName == Y->SpecularTextureName &&
         SameBytes(X->LightPower, Y->LightPower) && SameBytes(X->SpecularPower, Y->SpecularPower);
}

// The texture settings the model file stores.
bool SameSavedTexture(const TGLTexture& A, const TGLTexture& B) {
  return A.Disabled == B.Disabled && SameBytes(A.EnvColor, B.EnvColor) &&
         A.ImageAlpha == B.ImageAlpha && A.TextureMode == B.TextureMode &&
         A.TextureWrap == B.TextureWrap && A.TextureFormat == B.TextureFormat &&
         A.MappingMode == B.MappingMode && SameBytes(A.ImageBrightness, B.ImageBrightness) &&
         SameBytes(A.ImageGamma, B.ImageGamma) && SameBytes(A.NormalMapScale, B.NormalMapScale);
}

// Material gets every setting of From, keeping its picture.
void AssignSettings(TGLLibMaterial& Material, const TGLLibMaterial& From) {
  // The picture fields are moved out first because the assignment below overwrites the whole
  // texture. A new texture field that belongs to the picture must be carried over here too, or
  // undoing a settings change would replace it.
  TGLTexture Picture = std::move(Material.Texture);
  Material = KeptMaterial(From);
  Material.Texture.Image = std::move(Picture.Image);
  Material.Texture.PictureFile = std::move(Picture.PictureFile);
  Material.Texture.PictureFileKey = Picture.PictureFileKey;
  Material.Texture.PictureFileId = std::move(Picture.PictureFileId);
  Material.Texture.PictureFileHash = Picture.PictureFileHash;
  Material.Texture.PlaceholderKey = Picture.PlaceholderKey;
  Material.Texture.DirtySteps = std::move(Picture.DirtySteps);
}

// For each material of A, the index of its counterpart in B: the one at the same place when it
// bears the same name, else the first of that name not taken yet; -1 for none. Names need not
// be unique in a library.
template <class TNameA, class TNameB>
std::vector<int32_t> Counterparts(size_t CountA, TNameA NameA, size_t CountB, TNameB NameB) {
  std::vector<int32_t> Of(CountA, -1);
  std::vector<bool> Taken(CountB, false);
  // Matches at the same place are all claimed before any search by name. With x, x in A and z, x
  // in B, the second x gets index 1 and the first stays at -1; a single pass would let the first x
  // take its neighbour's counterpart.
  for (size_t i = 0; i < CountA && i < CountB; ++i)
    if (NameA(i) == NameB(i)) {
      Of[i] = static_cast<int32_t>(i);
      Taken[i] = true;
    }
  for (size_t i = 0; i < CountA; ++i) {
    if (Of[i] >= 0) continue;
    // Taken keeps the matching one to one: names x, y, x against x, x, y give 0, 2, 1.
    for (size_t k = 0; k < CountB; ++k)
      if (!Taken[k] && NameA(i) == NameB(k)) {
        Of[i] = static_cast<int32_t>(k);
        Taken[k] = true;
        break;
      }
  }
  return Of;
}

}  // namespace

TGLLibMaterial KeptMaterial(const TGLLibMaterial& Material) {
  TGLLibMaterial Copy = Material;
  // Copying the material copies just the pointer to its shader, so without this clone a later
  // change to the library's bump shader would show in the copy.
  if (const TGLSLBumpShader* Bump = Material.BumpShader())
    Copy.Shader = std::make_shared<TGLSLBumpShader>(*Bump);
  return Copy;
}

TMaterialStates KeptMaterials(const TGLMaterialLibrary& Library) {
  TMaterialStates States;
  States.reserve(static_cast<size_t>(Library.Count()));
  // Library order is kept, since PutMaterialStates writes state i to material i and Counterparts
  // tries the same place first.
  for (const auto& M : Library.Materials()) States.push_back(KeptMaterial(*M));
  return States;
}

bool SameSavedMaterial(const TGLLibMaterial& A, const TGLLibMaterial& B) {
  return SameFace(A.FrontProperties, B.FrontProperties) && A.BlendingMode == B.BlendingMode &&
         SameSavedTexture(A.Texture, B.Texture) && A.Texture2Name == B.Texture2Name &&
         SameShader(A, B);
}

bool SameMaterialSettings(const TGLLibMaterial& A, const TGLLibMaterial& B) {
  return A.Name == B.Name && SameSavedMaterial(A, B) &&
         SameFace(A.BackProperties, B.BackProperties) &&
         SameBytes(A.TextureOffset, B.TextureOffset) && SameBytes(A.TextureScale, B.TextureScale) &&
         A.FaceCulling == B.FaceCulling && A.PolygonMode == B.PolygonMode &&
         A.MaterialOptions == B.MaterialOptions && A.Texture.MinFilter == B.Texture.MinFilter &&
         A.Texture.MagFilter == B.Texture.MagFilter;
}

void DropPicturesOfCounterparts(TMaterialStates& Kept, const TMaterialStates& Other) {
  const std::vector<int32_t> Of = Counterparts(
      Kept.size(), [&](size_t i) -> const std::string& { return Kept[i].Name; }, Other.size(),
      [&](size_t i) -> const std::string& { return Other[i].Name; });
  // The step can do without these pictures: ApplyMaterialStep uses a kept picture only for a
  // material with no counterpart, and the comparisons ignore pictures.
  for (size_t i = 0; i < Kept.size(); ++i)
    if (Of[i] >= 0) Kept[i].Texture.Image = QImage();
}

std::vector<std::string> MaterialsTheModelFileKeeps(const TMeshAs& Meshes,
                                                    const TGLMaterialLibrary& Library,
                                                    bool Unused) {
  std::vector<std::string> Names;
  // Each name once, without regard to ASCII case, as the writer lists them.
  std::unordered_set<std::string> Seen;
  const auto Keep = [&](const std::string& Name) {
    // Seen holds the lower-case form and Names the spelling met first, so "Wall" followed by
    // "wall" lists "Wall" alone.
    if (!Name.empty() && Seen.insert(LowerAsciiText(Name)).second) Names.push_back(Name);
  };
  for (const TMeshA& Mesh : Meshes)
    for (const TFaceA& Face : Mesh.FaceG) {
      Keep(Face.Material);
      if (!Mesh.Textr1[1].empty()) Keep(Face.Material2);
    }
  // The writer takes a used material's companions with it (a bump shader's maps while it is
  // on; any shader here, which can only keep more).
  for (size_t i = 0; i < Names.size(); ++i) {
    // Names grows while it is walked, so companions of companions are found too: a face naming a,
    // whose second texture is b, whose second texture is c, gives a, b, c. Materials that name
    // each other end the walk because Seen turns away repeats.
    const TGLLibMaterial* M = Library.LibMaterialByName(Names[i]);
    if (M == nullptr) continue;
    Keep(M->Texture2Name);
    if (const TGLSLBumpShader* Bump = M->BumpShader()) {
      Keep(Bump->NormalTextureName);
      Keep(Bump->SpecularTextureName);
    }
  }
  if (Unused)
    for (const auto& M : Library.Materials()) Keep(M->Name);
  return Names;
}

void PutMaterialStates(TGLMaterialLibrary& Library, const TMaterialStates& States) {
  const auto Count = static_cast<int32_t>(States.size());
  for (int32_t i = 0; i < Count; ++i) {
    const TGLLibMaterial& From = States[static_cast<size_t>(i)];
    TGLLibMaterial& To = i < Library.Count() ? Library.Items(i) : *Library.Add(From.Name);
    To = KeptMaterial(From);
    // The clone still carries the library pointer of the state it was copied from, so it is set to
    // the library that now owns it.
    if (TGLSLBumpShader* Bump = To.BumpShader()) Bump->MaterialLibrary = &Library;
  }
  while (Library.Count() > Count) Library.Delete(Library.Count() - 1);
}

void ApplyMaterialStep(TGLMaterialLibrary& Library, const TMaterialStates& From,
                       const TMaterialStates& To) {
  // This is a live view of the library, so nothing may be written to the library before Result is
  // complete.
  const auto& Now = Library.Materials();
  // Matching goes by name, so a rename counts as one material deleted and another added.
  const std::vector<int32_t> FromOfTo = Counterparts(
      To.size(), [&](size_t i) -> const std::string& { return To[i].Name; }, From.size(),
      [&](size_t i) -> const std::string& { return From[i].Name; });
  const std::vector<int32_t> NowOfFrom = Counterparts(
      From.size(), [&](size_t i) -> const std::string& { return From[i].Name; }, Now.size(),
      [&](size_t i) -> const std::string& { return Now[i]->Name; });
  // Marks the present materials that From already knew. With From a, b, To a and the library now
  // a, b, c, b is known and missing from To, so it goes, while c is unknown and stays: the result
  // is a, c.
  std::vector<bool> NowKnown(Now.size(), false);
  for (const int32_t k : NowOfFrom)
    if (k >= 0) NowKnown[static_cast<size_t>(k)] = true;

  TMaterialStates Result;
  Result.reserve(To.size() + Now.size());
  for (size_t t = 0; t < To.size(); ++t) {
    const int32_t f = FromOfTo[t];
    if (f < 0) {
      // The command deleted it: it comes back as it was, picture and all.
      Result.push_back(KeptMaterial(To[t]));
      continue;
    }
    const int32_t k = NowOfFrom[static_cast<size_t>(f)];
    // Deleted since: it stays deleted.
    if (k < 0) continue;
    TGLLibMaterial M = *Now[static_cast<size_t>(k)];
    // A material the command left alone keeps its present settings, so changes made to it since
    // survive the step.
    if (!SameMaterialSettings(From[static_cast<size_t>(f)], To[t])) AssignSettings(M, To[t]);
    Result.push_back(std::move(M));
  }
  // Added since, without an undo point of their own: they stay. The command's own additions
  // (known to From, not to To) go.
  for (size_t k = 0; k < Now.size(); ++k)
    if (!NowKnown[k]) Result.push_back(*Now[k]);
  PutMaterialStates(Library, Result);
}
