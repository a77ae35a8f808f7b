/*
 * Turns a material library into the bodies of three chunks (material list, embedded textures, bump
 * shaders) and back. A save begins with WriteMaterialsChunk, which builds the save list that the
 * texture and shader writers then walk, so that all three agree on names and order. A load needs
 * the same order: ReadMaterialsChunk adds materials, while the texture and shader readers look
 * them up by name and pass over names the library lacks. Settings travel through one packed
 * record, which can also be taken from or applied to a single material as raw bytes. Unsupported
 * types and bad pictures become messages; malformed sizes throw.
 */
#include "vxmfile/material_chunks.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <exception>
#include <memory>

#include "engine/face_groups.h"
#include "engine/message_text.h"
#include "engine/picture_files.h"

namespace {

// The colour and texture settings of one material as the file stores them (101 bytes; 100
// without the mapping mode of layout 3).
struct TMaterialRec {
  TVector Ambient{};
  TVector Diffuse{};
  TVector Emission{};
  TVector Specular{};
  TVector EnvColor{};
  uint8_t Shininess = 0;
  float Brightness = 0;
  float Gamma = 0;
  float NormalMapScale = 0;
  uint8_t BlendingMode = 0;
  uint8_t ImageAlpha = 0;
  uint8_t TextureMode = 0;
  uint8_t TextureWrap = 0;
  uint8_t TextureFormat = 0;
  uint8_t Enabled = 0;
  // 1 in a record taken from a library material, 0 in the default record written for a name
  // without one. ReadMaterialsChunk does not apply a record with 0 here.
  uint8_t Exists = 0;
  uint8_t MappingMode = 0;
};

// Five colours of 16 bytes, the shininess byte, three floats and seven single bytes: 80 + 1 + 12 +
// 7 = 100; layout 3 adds the mapping mode byte.
int64_t RecordSize(int32_t version) {
  return version >= 3 ? 101 : 100;
}

TMaterialRec RecordOf(const TGLLibMaterial& m) {
  TMaterialRec r;
  const TGLFaceProperties& f = m.FrontProperties;
  const TGLTexture& t = m.Texture;
  r.Ambient = f.Ambient;
  r.Diffuse = f.Diffuse;
  r.Emission = f.Emission;
  r.Specular = f.Specular;
  r.EnvColor = t.EnvColor;
  r.Shininess = static_cast<uint8_t>(f.Shininess());
  r.Brightness = t.ImageBrightness;
  r.Gamma = t.ImageGamma;
  r.NormalMapScale = t.NormalMapScale;
  r.BlendingMode = m.BlendingMode;
  r.ImageAlpha = t.ImageAlpha;
  r.TextureMode = t.TextureMode;
  r.TextureWrap = t.TextureWrap;
  r.TextureFormat = t.TextureFormat;
  r.Enabled = t.Enabled() ? 1 : 0;
  r.Exists = 1;
  r.MappingMode = t.MappingMode;
  return r;
}

// Written field by field, since the struct in memory has padding after the shininess byte that the
// file does not have. The order must stay the same as in ReadRecord.
void WriteRecord(TBinaryWriter& w, const TMaterialRec& r, int32_t version) {
  for (const TVector* c : {&r.Ambient, &r.Diffuse, &r.Emission, &r.Specular, &r.EnvColor}) {
    w.WriteArray(c->data(), 4);
  }
  w.WriteByte(r.Shininess);
  w.WriteSingle(r.Brightness);
  w.WriteSingle(r.Gamma);
  w.WriteSingle(r.NormalMapScale);
  for (uint8_t b : {r.BlendingMode, r.ImageAlpha, r.TextureMode, r.TextureWrap, r.TextureFormat,
                    r.Enabled, r.Exists}) {
    w.WriteByte(b);
  }
  if (version >= 3) w.WriteByte(r.MappingMode);
}

TMaterialRec ReadRecord(TBinaryReader& r, int32_t version) {
  TMaterialRec m;
  for (TVector* c : {&m.Ambient, &m.Diffuse, &m.Emission, &m.Specular, &m.EnvColor}) {
    r.ReadBuffer(c->data(), 16);
  }
  m.Shininess = r.ReadByte();
  m.Brightness = r.ReadSingle();
  m.Gamma = r.ReadSingle();
  m.NormalMapScale = r.ReadSingle();
  for (uint8_t* b : {&m.BlendingMode, &m.ImageAlpha, &m.TextureMode, &m.TextureWrap,
                     &m.TextureFormat, &m.Enabled, &m.Exists}) {
    *b = r.ReadByte();
  }
  // In a shorter record the mapping mode stays 0, and ApplyRecord, given the same version, leaves
  // the material's own mode alone.
  if (version >= 3) m.MappingMode = r.ReadByte();
  return m;
}

// Sets an enumerated field from a file byte; a value the enumeration does not have leaves the
// field as it was.
template <class E>
void SetEnum(E& field, uint8_t value, E last) {
  // Each value from 0 to last is accepted, so last must be the enumeration's highest value and
  // there must be no gaps below it.
  if (value <= static_cast<uint8_t>(last)) field = static_cast<E>(value);
}

// Does not look at Exists; a caller that may hold a default record has to check it first, or the
// material's colours become all zeros.
void ApplyRecord(TGLLibMaterial& m, const TMaterialRec& r, int32_t version) {
  TGLFaceProperties& f = m.FrontProperties;
  TGLTexture& t = m.Texture;
  SetEnum(m.BlendingMode, r.BlendingMode, bmCustom);
  f.Ambient = r.Ambient;
  f.Diffuse = r.Diffuse;
  f.Emission = r.Emission;
  f.Specular = r.Specular;
  f.SetShininess(r.Shininess);
  t.SetEnabled(r.Enabled != 0);
  t.EnvColor = r.EnvColor;
  t.ImageBrightness = r.Brightness;
  t.ImageGamma = r.Gamma;
  t.NormalMapScale = r.NormalMapScale;
  SetEnum(t.ImageAlpha, r.ImageAlpha, tiaBottomRightPointColorTransparent);
  SetEnum(t.TextureMode, r.TextureMode, tmAdd);
  SetEnum(t.TextureWrap, r.TextureWrap, twSeparate);
  SetEnum(t.TextureFormat, r.TextureFormat, tfExtended);
  if (version >= 3) SetEnum(t.MappingMode, r.MappingMode, tmmCubeMapCamera);
}

// Keeps the order in which names first appear; of two names that SameTextAscii holds equal, the
// first spelling stays.
void AddNameOnce(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (SameTextAscii(n, name)) return;
  }
  names.push_back(name);
}

std::string UnsupportedType(int32_t type, const char* tail) {
  return "Unsupported shader type " + std::to_string(type) + tail;
}

QByteArray EncodeBmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // QImage::save reports a failure by its result alone, for a null image too; throwing keeps an
  // entry without a picture from being written.
  if (!image.save(&buffer, "BMP")) throw EStreamError("Cannot encode a texture as BMP");
  return bytes;
}

// A BMP image from the file; null when it cannot be decoded or claims far more pixels than
// its bytes can describe (even run-length coded).
QImage DecodeBmp(std::span<const uint8_t> data) {
  // fromRawData does not copy, so the caller's bytes must stay alive until the decoding below is
  // done.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  const QSize size = reader.size();
  // The size comes from the header, before pixels are decoded, so an absurd claim costs no memory.
  // With 1000 bytes of data up to 256,000 pixels pass: 500 x 512 is decoded, 600 x 600 is refused.
  // The product is taken in 64 bits because two large int sides would overflow.
  if (!size.isValid() || static_cast<int64_t>(size.width()) * size.height() >
                             256 * static_cast<int64_t>(data.size())) {
    return {};
  }
  return ReadClearedImage(reader);
}

}  // namespace

// With saveUnused the list is the whole library in its own order. Otherwise it grows in three
// passes: names used by face groups and lightmaps, then second textures of those, then the
// textures of enabled bump shaders. A name the library does not know stays in the list and gets a
// default record when written.
TMaterialSaveRecAs BuildMaterialSaveList(const TGLMaterialLibrary& library,
                                         const TMeshObjectList& meshObjects, bool saveUnused,
                                         const TMaterialFileNameNeededEvent& onFileNameNeeded) {
  std::vector<std::string> names;
  if (saveUnused) {
    for (const auto& m : library.Materials()) names.push_back(m->Name);
  } else {
    for (const auto& object : meshObjects) {
      if (object->Mode != momFaceGroups) continue;
      for (const auto& fg : object->FaceGroups) {
        AddNameOnce(names, fg->MaterialName);
        const auto* lm = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(fg.get());
        if (lm != nullptr && !lm->LightMapMaterialName.empty()) {
          AddNameOnce(names, lm->LightMapMaterialName);
        }
      }
    }
    // The count is fixed before the loop, so names added here are not followed further: if A has
    // second texture B and B has C, A brings in B, but B does not bring in C. Indexing also stays
    // valid when the vector grows.
    const std::size_t used = names.size();
    for (std::size_t i = 0; i < used; ++i) {
      const TGLLibMaterial* m = library.LibMaterialByName(names[i]);
      if (m != nullptr && !m->Texture2Name.empty()) AddNameOnce(names, m->Texture2Name);
    }
    // Counted anew, so the shaders of second-texture materials are looked at as well, but not
    // those of the materials this pass adds.
    const std::size_t gathered = names.size();
    for (std::size_t i = 0; i < gathered; ++i) {
      const TGLLibMaterial* m = library.LibMaterialByName(names[i]);
      const TGLSLBumpShader* shader = m != nullptr ? m->BumpShader() : nullptr;
      if (shader == nullptr || !shader->Enabled) continue;
      // Copies: adding may move the names.
      const std::string normal = shader->NormalTextureName;
      const std::string specular = shader->SpecularTextureName;
      if (!normal.empty()) AddNameOnce(names, normal);
      if (!specular.empty()) AddNameOnce(names, specular);
    }
  }

  TMaterialSaveRecAs list;
  list.reserve(names.size());
  for (std::string& name : names) {
    TMaterialSaveRecA rec;
    if (onFileNameNeeded) rec.Texture = onFileNameNeeded(name);
    const TGLLibMaterial* m = library.LibMaterialByName(name);
    // The second texture follows a colon, as in "wood.bmp:detail", or ":detail" when there is no
    // file name; ReadMaterialsChunk splits the text again at the first colon.
    if (m != nullptr && !m->Texture2Name.empty()) rec.Texture += ":" + m->Texture2Name;
    // Moved last, because the callback and the library look-up above still need the name.
    rec.Name = std::move(name);
    list.push_back(std::move(rec));
  }
  return list;
}

// Hands the save list back through saveList for the texture and shader writers, and returns the
// number of entries written. Version 1 stores the two strings alone; later versions add a record
// to each entry.
int32_t WriteMaterialsChunk(TBinaryWriter& writer, const TGLMaterialLibrary& library,
                            const TMeshObjectList& meshObjects,
                            const TMaterialFileNameNeededEvent& onFileNameNeeded, uint8_t version,
                            bool saveUnused, TMaterialSaveRecAs& saveList) {
  saveList = BuildMaterialSaveList(library, meshObjects, saveUnused, onFileNameNeeded);
  writer.WriteByte(version);
  writer.WriteInt32(static_cast<int32_t>(saveList.size()));
  for (const TMaterialSaveRecA& rec : saveList) {
    writer.WriteString(rec.Name);
    writer.WriteString(rec.Texture);
    if (version >= 2) {
      const TGLLibMaterial* m = library.LibMaterialByName(rec.Name);
      // A name without a material still gets a full record, with Exists 0, because the reader
      // expects one of fixed size after each entry's strings.
      WriteRecord(writer, m != nullptr ? RecordOf(*m) : TMaterialRec{}, version);
    }
  }
  return static_cast<int32_t>(saveList.size());
}

// Returns true when the list was read and false, with a message, for a version it does not know.
// Under strict rules a version above 3 throws instead and version 0 counts as an empty list. An
// existing material of the same name is updated, not duplicated.
bool ReadMaterialsChunk(TBinaryReader& reader, TGLMaterialLibrary& library,
                        TChunkMessages* messages, const TMaterialReadRules& rules) {
  const int32_t version = reader.ReadByte();
  if (rules.Strict && version > 3) {
    throw EAssertionFailed("Wrong material type. Download a new version of UVexmoUtils file.");
  }
  if (rules.Strict && version == 0) return true;
  if (version < 1 || version > 3) {
    AddChunkMessage(messages, "MAT1",
                    "Unknown materials version " + std::to_string(version) + ", skipped");
    return false;
  }
  // Everything is read before the library changes, so a malformed list changes nothing.
  const std::vector<TMaterialChunkEntry> entries = ReadMaterialEntries(reader, version);
  for (const TMaterialChunkEntry& entry : entries) {
    TBinaryReader recordBytes(entry.Record.data(), MaterialRecordBytes);
    // The entry's buffer has room for the longest layout, so it is parsed as layout 3 whatever the
    // file has. The real version goes to ApplyRecord below, which then ignores a mapping mode the
    // file did not store.
    const TMaterialRec record = ReadRecord(recordBytes, 3);
    const std::string& text = entry.Texture;
    const std::size_t colon = text.find(':');
    // "wood.bmp:detail" gives the file "wood.bmp" and the second texture "detail". Without a colon
    // the position is npos and substr returns the whole text; with ":detail" the file is empty and
    // no loading is tried.
    const std::string file = text.substr(0, colon);
    const std::string second = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    TGLLibMaterial* m = library.LibMaterialByName(entry.Name);
    // A face group named a material that the saved model did not have (an imported mesh
    // without materials). Adding an empty one here would give the model a material it never
    // had, and the next save a record the first did not write.
    if (!rules.Strict && m == nullptr && version >= 2 && record.Exists == 0 &&
        !library.FileExistsInPaths(file))
      continue;
    // Remembered because the texture defaults below are for new materials; one that was already in
    // the library keeps its filters.
    const bool added = m == nullptr;
    if (added) m = library.Add(entry.Name);
    // Loaded even when the file is missing, so that the library's hooks hear of the name (and
    // may record it or give a placeholder); a missing or damaged picture leaves the material
    // as it was.
    if (!file.empty()) {
      try {
        if (library.LoadTexture(*m, file)) {
          // The filters are not part of the record, so these two last. The texture mode and the
          // enabled flag are provisional: a stored record replaces them further down.
          if (added) {
            m->Texture.MinFilter = miLinearMipmapLinear;
            m->Texture.MagFilter = maLinear;
            m->Texture.TextureMode = tmModulate;
          }
          m->Texture.SetEnabled(true);
        }
      } catch (const std::exception& error) {
        // One picture that fails to load costs a message, and the rest of the list is still read.
        AddChunkMessage(messages, "MAT1", ExceptionText(error));
      }
    }
    // Set even when empty, so an existing material loses a second texture that the file does not
    // name.
    m->Texture2Name = second;
    // Must come after the texture is loaded, so that the stored settings win over the defaults set
    // there. Version 1 has no record, and one with Exists 0 would overwrite the material with
    // zeros.
    if (version >= 2 && record.Exists != 0) ApplyRecord(*m, record, version);
  }
  return true;
}

// The record as layout 3 stores it, in the form ApplyMaterialRecord takes back.
// MaterialRecordBytes must not exceed what WriteRecord writes for that layout, since copy_n takes
// that many bytes without checking.
std::array<uint8_t, MaterialRecordBytes> MaterialRecordOf(const TGLLibMaterial& material) {
  TBinaryWriter w;
  WriteRecord(w, RecordOf(material), 3);
  std::array<uint8_t, MaterialRecordBytes> bytes{};
  std::copy_n(w.Data().begin(), MaterialRecordBytes, bytes.begin());
  return bytes;
}

// Applies the bytes whatever their Exists field says, unlike ReadMaterialsChunk.
void ApplyMaterialRecord(TGLLibMaterial& material,
                         const std::array<uint8_t, MaterialRecordBytes>& record) {
  TBinaryReader r(record.data(), MaterialRecordBytes);
  ApplyRecord(material, ReadRecord(r, 3), 3);
}

// Expects the version byte to have been read already; the stream stands at the count. The library
// is not touched, so callers can read the whole list before they change anything.
std::vector<TMaterialChunkEntry> ReadMaterialEntries(TBinaryReader& reader, int32_t version) {
  const int32_t count = reader.ReadInt32();
  const int64_t recordSize = version >= 2 ? RecordSize(version) : 0;
  // The least size of an entry is 8 bytes for the two strings plus the record: 8, 108 or 109 bytes
  // for versions 1, 2 and 3. Checking before the vector is sized keeps a damaged count from
  // causing a huge allocation.
  reader.CheckCount(count, 8 + recordSize);
  std::vector<TMaterialChunkEntry> entries(static_cast<std::size_t>(count));
  for (TMaterialChunkEntry& e : entries) {
    e.Name = reader.ReadString();
    e.Texture = reader.ReadString();
    // Version 2 fills the first 100 bytes, and the mapping mode's place at the end is left as
    // constructed.
    if (recordSize > 0) reader.ReadBuffer(e.Record.data(), recordSize);
  }
  return entries;
}

// Unlike ReadMaterialEntries, this handles the version byte itself. Records go out at full length,
// so MaterialChunkVersion has to name a layout whose record is MaterialRecordBytes long.
int32_t WriteMaterialEntries(TBinaryWriter& writer,
                             const std::vector<TMaterialChunkEntry>& entries) {
  writer.WriteByte(MaterialChunkVersion);
  writer.WriteInt32(static_cast<int32_t>(entries.size()));
  for (const TMaterialChunkEntry& e : entries) {
    writer.WriteString(e.Name);
    writer.WriteString(e.Texture);
    writer.WriteBuffer(e.Record.data(), MaterialRecordBytes);
  }
  return static_cast<int32_t>(entries.size());
}

// The one test for embedding, shared by CountTexturesToEmbed and WriteTexturesChunk so that the
// count and the entries written agree. The material returned still belongs to the library.
const TGLLibMaterial* MaterialToEmbed(const TGLMaterialLibrary& library,
                                      const TMaterialSaveRecA& entry) {
  const TGLLibMaterial* m = library.LibMaterialByName(entry.Name);
  if (m == nullptr || !m->Texture.Enabled() || !m->Texture.HasImage()) return nullptr;
  return m;
}

int32_t CountTexturesToEmbed(const TGLMaterialLibrary& library, const TMaterialSaveRecAs& list) {
  int32_t n = 0;
  for (const auto& e : list) n += MaterialToEmbed(library, e) != nullptr;
  return n;
}

// Must use the same test as WriteShadersChunk, or the count would differ from the entries written.
int32_t CountShadersToWrite(const TGLMaterialLibrary& library, const TMaterialSaveRecAs& list) {
  int32_t n = 0;
  for (const auto& e : list) {
    const TGLLibMaterial* m = library.LibMaterialByName(e.Name);
    n += m != nullptr && m->BumpShader() != nullptr;
  }
  return n;
}

// Each entry is two sizes, a names block (a zero kind, the name and the texture text) and then the
// BMP bytes. Returns the entries written, which can be fewer than the save list holds.
int32_t WriteTexturesChunk(TBinaryWriter& writer, const TGLMaterialLibrary& library, uint8_t type,
                           const TMaterialSaveRecAs& saveList) {
  writer.WriteByte(type);
  int32_t written = 0;
  for (const TMaterialSaveRecA& e : saveList) {
    const TGLLibMaterial* m = MaterialToEmbed(library, e);
    if (m == nullptr) continue;
    // Neither size is known yet, so both places are held open and patched once their block is
    // written.
    const int64_t namesSize = writer.Reserve32();
    const int64_t imageSize = writer.Reserve32();
    const int64_t kindAt = writer.Position();
    writer.WriteInt32(0);
    writer.WriteString(e.Name);
    writer.WriteString(e.Texture);
    // Measured from the kind field, so the two size fields are not counted: a block from position
    // 108 to 140 gives 32.
    writer.Patch32(namesSize, static_cast<int32_t>(writer.Position() - kindAt));
    const QByteArray bmp = EncodeBmp(m->Texture.Image);
    writer.WriteBuffer(bmp.constData(), bmp.size());
    writer.Patch32(imageSize, static_cast<int32_t>(bmp.size()));
    ++written;
  }
  return written;
}

// Returns false for an unknown chunk type alone. An entry of another kind, or for a material the
// library lacks, is skipped silently; a picture that cannot be decoded is skipped with a message.
bool ReadTexturesChunk(TBinaryReader& reader, TGLMaterialLibrary& library, int32_t count,
                       TChunkMessages* messages) {
  const int32_t type = reader.ReadByte();
  if (type != 0) {
    AddChunkMessage(messages, "TXTR", UnsupportedType(type, " ."));
    return false;
  }
  // The two size fields make 8 bytes the least an entry can take.
  reader.CheckCount(count, 8);
  for (int32_t i = 0; i < count; ++i) {
    const int64_t at = reader.AbsolutePosition();
    const int32_t namesSize = reader.ReadInt32();
    const int32_t imageSize = reader.ReadInt32();
    // Summed in 64 bits: two sizes of 2,000,000,000 would overflow 32 bits and could slip past the
    // comparison.
    if (namesSize < 0 || imageSize < 0 ||
        static_cast<int64_t>(namesSize) + imageSize > reader.Remaining()) {
      throw EReadError("Embedded texture of " + std::to_string(namesSize) + " + " +
                           std::to_string(imageSize) + " bytes runs past the chunk",
                       at);
    }
    // Both blocks are taken from the reader before anything is judged, so each continue below
    // leaves it at the next entry.
    TBinaryReader names = reader.SubReader(namesSize);
    TBinaryReader image = reader.SubReader(imageSize);
    if (names.ReadInt32() != 0) continue;
    const std::string name = names.ReadString();
    names.ReadString();
    TGLLibMaterial* m = library.LibMaterialByName(name);
    if (m == nullptr) continue;
    QImage picture = DecodeBmp(image.Bytes());
    if (picture.isNull()) {
      AddChunkMessage(messages, "TXTR",
                      "The embedded texture of \"" + PrintableBytes(name) + "\" is no BMP image");
      continue;
    }
    // The writer embeds pictures of enabled textures alone, so an entry here means the texture was
    // on.
    m->Texture.SetEnabled(true);
    // The picture of the texture file, embedded as well, stays the file's: a later save names
    // the file instead of writing another copy of it.
    if (!m->Texture.HoldsFilePicture() || !SamePicture(m->Texture.Image, picture)) {
      m->Texture.Image = std::move(picture);
      // The model's own picture, also where its texture file was missing.
      m->Texture.PlaceholderKey = 0;
    }
  }
  return true;
}

// Each entry is its size, the kind 1, three strings and two floats. The size lets a reader step
// over a kind it does not know.
int32_t WriteShadersChunk(TBinaryWriter& writer, const TGLMaterialLibrary& library, uint8_t type,
                          const TMaterialSaveRecAs& saveList) {
  writer.WriteByte(type);
  int32_t written = 0;
  for (const TMaterialSaveRecA& e : saveList) {
    const TGLLibMaterial* m = library.LibMaterialByName(e.Name);
    const TGLSLBumpShader* shader = m != nullptr ? m->BumpShader() : nullptr;
    if (shader == nullptr) continue;
    const int64_t sizeAt = writer.Reserve32();
    writer.WriteInt32(1);
    writer.WriteString(e.Name);
    writer.WriteString(shader->NormalTextureName);
    writer.WriteString(shader->SpecularTextureName);
    writer.WriteSingle(shader->LightPower);
    writer.WriteSingle(shader->SpecularPower);
    // The size leaves out its own four bytes: with the field at 200 and the entry ending at 260 it
    // is 56.
    writer.Patch32(sizeAt, static_cast<int32_t>(writer.Position() - sizeAt - 4));
    ++written;
  }
  return written;
}

// Gives each material found a new bump shader in place of the one it had, and appends the same
// object to shaders, so both share ownership. Entries already in shaders stay.
bool ReadShadersChunk(TBinaryReader& reader, TGLMaterialLibrary& library, int32_t count,
                      TGLSLBumpShaderArr& shaders, TChunkMessages* messages) {
  const int32_t type = reader.ReadByte();
  if (type != 0) {
    AddChunkMessage(messages, "SHDR", UnsupportedType(type, " ."));
    return false;
  }
  reader.CheckCount(count, 8);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t size = reader.ReadInt32();
    // Confines the entry to its own bytes, so an unknown kind or extra data at its end does not
    // shift the entries after it.
    TBinaryReader r = reader.SubReader(size);
    const int32_t kind = r.ReadInt32();
    if (kind != 1) {
      AddChunkMessage(messages, "SHDR", UnsupportedType(kind, "."));
      continue;
    }
    const std::string name = r.ReadString();
    const std::string normal = r.ReadString();
    const std::string specular = r.ReadString();
    const float lightPower = r.ReadSingle();
    const float specularPower = r.ReadSingle();
    TGLLibMaterial* m = library.LibMaterialByName(name);
    if (m == nullptr) continue;
    auto shader = std::make_shared<TGLSLBumpShader>();
    // The shader points to the library without owning it, so the library must outlive every holder
    // of the shader, the shaders list included.
    shader->MaterialLibrary = &library;
    shader->NormalTextureName = normal;
    shader->SpecularTextureName = specular;
    shader->LightPower = lightPower;
    shader->SpecularPower = specularPower;
    shader->Enabled = true;
    // Copied into the list before the move below; the other way round the list would receive a
    // null pointer.
    shaders.push_back(shader);
    m->Shader = std::move(shader);
  }
  return true;
}
