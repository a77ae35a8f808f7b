// Writes the seed corpus of md_extra_data_fuzz: info texts holding the MD2 and MD3 blocks that
// opening such files appends, from what the readers leave of an MD2 file of the MD2 export with
// skins and OpenGL commands and of foreign player MD3 files with shaders, alone, together and
// among the user's own lines.
// Usage: md_extra_data_fuzz_seeds <info text folder>

#include <cstdio>
#include <string>
#include <vector>

#include "../../tests/formats/quake_test_files.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/md2_file.h"
#include "formats/md3_file.h"
#include "model/md2_strips.h"
#include "morph/md2_export.h"
#include "morph/md3_export.h"
#include "seed_files.h"

namespace {

// What the MD2 reader leaves of a triangle saved by the MD2 export with two skins.
TVectorFileSideData Md2Side() {
  TMeshA mesh;
  mesh.Name = "Ogre";
  mesh.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.Textr1[0] = {{0, 0}, {1, 0}, {0, 1}};
  TFaceA group;
  TTrigA triangle;
  triangle.P1 = 1;
  triangle.P2 = 2;
  for (int k = 0; k < 3; ++k) triangle.TexInd[0][k] = k;
  group.FgTrig.push_back(triangle);
  mesh.FaceG.push_back(group);

  TGLMaterialLibrary library;
  TGLActor actor;
  actor.MaterialLibrary = &library;
  TGLMD2VectorFile writer(&actor);
  PrepareMD2Vertices(mesh, writer.SaveData.MD2GlCommands, writer.SaveData.MD2Normals);
  struct TNoQuestions : TEditorHost {
  } host;
  std::string material;
  int32_t faceGroup = 0;
  if (!BuildExportActor(actor, mesh, {}, material, host, faceGroup)) return {};
  writer.SaveData.MD2Skins = {"models/monsters/ogre/skin.pcx", "models/monsters/ogre/pain.pcx"};
  TBinaryWriter w;
  writer.SaveToStream(w);

  TGLActor read;
  read.MaterialLibrary = &library;
  TGLMD2VectorFile reader(&read);
  TBinaryReader r(w.Data());
  return reader.LoadFromStream(r);
}

TVectorFileSideData Md3Side(const quakefiles::TMd3Layout& Layout) {
  TGLMaterialLibrary library;
  TGLActor read;
  read.MaterialLibrary = &library;
  TGLMD3VectorFile reader(&read);
  const std::vector<uint8_t> bytes = quakefiles::MakeMd3(Layout);
  TBinaryReader r(bytes);
  return reader.LoadFromStream(r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: md_extra_data_fuzz_seeds <info text folder>\n", stderr);
    return 2;
  }
  const TVectorFileSideData md2 = Md2Side();
  const TVectorFileSideData lower = Md3Side(quakefiles::TMd3Layout());
  quakefiles::TMd3Layout headLayout;
  headLayout.HeaderName = "models/players/visor/head.md3";
  headLayout.Surfaces = {"h_head", "h_visor", "h_eyes"};
  headLayout.Shaders = {"models/players/visor/head.tga", "models/players/visor/visor.tga",
                        "models/players/visor/eyes.tga"};
  const TVectorFileSideData head = Md3Side(headLayout);
  const auto appendMd2 = [&](std::string& Text) {
    AppendMD2ExtraData(Text, "ogre.md2", md2.MD2Skins, md2.MD2GLCommandsText);
  };
  const auto appendMd3 = [](std::string& Text, const char* Name, const TVectorFileSideData& S) {
    AppendMD3ExtraData(Text, Name, S.MD3HeaderFileName, S.MD3ShaderList);
  };

  std::vector<std::string> seeds(4);
  appendMd2(seeds[0]);
  appendMd3(seeds[1], "lower.md3", lower);
  // A model built from several files, the way adding them leaves the text.
  appendMd2(seeds[2]);
  appendMd3(seeds[2], "lower.md3", lower);
  appendMd3(seeds[2], "head.md3", head);
  // The user's own lines around a block, with LF line ends.
  seeds[3] = "Visor player model\nAuthor: somebody\n";
  appendMd3(seeds[3], "head.md3", head);
  seeds[3] += "Notes: the head shaders\n";
  TSeedFiles files;
  for (const std::string& seed : seeds)
    files.Save(argv[1], std::vector<uint8_t>(seed.begin(), seed.end()), ".txt");
  return 0;
}
