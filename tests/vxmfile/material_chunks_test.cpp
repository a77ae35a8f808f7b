/*
 * Checks the writing and reading of the material, texture and shader chunk bodies in memory. A
 * source library and a list of names go through a writer, and the resulting bytes are read into a
 * second library whose contents are compared. Materials are created by the reader when absent,
 * while texture and shader records apply to materials already present, so those tests add the
 * target material first. Damaged bodies end in one of two ways: a short or impossible size throws
 * EReadError, while an unsupported type or version returns false with a message.
 */
#include "vxmfile/material_chunks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "engine/face_groups.h"

namespace {

using TLM = TFGVertexNormalTexIndexListLigthMaps;

// Each call adds one face group to the first mesh object, which is made on the first call, so
// repeated calls build one object with several groups in call order.
void AddGroup(TMeshObjectList& list, const std::string& material,
              const std::string& lightmap = {}) {
  TMeshObject* m = list.Count() > 0 ? list[0] : list.Add();
  m->Mode = momFaceGroups;
  auto* fg = m->FaceGroups.Add<TLM>();
  fg->MaterialName = material;
  fg->LightMapMaterialName = lightmap;
}

// Six different colours in an uneven 3 by 2 shape make a flip, a swapped channel or a shifted row
// show up in a comparison. Index 4, for example, lands at x 1, y 1 with (200, 100, 50).
QImage TestImage() {
  QImage image(3, 2, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(255, 0, 0),  qRgb(0, 255, 0),    qRgb(0, 0, 255),
                          qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(1, 2, 3)};
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, colours[i]);
  return image;
}

// Flattens each entry to "name|texture", so that a failed comparison prints readable text and the
// order of entries is checked too.
std::vector<std::string> Names(const TMaterialSaveRecAs& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.Name + "|" + e.Texture);
  return out;
}

TEST(MaterialChunks, SaveListOfUsedMaterials) {
  TGLMaterialLibrary lib;
  lib.Add("Wood")->Texture2Name = "LightMap1";
  lib.Add("LightMap1");
  lib.Add("Unused");
  auto* bumped = lib.Add("Bumped");
  auto shader = std::make_shared<TGLSLBumpShader>();
  shader->NormalTextureName = "Normals";
  // The empty specular name must add no entry, whereas "Normals" is listed below.
  shader->SpecularTextureName = "";
  bumped->Shader = shader;
  TMeshObjectList objects;
  AddGroup(objects, "Wood");
  AddGroup(objects, "wood");  // the same name in other letter case
  // LightMap2 has no material in the library, yet it is expected in the list because a face group
  // names it.
  AddGroup(objects, "Bumped", "LightMap2");
  auto fileName = [](const std::string& name) { return name == "Wood" ? "wood.bmp" : ""; };

  // Names used by the groups come first, in group order, with "wood" folded into "Wood". Names
  // reached through those materials follow: the second texture LightMap1, then the shader's
  // Normals. The texture text joins file name and second texture with a colon, as in
  // "wood.bmp:LightMap1".
  EXPECT_EQ(Names(BuildMaterialSaveList(lib, objects, false, fileName)),
            (std::vector<std::string>{"Wood|wood.bmp:LightMap1", "Bumped|", "LightMap2|",
                                      "LightMap1|", "Normals|"}));
  // With the flag set, the list is the library itself in its own order: Unused appears, while
  // LightMap2 and Normals, which are not library materials, do not. An empty file name callback is
  // accepted and leaves the part before the colon blank.
  EXPECT_EQ(Names(BuildMaterialSaveList(lib, objects, true, {})),
            (std::vector<std::string>{"Wood|:LightMap1", "LightMap1|", "Unused|", "Bumped|"}));
  // One material used by every face group: one entry.
  TMeshObjectList one;
  AddGroup(one, "Unused");
  AddGroup(one, "Unused");
  EXPECT_EQ(BuildMaterialSaveList(lib, one, false, {}).size(), 1u);
}

TEST(MaterialChunks, RecordGoldenBytes) {
  TGLMaterialLibrary lib;
  TGLLibMaterial* m = lib.Add("M");
  m->FrontProperties.Ambient = {1, 2, 3, 4};
  m->FrontProperties.SetShininess(77);
  m->Texture.ImageBrightness = 0.5f;
  m->BlendingMode = bmModulate;
  m->Texture.ImageAlpha = tiaLuminance;
  m->Texture.TextureMode = tmReplace;
  m->Texture.TextureWrap = twSeparate;
  m->Texture.TextureFormat = tfNormalMap;
  m->Texture.SetEnabled(true);
  m->Texture.MappingMode = tmmSphere;
  TBinaryWriter w;
  TMaterialSaveRecAs list;
  // The object list is empty, so the material is written only because the flag asks for the whole
  // library.
  EXPECT_EQ(WriteMaterialsChunk(w, lib, TMeshObjectList(), {}, 3, true, list), 1);
  const auto& d = w.Data();
  // One version byte, a 4-byte count, the name "M" as a 4-byte length and one character, an empty
  // texture text of 4 bytes, then the 101-byte record: 80 bytes of colours, 1 of shininess, 12 for
  // three floats and 8 single bytes.
  ASSERT_EQ(d.size(), 1u + 4 + 5 + 4 + 101);
  EXPECT_EQ(d[0], 3);
  TBinaryReader r(d);
  r.Seek(1 + 4 + 5 + 4);  // the record
  EXPECT_EQ(r.ReadSingle(), 1);
  r.Seek(1 + 4 + 5 + 4 + 80);
  EXPECT_EQ(r.ReadByte(), 77);
  EXPECT_EQ(r.ReadSingle(), 0.5f);
  // Steps over the other two floats after the brightness, leaving the eight single-byte settings
  // as the rest of the data.
  r.Skip(8);
  EXPECT_EQ(std::vector<uint8_t>(r.Rest().begin(), r.Rest().end()),
            (std::vector<uint8_t>{bmModulate, tiaLuminance, tmReplace, twSeparate, tfNormalMap, 1,
                                  1, tmmSphere}));
}

TEST(MaterialChunks, MaterialListRoundTripWithTextureFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(TestImage().save(dir.filePath("wood.bmp"), "BMP"));

  TGLMaterialLibrary source;
  TGLLibMaterial* wood = source.Add("Wood");
  wood->Texture2Name = "LightMap";
  wood->FrontProperties.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  wood->Texture.TextureWrap = twNone;
  wood->Texture.MappingMode = tmmEyeLinear;
  wood->Texture.SetEnabled(true);
  source.Add("Plain")->BlendingMode = bmTransparency;
  TBinaryWriter w;
  TMaterialSaveRecAs list;
  WriteMaterialsChunk(
      w, source, TMeshObjectList(),
      [](const std::string& n) { return n == "Wood" ? "wood.bmp" : "missing.bmp"; }, 3, true, list);

  TGLMaterialLibrary target;
  // The first entry of the path list is blank and the folder has a space before it is reached, so
  // the search has to get past an empty path to find wood.bmp.
  target.TexturePaths = " ; " + dir.path().toStdString();
  // Already in the target, so reading must update this same object. The count of 2 and the pointer
  // comparison below would fail if a second "Plain" were added.
  TGLLibMaterial* existing = target.Add("Plain");
  TBinaryReader r(w.Data());
  TChunkMessages messages;
  ASSERT_TRUE(ReadMaterialsChunk(r, target, &messages));
  EXPECT_TRUE(r.Eof());
  // No file missing.bmp exists in the folder, and the read still succeeds without a message;
  // "Plain" just has no image.
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.LibMaterialByName("Plain"), existing);
  EXPECT_EQ(existing->BlendingMode, bmTransparency);
  EXPECT_FALSE(existing->Texture.HasImage());
  const TGLLibMaterial* back = target.LibMaterialByName("Wood");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Texture2Name, "LightMap");
  EXPECT_EQ(back->FrontProperties.Diffuse, wood->FrontProperties.Diffuse);
  EXPECT_EQ(back->Texture.TextureWrap, twNone);
  EXPECT_EQ(back->Texture.MappingMode, tmmEyeLinear);
  EXPECT_TRUE(back->Texture.Enabled());
  // QImage equality also compares the pixel format, so the loaded picture is converted to the
  // format of the test image first.
  EXPECT_EQ(back->Texture.Image.convertToFormat(QImage::Format_RGB32), TestImage());
}

// Layouts 1 and 2 written by hand: 1 has no records; 2 has 100-byte records without the
// mapping mode.
TEST(MaterialChunks, ReadsOlderLayouts) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    TBinaryWriter w;
    w.WriteByte(static_cast<uint8_t>(version));
    w.WriteInt32(1);
    w.WriteString("Old");
    // Nothing stands before the colon, so there is no texture file, only the second texture name.
    w.WriteString(":Second");
    if (version == 2) {
      // Twenty floats, one byte, three floats and seven bytes give 80 + 1 + 12 + 7 = 100 bytes,
      // one less than the record of layout 3.
      for (int i = 0; i < 20; ++i) w.WriteSingle(0.25f);
      w.WriteByte(12);
      for (float f : {2.0f, 3.0f, 4.0f}) w.WriteSingle(f);
      for (int b :
           {int{bmAdditive}, int{tiaOpaque}, int{tmBlend}, int{twVertical}, int{tfRGBA}, 0, 1})
        w.WriteByte(static_cast<uint8_t>(b));
    }
    w.WriteByte(0x7E);  // the next chunk's first byte
    TGLMaterialLibrary lib;
    // Set beforehand so that a reader which assigns this field for an old layout is noticed.
    lib.Add("Old")->Texture.MappingMode = tmmCubeMapNormal;
    TBinaryReader r(w.Data());
    ASSERT_TRUE(ReadMaterialsChunk(r, lib));
    // The marker byte must be left over. Reading a record for layout 1, or a 101st byte for layout
    // 2, would consume it or run out of data.
    EXPECT_EQ(r.Remaining(), 1);
    const TGLLibMaterial* m = lib.LibMaterialByName("Old");
    EXPECT_EQ(m->Texture2Name, "Second");
    EXPECT_EQ(m->Texture.MappingMode, tmmCubeMapNormal);  // never in these layouts
    if (version == 2) {
      EXPECT_EQ(m->FrontProperties.Specular, (TVector{0.25f, 0.25f, 0.25f, 0.25f}));
      EXPECT_EQ(m->FrontProperties.Shininess(), 12);
      EXPECT_EQ(m->Texture.NormalMapScale, 4.0f);
      EXPECT_EQ(m->BlendingMode, bmAdditive);
      EXPECT_EQ(m->Texture.TextureFormat, tfRGBA);
    }
  }
}

TEST(MaterialChunks, CorruptOrUnknownMaterialListsChangeNothing) {
  TGLMaterialLibrary source;
  source.Add("A");
  source.Add("B");
  TBinaryWriter w;
  TMaterialSaveRecAs list;
  WriteMaterialsChunk(w, source, TMeshObjectList(), {}, 3, true, list);
  const auto good = w.Take();
  // Tries each proper prefix, from no bytes to one byte short. The library must stay empty even
  // when the cut falls in the second material, so a reader that adds materials before the whole
  // list has been parsed fails here.
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    TGLMaterialLibrary lib;
    TBinaryReader r(cut);
    EXPECT_THROW(ReadMaterialsChunk(r, lib), EReadError) << n;
    EXPECT_EQ(lib.Count(), 0);
  }
  // The count fills bytes 1 to 4, low byte first. Its value 2 becomes 0x7F0000FF, about 2.1
  // billion and still positive, so a check for negative counts alone would not stop it.
  auto huge = good;
  huge[1] = 0xFF;
  huge[4] = 0x7F;
  TGLMaterialLibrary lib;
  TBinaryReader r(huge);
  EXPECT_THROW(ReadMaterialsChunk(r, lib), EReadError);

  auto v4 = good;
  v4[0] = 4;
  TBinaryReader r4(v4);
  TChunkMessages messages;
  EXPECT_FALSE(ReadMaterialsChunk(r4, lib, &messages));
  // The same library took the oversized count above, so this covers both failures.
  EXPECT_EQ(lib.Count(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("MAT1. ", 0), 0u);
}

TEST(MaterialChunks, EmbeddedTexturesRoundTrip) {
  TGLMaterialLibrary source;
  source.AddTextureMaterial("Gone", TestImage());
  source.AddTextureMaterial("Off", TestImage())->Texture.SetEnabled(false);
  source.Add("NoPicture")->Texture.SetEnabled(true);
  // Mirrored so that this picture differs from the one stored for "Gone"; giving "Wood" the wrong
  // record's image would be seen.
  source.AddTextureMaterial("Wood", TestImage().mirrored(true, false));
  const TMaterialSaveRecAs list = {{"Gone", "g.bmp"},
                                   {"Off", ""},
                                   {"NoPicture", ""},
                                   {"Missing", ""},
                                   {"Wood", "wood.bmp:LightMap"}};
  // Gone and Wood count. Off is disabled, NoPicture has no image and Missing is not in the
  // library.
  EXPECT_EQ(CountTexturesToEmbed(source, list), 2);
  TBinaryWriter w;
  EXPECT_EQ(WriteTexturesChunk(w, source, 0, list), 2);

  // The first entry's material does not exist on reading: skipped, the next read correctly.
  TGLMaterialLibrary target;
  TGLLibMaterial* wood = target.Add("Wood");
  TBinaryReader r(w.Data());
  ASSERT_TRUE(ReadTexturesChunk(r, target, 2));
  EXPECT_TRUE(r.Eof());
  EXPECT_TRUE(wood->Texture.Enabled());
  EXPECT_EQ(wood->Texture.Image.convertToFormat(QImage::Format_RGB32),
            TestImage().mirrored(true, false));

  // Name part size A counts from the kind field to the end of the texture text.
  TBinaryReader g(w.Data());
  g.Skip(1);
  // The kind field, then "Gone" and "g.bmp", each behind a 4-byte length: 4 + 4 + 4 + 4 + 5 = 21.
  EXPECT_EQ(g.ReadInt32(), 4 + 4 + 4 + 4 + 5);
}

TEST(MaterialChunks, BadTextureBodies) {
  TGLMaterialLibrary source;
  source.AddTextureMaterial("Wood", TestImage());
  TBinaryWriter w;
  WriteTexturesChunk(w, source, 0, {{"Wood", ""}});
  auto bytes = w.Take();

  TGLMaterialLibrary target;
  TGLLibMaterial* wood = target.Add("Wood");
  TChunkMessages messages;
  auto type1 = bytes;
  type1[0] = 1;
  TBinaryReader r1(type1);
  EXPECT_FALSE(ReadTexturesChunk(r1, target, 1, &messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "TXTR. Unsupported shader type 1 .");

  auto past = bytes;
  // Byte 8 is the high byte of the image size in bytes 5 to 8, so the size becomes at least
  // 0x10000000, or 268435456.
  past[8] = 0x10;  // image size far past the chunk
  TBinaryReader r2(past);
  EXPECT_THROW(ReadTexturesChunk(r2, target, 1), EReadError);
  TBinaryReader r3(bytes);
  // The count comes from the caller, not from the body, so a count larger than the data holds has
  // to end in a read error.
  EXPECT_THROW(ReadTexturesChunk(r3, target, 1000000), EReadError);

  auto notBmp = bytes;
  // The image starts at 25: the type byte, two 4-byte sizes, and a 16-byte name part made of the
  // kind, "Wood" with its length, and an empty text.
  for (std::size_t i = 1 + 8 + 16; i < notBmp.size(); ++i) notBmp[i] = 'X';  // the image
  TBinaryReader r4(notBmp);
  // Bytes that are no picture cost one message, not the chunk: the result is true and the material
  // stays without an image. The second message adds to the one from the type 1 case.
  EXPECT_TRUE(ReadTexturesChunk(r4, target, 1, &messages));
  EXPECT_FALSE(wood->Texture.HasImage());
  EXPECT_EQ(messages.size(), 2u);
}

// An embedded texture whose rows are cut short reads with the missing rows black, whatever the
// memory the picture is made in held before: a save writes the same bytes after every load, and
// none of the program's memory. (Qt's BMP reader fills only the rows the bytes hold.)
TEST(MaterialChunks, CutEmbeddedTextureReadsBlackWhereItsRowsAreMissing) {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(qRgb(40, 80, 120));
  TGLMaterialLibrary source;
  source.AddTextureMaterial("Wood", picture);
  TBinaryWriter w;
  ASSERT_EQ(WriteTexturesChunk(w, source, 0, {{"Wood", ""}}), 1);
  // The BMP (bottom row first, 3 bytes a pixel) keeps its header and its first 20 rows.
  std::vector<uint8_t> bytes = w.Take();
  // Rows of 64 * 3 = 192 bytes need no padding to a multiple of 4, so the kept part is 54 + 3840 =
  // 3894 bytes.
  const size_t kept = 54 + 20 * 64 * 3;
  TBinaryReader sizes(bytes);
  sizes.Skip(1);
  const int32_t namesSize = sizes.ReadInt32();
  const size_t imageAt = 1 + 8 + static_cast<size_t>(namesSize);
  ASSERT_GT(bytes.size(), imageAt + kept);
  bytes.resize(imageAt + kept);
  const int32_t cutSize = static_cast<int32_t>(kept);
  // The image size field follows the type byte and the names size. It must match the shortened
  // data, or the record would fail as running past the chunk before the picture is decoded.
  std::memcpy(bytes.data() + 5, &cutSize, 4);

  // Two different fill values, neither of them black, so that leftover memory showing through in
  // the missing rows changes the pixels.
  for (const uint8_t held : {uint8_t{0xAB}, uint8_t{0x5C}}) {
    SCOPED_TRACE(int{held});
    // Memory of the picture's size, freed with these bytes in it, for the picture to be made in.
    for (const size_t size : {size_t{64 * 64 * 4}, size_t{64 * 64 * 4 + 16}}) {
      std::vector<uint8_t> used(size, held);
      // The bytes are written before the memory goes back.
      asm volatile("" : : "r"(used.data()) : "memory");
    }
    TGLMaterialLibrary target;
    TGLLibMaterial* wood = target.Add("Wood");
    TBinaryReader r(bytes);
    ASSERT_TRUE(ReadTexturesChunk(r, target, 1));
    const QImage read = wood->Texture.Image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(read.size(), QSize(64, 64));
    // The 20 stored rows count from the bottom, so they are y 44 to 63, and rows 0 to 43 must be
    // black.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(read.pixel(x, y), y >= 44 ? qRgb(40, 80, 120) : qRgb(0, 0, 0)) << x << " " << y;
  }
}

TEST(MaterialChunks, ShadersRoundTripAndUnknownKinds) {
  TGLMaterialLibrary source;
  for (const char* name : {"Stone", "Ghost"}) {
    auto shader = std::make_shared<TGLSLBumpShader>();
    shader->NormalTextureName = std::string(name) + "N";
    shader->SpecularTextureName = "SpecMap";
    shader->LightPower = 2.5f;
    shader->SpecularPower = 9;
    shader->Enabled = false;  // written also when disabled
    source.Add(name)->Shader = shader;
  }
  source.Add("Plain");
  // The order differs from the library's, and "Ghost" comes first although the target lacks it, so
  // the reader must pass over a whole record to reach "Stone".
  const TMaterialSaveRecAs list = {{"Ghost", ""}, {"Plain", ""}, {"Stone", ""}};
  EXPECT_EQ(CountShadersToWrite(source, list), 2);
  TBinaryWriter w;
  EXPECT_EQ(WriteShadersChunk(w, source, 0, list), 2);
  // A third record of another kind, skipped by its size.
  w.WriteInt32(6);
  // The size 6 written before covers this 4-byte kind and the 2 bytes after it, but not the size
  // field itself.
  w.WriteInt32(7);
  w.WriteInt16(0);

  TGLMaterialLibrary target;
  TGLLibMaterial* stone = target.Add("Stone");
  TGLSLBumpShaderArr shaders;
  TChunkMessages messages;
  TBinaryReader r(w.Data());
  // The count of 3 includes the added record. An unknown kind leaves a message but the result
  // stays true, unlike an unsupported texture type.
  ASSERT_TRUE(ReadShadersChunk(r, target, 3, shaders, &messages));
  EXPECT_TRUE(r.Eof());
  ASSERT_EQ(shaders.size(), 1u);
  // The library material and the returned array share one shader object.
  EXPECT_EQ(stone->Shader, shaders[0]);
  EXPECT_EQ(shaders[0]->NormalTextureName, "StoneN");
  EXPECT_EQ(shaders[0]->SpecularTextureName, "SpecMap");
  EXPECT_EQ(shaders[0]->LightPower, 2.5f);
  EXPECT_EQ(shaders[0]->SpecularPower, 9);
  // The source shader was disabled, yet it reads back enabled: the disabled state does not survive
  // the round trip.
  EXPECT_TRUE(shaders[0]->Enabled);
  EXPECT_EQ(shaders[0]->MaterialLibrary, &target);
  EXPECT_EQ(messages, (TChunkMessages{"SHDR. Unsupported shader type 7."}));

  auto negative = w.Data();
  negative[1] = 0xF0;
  // Byte 4 is the high byte of the first record's size, so 0xFF makes the size negative. It must
  // throw, not move the reader backwards.
  negative[4] = 0xFF;
  TBinaryReader rn(negative);
  EXPECT_THROW(ReadShadersChunk(rn, target, 3, shaders), EReadError);
}

}  // namespace
