/*
 * Turns a whole material library into one block of bytes and back, with the chunk writers and
 * readers of the native file. Writing the material list also fills a save list, which the picture
 * and shader chunks then walk, so the list has to be written first. Reading fills a working
 * library chunk by chunk and moves its materials into the target after the last chunk. The file
 * functions only put disk access around the two byte functions.
 */
#include "vxmfile/material_library_file.h"

#include "engine/mesh_objects.h"

std::vector<uint8_t> WriteMaterialLibraryBytes(
    const TGLMaterialLibrary& Library, const TMaterialFileNameNeededEvent& OnFileNameNeeded) {
  TBinaryWriter W;
  for (const char C : MaterialLibrarySignature) W.WriteByte(static_cast<uint8_t>(C));
  // An empty mesh list is enough, because the call below asks for unused materials too and so
  // takes the whole library.
  const TMeshObjectList NoMeshes;
  TMaterialSaveRecAs SaveList;
  const int64_t Mal = BeginChunk(W, "MAL1", 1);
  // The count starts as -1 because it is known only after the body is written; EndChunk is then
  // given the real one.
  const int64_t Mat = BeginChunk(W, "MAT1", -1);
  const int32_t N = WriteMaterialsChunk(W, Library, NoMeshes, OnFileNameNeeded,
                                        MaterialChunkVersion, true, SaveList);
  EndChunk(W, Mat, N);
  EndChunk(W, Mal);
  if (CountTexturesToEmbed(Library, SaveList) > 0) {
    const int64_t Txtl = BeginChunk(W, "TXTL", 1);
    const int64_t Txtr = BeginChunk(W, "TXTR", -1);
    EndChunk(W, Txtr, WriteTexturesChunk(W, Library, 0, SaveList));
    EndChunk(W, Txtl);
  }
  if (CountShadersToWrite(Library, SaveList) > 0) {
    const int64_t Shdl = BeginChunk(W, "SHDL", 1);
    const int64_t Shdr = BeginChunk(W, "SHDR", -1);
    EndChunk(W, Shdr, WriteShadersChunk(W, Library, 0, SaveList));
    EndChunk(W, Shdl);
  }
  return W.Take();
}

void ReadMaterialLibraryBytes(std::span<const uint8_t> Bytes, TGLMaterialLibrary& Library,
                              TChunkMessages* Messages) {
  TBinaryReader R(Bytes);
  // The length is tested first, so an input shorter than the signature never reaches ReadChars.
  if (R.Remaining() < static_cast<int64_t>(MaterialLibrarySignature.size()) ||
      R.ReadChars(static_cast<int64_t>(MaterialLibrarySignature.size())) !=
          MaterialLibrarySignature)
    throw EReadError("Not a material library file", 0);
  // Texture files named in the list are looked up as the target library would.
  TGLMaterialLibrary Work;
  Work.TexturePaths = Library.TexturePaths;
  Work.OnTextureNeeded = Library.OnTextureNeeded;
  Work.OnTextureMissed = Library.OnTextureMissed;
  TGLSLBumpShaderArr Shaders;
  bool HasList = false;
  // A chunk with another tag is passed over. Pictures and shaders are matched by name to materials
  // already in Work, so they have to follow the material list.
  while (!R.Eof()) {
    TChunk C = NextChunk(R);
    if (C.Header.HasTag("MAL1")) {
      TChunk Mat = NextChunk(C.Body);
      if (!Mat.Header.HasTag("MAT1")) throw EReadError("MAL1 without its material list", 0);
      if (!ReadMaterialsChunk(Mat.Body, Work, Messages))
        throw EReadError("Unknown layout of the material list", 0);
      HasList = true;
    } else if (C.Header.HasTag("TXTL")) {
      TChunk Txtr = NextChunk(C.Body);
      ReadTexturesChunk(Txtr.Body, Work, Txtr.Header.Count, Messages);
    } else if (C.Header.HasTag("SHDL")) {
      TChunk Shdr = NextChunk(C.Body);
      ReadShadersChunk(Shdr.Body, Work, Shdr.Header.Count, Shaders, Messages);
    }
  }
  if (!HasList) throw EReadError("The material library file holds no material list", R.Size());
  Library.Clear();
  for (const auto& M : Work.Materials()) {
    TGLLibMaterial* To = Library.Add(M->Name);
    *To = std::move(*M);
    To->FromLibraryFile = true;
  }
  // The shaders were read for Work, which ends with this function, so they must point to the
  // target library instead.
  for (const auto& S : Shaders) S->MaterialLibrary = &Library;
}

void SaveMaterialLibraryFile(const std::string& FileName, const TGLMaterialLibrary& Library,
                             const TMaterialFileNameNeededEvent& OnFileNameNeeded) {
  const std::vector<uint8_t> Bytes = WriteMaterialLibraryBytes(Library, OnFileNameNeeded);
  SaveBytesSafely(FileName, Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

void LoadMaterialLibraryFile(const std::string& FileName, TGLMaterialLibrary& Library,
                             TChunkMessages* Messages) {
  const std::vector<uint8_t> Bytes = ReadFileBytes(FileName);
  ReadMaterialLibraryBytes(Bytes, Library, Messages);
}
