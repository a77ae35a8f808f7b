// vxminfo --script FILE [ENTRY]: runs the primitive script FILE's parameterless procedure ENTRY
// (default VXMPCreatePrimitive) into an empty scratch mesh, with FILE's folder as the scripts
// folder, and prints the mesh's counts; compile messages and run-time errors, each with its line
// and column, go to stderr with exit code 1.
//
// vxminfo FILE [--save OUT]: opens FILE through the same dispatch as File > Open, without a
// window, and prints the model's statistics report; with --save also saves the model to OUT
// through the save dispatch (the format by OUT's extension; an OBJ file gets its material file
// under OUT's name with ".mtl"); a question of the open or the save gets the answer its dialog
// shows first. A save that waits for another save of its file or folder gives up after 20 s
// (VEXMO3D_TEST_SAVE_WAIT seconds, 0 to 600, when set). Exits 0 only when everything succeeded;
// otherwise the reason goes to stderr and the exit code is 1. A file from which nothing could be
// read is such a failure.
//
// vxminfo --engine FILE [--actor]: loads FILE into an engine free form (or actor) through the
// engine's format registry, as a preview does, and prints what the holder received (meshes,
// face groups, pools, materials, bones, frames, animations) and, for a native file, the engine
// loader's module state. --codec instead of --engine reads a native file with the main codec
// into an actor and prints the same holder report, to set beside it.
//
// vxminfo --help: prints these forms of the command line.
//
// vxminfo --primitive TYPE [i0=18,f2=0.5,c0=1,...] [--z-up] [--texture IMAGE] [--save OUT]:
// builds one built-in primitive (TYPE its number or its name in the type list) into a new
// model, its parameters at their defaults but those given (iK, fK, cK: integer, float and check
// K, 0..11), the camera's up axis Y unless --z-up; --texture gives the face group a material
// with that image. Then as above: the report, and the model saved to OUT.

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "model/model_statistics.h"
#include "morph/scenarios.h"
#include "primitives/geosphere_data.h"
#include "primitives/script_bridge.h"
#include "primitives/vexmo_elements.h"
#include "texture/material_file_names.h"
#include "vxmfile/engine_vxm_loader.h"
#include "vxmfile/vxm_file.h"

namespace {

// Whole, whatever bytes the text holds; a line break of the message ends a line of the terminal.
void PrintError(const std::string& Text) {
  const std::string Line = "vxminfo: " + DisplayLineBreaks(Text) + "\n";
  std::fwrite(Line.data(), 1, Line.size(), stderr);
  std::fflush(stderr);
}

int RunScript(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    PrintError("usage: vxminfo --script FILE [ENTRY]");
    return 1;
  }
  const std::string File = argv[2];
  const std::string Entry = argc == 4 ? argv[3] : "VXMPCreatePrimitive";
  const size_t Slash = File.find_last_of("/\\");
  struct TPrintHost : TEditorHost {
    void ShowMessage(const std::string& Text) override { PrintError(Text); }
    // Saving over a file needs an answer nobody can give here.
    bool ConfirmYesNo(const std::string&) override { return false; }
  } Host;
  TMeshA Scratch;
  TDWSPrim Bridge(&Host);
  Bridge.ScriptsFolder = Slash == std::string::npos ? "./" : File.substr(0, Slash + 1);
  Bridge.ScratchMesh = &Scratch;
  std::string Msg;
  if (!Bridge.RunScriptEntry(Slash == std::string::npos ? File : File.substr(Slash + 1), Entry,
                             &Msg, true, true)) {
    PrintError(Msg);
    return 1;
  }
  size_t Triangles = 0;
  for (const TFaceA& F : Scratch.FaceG) Triangles += F.FgTrig.size();
  const std::string Out = "Points: " + std::to_string(Scratch.Points.size()) + "\n" +
                          "Texture points: " + std::to_string(Scratch.Textr1[0].size()) + "\n" +
                          "Texture points of layer 2: " + std::to_string(Scratch.Textr1[1].size()) +
                          "\n" + "Face groups: " + std::to_string(Scratch.FaceG.size()) + "\n" +
                          "Triangles: " + std::to_string(Triangles) + "\n" +
                          "Controls: " + std::to_string(Bridge.Controls.size()) + "\n" + "Steps: " +
                          std::to_string(Bridge.Program ? Bridge.Program->LastSteps() : 0) + "\n";
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return 0;
}

std::string Quoted(const std::string& Text) {
  return "\"" + PrintableBytes(Text) + "\"";
}

const char* FaceGroupKind(const TFaceGroup& G) {
  if (dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&G)) return "lightmap indexed";
  if (dynamic_cast<const TFGVertexNormalTexIndexList*>(&G)) return "vertex-normal-texture indexed";
  if (dynamic_cast<const TFGVertexIndexList*>(&G)) return "vertex indexed";
  return "other";
}

// What an engine holder holds, one line per item.
std::string HolderReport(const TGLBaseMesh& Holder) {
  std::string Out;
  const auto Line = [&Out](const std::string& Text) { Out += Text + "\n"; };
  Line("Mesh objects: " + std::to_string(Holder.MeshObjects.Count()));
  for (const auto& Object : Holder.MeshObjects) {
    const TMeshObject& M = *Object;
    const auto* Skin = dynamic_cast<const TSkeletonMeshObject*>(&M);
    std::string Text = "  mesh " + Quoted(M.Name) + (Skin ? " (skinned" : " (plain") +
                       (M.Visible ? ", visible)" : ", hidden)") + ": " +
                       std::to_string(M.Vertices.Count()) + " vertices, " +
                       std::to_string(M.Normals.Count()) + " normals, " +
                       std::to_string(M.TexCoords.Count()) + " texture coordinates, " +
                       std::to_string(M.LightMapTexCoords.Count()) + " lightmap coordinates, " +
                       std::to_string(M.FaceGroups.Count()) + " face groups";
    if (Skin)
      Text += ", " + std::to_string(Skin->VerticeBoneWeightCount()) + " weight entries of " +
              std::to_string(Skin->BonesPerVertex()) + " bones";
    Line(Text);
    for (int32_t G = 0; G < M.FaceGroups.Count(); ++G) {
      const TFaceGroup& F = *M.FaceGroups[G];
      Line("    face group " + std::to_string(G) + " (" + FaceGroupKind(F) + ", mode " +
           std::to_string(F.Mode) + "): " + std::to_string(F.CornerCount()) + " corners, " +
           std::to_string(F.TriangleCount()) + " triangles, material " + Quoted(F.MaterialName) +
           ", lightmap index " + std::to_string(F.LightMapIndex));
    }
  }
  if (const TGLMaterialLibrary* Lib = Holder.MaterialLibrary) {
    Line("Materials: " + std::to_string(Lib->Count()));
    for (const auto& M : Lib->Materials()) {
      std::string Text = "  material " + Quoted(M->Name) + ": texture " +
                         (M->Texture.Enabled() ? "enabled" : "disabled");
      if (M->Texture.HasImage())
        Text += ", image " + std::to_string(M->Texture.Image.width()) + " x " +
                std::to_string(M->Texture.Image.height());
      if (!M->Texture2Name.empty()) Text += ", second texture " + Quoted(M->Texture2Name);
      Line(Text);
    }
  }
  Line("Bones: " + std::to_string(Holder.Skeleton.BoneCount()));
  for (const TSkeletonBone* B : Holder.Skeleton.AllBones()) {
    const TSkeletonBone* P = B->Parent();
    Line("  bone " + std::to_string(B->BoneID) + " " + Quoted(B->Name) + ", parent " +
         (P ? std::to_string(P->BoneID) : std::string("none")));
  }
  Line("Skeleton frames: " + std::to_string(Holder.Skeleton.Frames.Count()));
  if (const auto* Actor = dynamic_cast<const TGLActor*>(&Holder)) {
    Line("Animations: " + std::to_string(Actor->Animations.Count()));
    for (const auto& A : Actor->Animations)
      Line("  animation " + Quoted(A->Name) + ": frames " + std::to_string(A->StartFrame()) +
           " to " + std::to_string(A->EndFrame()));
  }
  return Out;
}

std::string ModuleStateReport(const TGLFileVXMState& S) {
  std::string Out = "Module state:\n";
  const auto Line = [&Out](const std::string& Text) { Out += "  " + Text + "\n"; };
  Line("light schemes: " + std::to_string(S.LightSchemes.size()) + " (last read " +
       (S.LightSchemeResult ? "true" : "false") + ")");
  for (const TLightOptAs& L : S.LightSchemes) Line("  scheme " + Quoted(L.Name));
  Line(std::string("physics present: ") + (S.PhysicsPresent ? "yes" : "no"));
  Line("info text: " + std::to_string(S.InfoText.size()) + " bytes");
  std::string Groups;
  for (const TVXMGroupsEx& G : S.FaceGroupExtras)
    Groups += " " + Quoted(G.Name) + (G.Visible ? "" : " (hidden)");
  Line("face-group extras: " + std::to_string(S.FaceGroupExtras.size()) + Groups);
  std::string Extras;
  for (const TVXMAnimExData1 E : S.AnimExtras)
    Extras += " (" + std::to_string(E.Interval) + " ms, mode " + std::to_string(E.Mode) + ")";
  Line("animation extras: " + std::to_string(S.AnimExtras.size()) + Extras);
  size_t Colliders = 0;
  for (const auto& L : S.Colliders) Colliders += L.Colliders.size();
  Line("collider lists: " + std::to_string(S.Colliders.size()) + ", " + std::to_string(Colliders) +
       " colliders");
  size_t Anims = 0;
  for (const auto& C : S.MorphCols) Anims += C.Anims.size();
  Line("morph collections: " + std::to_string(S.MorphCols.size()) + ", " + std::to_string(Anims) +
       " animations");
  size_t Frames = 0;
  for (const TMAnimN& A : S.MeshAnims)
    for (const TMAnim& M : A.Anims) Frames += M.size();
  Line("mesh vertex animations: " + std::to_string(S.MeshAnims.size()) + ", " +
       std::to_string(Frames) + " frames");
  Line("scenarios: " + std::to_string(S.Scenarios.size()));
  return Out;
}

void PrintOut(const std::string& Text) {
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  std::fflush(stdout);
}

// --engine and --codec: the holder as a preview or the main codec fills it.
int RunHolder(const std::string& FileName, bool Engine, bool UseActor) {
  RegisterVectorFileFormats();
  TGLMaterialLibrary Library;
  TGLActor Actor;
  TGLFreeForm FreeForm;
  TGLBaseMesh& Holder = UseActor || !Engine ? static_cast<TGLBaseMesh&>(Actor) : FreeForm;
  Holder.MaterialLibrary = &Library;
  Holder.LightmapLibrary = &Library;
  if (!Engine) {
    TVXMSave2 Codec;
    TVXMFileData Data;
    const bool Loaded = Codec.LoadFromFile(FileName, &Actor, Data, false);
    for (const std::string& W : Codec.Messages) PrintError("warning: " + W);
    if (!Loaded) {
      PrintError(Codec.ErrorText);
      return 1;
    }
    PrintOut("Main codec load into an actor\n" + HolderReport(Holder));
    return 0;
  }
  // The loader's messages would be message boxes in the folder browser.
  struct TPrintMessages : TGLFileVXMMessages {
    void ShowMessage(const std::string& Text) override { PrintError("message: " + Text); }
  } Messages;
  TGLFileVXMState& State = GLFileVXMState();
  State.Messages = &Messages;
  const bool Native = VectorFileExtension(FileName) == "vxm";
  try {
    LoadVectorFile(&Holder, FileName);
  } catch (const std::exception& E) {
    State.Messages = nullptr;
    PrintError(ExceptionText(E));
    if (Native && !State.LastError.empty()) PrintError("because: " + State.LastError);
    return 1;
  }
  State.Messages = nullptr;
  std::string Out = std::string("Engine load into ") + (UseActor ? "an actor" : "a free form") +
                    "\n" + HolderReport(Holder);
  if (Native) Out += ModuleStateReport(State);
  PrintOut(Out);
  return 0;
}

// How long a save waits for another before it is refused: 20 s, or VEXMO3D_TEST_SAVE_WAIT seconds
// (0 to 600), which lets a test hold a save longer than the wait without waiting 20 s each time.
double SaveWaitSeconds() {
  const char* Text = std::getenv("VEXMO3D_TEST_SAVE_WAIT");
  if (Text == nullptr) return 20;
  const char* End = Text + std::strlen(Text);
  double Seconds = 0;
  const auto [Stop, Error] = std::from_chars(Text, End, Seconds);
  if (Error != std::errc() || Stop != End || std::isnan(Seconds)) return 20;
  return std::clamp(Seconds, 0.0, 600.0);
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
                         const std::string& Texture, TMatFileNames& TextureNames,
                         TEditorHost& Host) {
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
    // The picture's name and place, as the material page records a loaded texture: the save
    // names it in the file and copies it beside a file saved elsewhere.
    TextureNames.SetFilePath(Material, FileNameWithoutFolder(Texture), FullTexturePath(Texture));
    Mesh.FaceG[0].Material = Material;
  }
  Doc.MeshCur = 0;
  Doc.FaceCur = 0;
  // The geosphere's spheres ship in the program data folder, where the editor finds them.
  ElementsGeom().FileName = GeosphereDataFile().toStdString();
  TVexmoElements Elements;
  Elements.Host = &Host;
  Elements.RecordUndo = false;
  if (!Elements.BuildPrimitive(Type, Mesh, 0, P, false, YUp)) {
    if (Elements.LastError.empty())
      PrintError("the primitive \"" + std::string(PrimitiveTypeName(Type)) +
                 "\" is not built here");
    return false;
  }
  // A shape that came out empty (its data missing, say: the builder has said why) is no model.
  if (Mesh.FaceG[0].FgTrig.empty()) {
    PrintError("the primitive \"" + std::string(PrimitiveTypeName(Type)) + "\" has no triangles");
    return false;
  }
  return true;
}

// Every form of the command line, as --help prints it.
constexpr const char* UsageText =
    "usage: vxminfo FILE [--save OUT]\n"
    "       vxminfo --primitive TYPE [i0=18,f2=0.5,c0=1,...] [--z-up] [--texture IMAGE] "
    "[--save OUT]\n"
    "       vxminfo --script FILE [ENTRY]\n"
    "       vxminfo --engine FILE [--actor] | vxminfo --codec FILE\n"
    "       vxminfo --help\n";

int Run(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(UsageText, stdout);
    std::fflush(stdout);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--script") return RunScript(argc, argv);
  if (argc >= 2 && (std::string(argv[1]) == "--engine" || std::string(argv[1]) == "--codec")) {
    const bool Engine = std::string(argv[1]) == "--engine";
    const bool UseActor = argc == 4 && std::string(argv[3]) == "--actor" && Engine;
    if (argc < 3 || (argc == 4 && !UseActor) || argc > 4 || std::string(argv[2]).empty()) {
      PrintError("usage: vxminfo --engine FILE [--actor] | vxminfo --codec FILE");
      return 1;
    }
    return RunHolder(argv[2], Engine, UseActor);
  }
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
    std::string Usage = UsageText;
    Usage.pop_back();
    PrintError(Usage);
    return 1;
  }

  // Every format File > Open reads.
  RegisterVectorFileFormats();
  TDocument Doc;
  // The dispatch's messages and errors go to the error stream; its questions (the mesh an MD2
  // export takes, the extra data it keeps) get the answer their dialogs show first.
  struct TPrintHost : THeadlessHost {
    void ShowMessage(const std::string& Text) override { PrintError(Text); }
    // A save that waits for another says so once, and gives up after WaitSeconds.
    bool KeepWaitingForSave(const std::string& What, double Seconds) override {
      if (!Told) PrintError("waiting for " + What + " to end");
      Told = true;
      return Seconds < WaitSeconds;
    }
    void SaveWaitEnded() override { Told = false; }
    bool Told = false;
    double WaitSeconds = SaveWaitSeconds();
  } Host;
  TFileDispatch Files(Doc, Host);
  // What earlier runs and the editor wrote beside their models, which a save may replace.
  Files.WrittenFiles->SetRecordFolder(
      QFile::encodeName(CompanionFilePath(QString::fromLatin1(kWrittenFilesRecordName)))
          .toStdString());
  const auto Warnings = [&Files] {
    for (const std::string& W : Files.LastMessages) PrintError("warning: " + W);
  };
  if (Primitive) {
    if (!BuildPrimitiveModel(Files.Doc, Type, Params, !ZUp, Texture, *Files.TextureNames, Host))
      return 1;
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
    if (!Saved) {
      // A failure the dispatch named has been printed; one that ended at a question has not.
      if (Files.LastError.empty())
        PrintError("\"" + SaveName + "\" was not saved" +
                   (Host.DeclinedQuestion.empty()
                        ? std::string(".")
                        : ": the question \"" + Host.DeclinedQuestion + "\" had no answer."));
      return 1;
    }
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
    PrintError(ExceptionText(E));
  } catch (...) {
    PrintError("unknown error");
  }
  return 1;
}
