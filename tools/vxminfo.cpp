// vxminfo FILE [--save OUT]: opens FILE through the same dispatch as File > Open, without a
// window, and prints the model's statistics report; with --save also saves the model to OUT
// through the save dispatch (the format by OUT's extension; an OBJ file gets its material file
// under OUT's name with ".mtl"). Exits 0 only when everything succeeded; otherwise the reason
// goes to stderr and the exit code is 1.
//
// vxminfo --primitive TYPE [i0=18,f2=0.5,c0=1,...] [--z-up] [--texture IMAGE] [--save OUT]:
// builds one built-in primitive (TYPE its number or its name in the type list) into a new
// model, its parameters at their defaults but those given (iK, fK, cK: integer, float and check
// K, 0..11), the camera's up axis Y unless --z-up; --texture gives the face group a material
// with that image. Then as above: the report, and the model saved to OUT.

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "app/file_dispatch.h"
#include "engine/ascii_text.h"
#include "engine/message_text.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "model/model_statistics.h"
#include "morph/scenarios.h"
#include "primitives/vexmo_elements.h"

namespace {

// Whole, whatever bytes the text holds; a line break of the message ends a line of the terminal.
void PrintError(const std::string& Text) {
  const std::string Line = "vxminfo: " + DisplayLineBreaks(Text) + "\n";
  std::fwrite(Line.data(), 1, Line.size(), stderr);
  std::fflush(stderr);
}

// The type by number or by its name in the type list (ASCII case ignored); -1 for none.
int32_t PrimitiveTypeOf(const std::string& Text) {
  int32_t Number = -1;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
  if (Error == std::errc() && End == Text.data() + Text.size())
    return Number >= 0 && Number < PrimitiveTypeCount ? Number : -1;
  for (int32_t Type = 0; Type < PrimitiveTypeCount; ++Type)
    if (SameTextAscii(PrimitiveTypeName(Type), Text)) return Type;
  return -1;
}

// "i0=18,f2=0.5,c0=1" into the block; false with the item at fault in Error.
bool ParsePrimitiveParams(const std::string& Text, TPrimParams& P, std::string& Error) {
  size_t Start = 0;
  while (Start <= Text.size()) {
    const size_t Comma = std::min(Text.find(',', Start), Text.size());
    const std::string Item = Text.substr(Start, Comma - Start);
    Start = Comma + 1;
    const size_t Equal = Item.find('=');
    int Index = -1;
    bool Ok = Item.size() >= 4 && Equal != std::string::npos && Equal >= 2 &&
              (Item[0] == 'i' || Item[0] == 'f' || Item[0] == 'c');
    if (Ok) {
      const auto [End, E] = std::from_chars(Item.data() + 1, Item.data() + Equal, Index);
      Ok = E == std::errc() && End == Item.data() + Equal && Index >= 0 && Index < 12;
    }
    if (Ok) {
      const char* First = Item.data() + Equal + 1;
      const char* Last = Item.data() + Item.size();
      const size_t k = static_cast<size_t>(Index);
      std::from_chars_result r{};
      if (Item[0] == 'i') {
        r = std::from_chars(First, Last, P.Ints[k]);
      } else if (Item[0] == 'f') {
        r = std::from_chars(First, Last, P.Floats[k]);
      } else {
        int Check = 0;
        r = std::from_chars(First, Last, Check);
        Ok = Check == 0 || Check == 1;
        P.Checks[k] = Check == 1;
      }
      Ok = Ok && r.ec == std::errc() && r.ptr == Last;
    }
    if (!Ok) {
      Error =
          "bad primitive parameter \"" + Item + "\" (iK=integer, fK=number, cK=0 or 1; K 0..11)";
      return false;
    }
  }
  return true;
}

// Builds the primitive into a new model of one mesh with one face group.
bool BuildPrimitiveModel(TDocument& Doc, int32_t Type, const TPrimParams& P, bool YUp,
                         const std::string& Texture, TEditorHost& Host) {
  Doc.MeshA1.resize(1);
  TMeshA& Mesh = Doc.MeshA1[0];
  Mesh.Name = "Mesh1";
  Mesh.Visible = true;
  Mesh.FaceG.resize(1);
  Mesh.FaceG[0].Name = "Group1";
  Mesh.FaceG[0].Visible = true;
  if (!Texture.empty()) {
    const std::string Material = std::filesystem::path(Texture).stem().string();
    Doc.GLMaterialLibrary.AddTextureMaterial(Material, Texture);
    Mesh.FaceG[0].Material = Material;
  }
  Doc.MeshCur = 0;
  Doc.FaceCur = 0;
  TVexmoElements Elements;
  Elements.Host = &Host;
  Elements.RecordUndo = false;
  if (!Elements.BuildPrimitive(Type, Mesh, 0, P, false, YUp)) {
    if (Elements.LastError.empty())
      PrintError("the primitive \"" + std::string(PrimitiveTypeName(Type)) +
                 "\" is not built here");
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  std::string FileName, SaveName;
  bool Save = false;
  // --primitive TYPE [PARAMS] [--z-up] [--texture IMAGE]
  bool Primitive = false, ZUp = false, HaveParams = false, Bad = false;
  std::string TypeText, Texture;
  TPrimParams Params;
  for (int i = 1; i < argc && !Bad; ++i) {
    const std::string Arg = argv[i];
    if (Arg == "--save" && i + 1 < argc && !Save) {
      Save = true;
      SaveName = argv[++i];
    } else if (Arg == "--primitive" && i == 1 && i + 1 < argc) {
      Primitive = true;
      TypeText = argv[++i];
    } else if (Primitive && Arg == "--z-up" && !ZUp) {
      ZUp = true;
    } else if (Primitive && Arg == "--texture" && i + 1 < argc && Texture.empty()) {
      Texture = argv[++i];
      Bad = Texture.empty();
    } else if (Primitive && !HaveParams && !Arg.empty() && Arg[0] != '-') {
      HaveParams = true;
      std::string Error;
      const int32_t Type = PrimitiveTypeOf(TypeText);
      Params = PrimitiveDefaultParams(Type);
      if (!ParsePrimitiveParams(Arg, Params, Error)) {
        PrintError(Error);
        return 1;
      }
    } else if (!Primitive && FileName.empty() && !Arg.empty() && Arg != "--save") {
      FileName = Arg;
    } else {
      Bad = true;
    }
  }
  int32_t Type = -1;
  if (Primitive) {
    Type = PrimitiveTypeOf(TypeText);
    if (Type < 0) {
      PrintError("unknown primitive type \"" + TypeText + "\"");
      return 1;
    }
    if (!HaveParams) Params = PrimitiveDefaultParams(Type);
  }
  if (Bad || (!Primitive && FileName.empty())) {
    PrintError(
        "usage: vxminfo FILE [--save OUT]\n"
        "       vxminfo --primitive TYPE [i0=18,f2=0.5,c0=1,...] [--z-up] [--texture IMAGE] "
        "[--save OUT]");
    return 1;
  }

  // Every format File > Open reads.
  RegisterVectorFileFormats();
  TDocument Doc;
  // The dispatch's messages and errors go to the error stream.
  struct TPrintHost : TEditorHost {
    void ShowMessage(const std::string& Text) override { PrintError(Text); }
  } Host;
  TFileDispatch Files(Doc, Host);
  const auto Warnings = [&Files] {
    for (const std::string& W : Files.LastMessages) PrintError("warning: " + W);
  };
  if (Primitive) {
    if (!BuildPrimitiveModel(Files.Doc, Type, Params, !ZUp, Texture, Host)) return 1;
  } else {
    const bool Opened = Files.OpenFile1(FileName, false, std::string(), false);
    Warnings();
    if (!Opened) return 1;
  }

  std::string Report;
  ModelStatisticsReport(Files.Doc.MeshA1, Report);
  std::string Out;
  Out.reserve(Report.size());
  for (char c : Report)
    if (c != '\r') Out += c;
  const TPhysicsDescription& Physics = Files.Doc.Physics;
  if (!Physics.Empty()) {
    const int32_t Bodies = Physics.Bodies.BodyCount();
    Out += "Physics: " + std::to_string(Bodies) + " bodies, " +
           std::to_string(Physics.Bodies.Count() - Bodies) + " geoms, " +
           std::to_string(Physics.Joints.Count()) + " joints\n";
    // Which meshes each geom is linked to and which bodies each joint holds, so that a file's
    // links can be checked after edits.
    for (const TVXMPhysBodGe& g : Physics.Bodies.Items()) {
      if (g.IsBody) continue;
      std::string Links;
      for (char c : g.MeshLinks)
        if (c == '\n')
          Links += ", ";
        else if (c != '\r')
          Links += c;
      if (Links.ends_with(", ")) Links.resize(Links.size() - 2);
      Out += "  geom " + g.Name + ": meshes " + (Links.empty() ? "(none)" : Links) + "\n";
    }
    const auto BodyName = [&Physics](uint32_t Id) {
      const TVXMPhysBodGe* b = Physics.Bodies.ById(Id);
      return b ? b->Name : std::string("(none)");
    };
    for (const TPhysJointRec& j : Physics.Joints.Items())
      Out += "  joint: " + BodyName(j.Body1) + " - " + BodyName(j.Body2) + "\n";
  }
  const TSkelCollidersList& Colliders = Files.Doc.CollidersList;
  if (!Colliders.empty()) {
    size_t Count = 0;
    for (const TSkelColliders& List : Colliders) Count += List.Colliders.size();
    Out += "Colliders: " + std::to_string(Colliders.size()) + " lists, " + std::to_string(Count) +
           " colliders\n";
  }
  const TMorphCols& MorphCols = Files.Doc.MorphCols;
  if (!MorphCols.empty()) {
    size_t Anims = 0, Bones = 0, Proxies = 0;
    for (const TMorphCol& c : MorphCols) {
      Anims += c.Anims.size();
      Bones += static_cast<size_t>(std::max(c.BonesCount, 0));
      Proxies += c.IsProxy ? 1 : 0;
    }
    Out += "Morph collections: " + std::to_string(MorphCols.size()) + " (" +
           std::to_string(Proxies) + " proxies), " + std::to_string(Anims) + " animations, " +
           std::to_string(Bones) + " bones\n";
  }
  size_t Animated = 0, Frames = 0;
  for (const TMeshA& Mesh : Files.Doc.MeshA1) {
    if (!Mesh.VertexAnim) continue;
    ++Animated;
    for (const TMAnim& Anim : Mesh.MAnims) Frames += Anim.size();
  }
  if (Animated > 0)
    Out += "Vertex animations: " + std::to_string(Animated) + " meshes, " + std::to_string(Frames) +
           " frames\n";
  const TSceneBs& Scenarios = Files.Doc.Scenarios;
  if (!Scenarios.empty()) {
    Out += "Scenarios: " + std::to_string(Scenarios.size()) + "\n";
    for (char c : DumpScenarios(Scenarios))
      if (c != '\r') Out += c;
  }
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  std::fflush(stdout);

  if (Save) {
    const bool Saved = Files.SaveToFile(SaveName);
    Warnings();
    if (!Saved) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Image codecs (embedded JPEG pictures and textures) are plug-ins found through the
  // application object.
  QCoreApplication App(argc, argv);
  try {
    return Run(argc, argv);
  } catch (const std::exception& E) {
    PrintError(E.what());
  } catch (...) {
    PrintError("unknown error");
  }
  return 1;
}
