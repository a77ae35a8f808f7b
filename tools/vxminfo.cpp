// vxminfo --script FILE [ENTRY]: runs the primitive script FILE's parameterless procedure ENTRY
// (default VXMPCreatePrimitive) into an empty scratch mesh, with FILE's folder as the scripts
// folder, and prints the mesh's counts; compile messages and run-time errors, each with its line
// and column, go to stderr with exit code 1.
//
// vxminfo FILE [--save OUT]: opens FILE through the same dispatch as File > Open, without a
// window, and prints the model's statistics report; with --save also saves the model to OUT
// through the save dispatch (the format by OUT's extension; an OBJ file gets its material file
// under OUT's name with ".mtl"). Exits 0 only when everything succeeded; otherwise the reason
// goes to stderr and the exit code is 1.

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "app/file_dispatch.h"
#include "engine/message_text.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "model/model_statistics.h"
#include "morph/scenarios.h"
#include "primitives/script_bridge.h"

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

int Run(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--script") return RunScript(argc, argv);
  std::string FileName, SaveName;
  bool Save = false;
  for (int i = 1; i < argc; ++i) {
    const std::string Arg = argv[i];
    if (Arg == "--save" && i + 1 < argc && !Save) {
      Save = true;
      SaveName = argv[++i];
    } else if (FileName.empty() && !Arg.empty() && Arg != "--save") {
      FileName = Arg;
    } else {
      FileName.clear();
      break;
    }
  }
  if (FileName.empty()) {
    PrintError("usage: vxminfo FILE [--save OUT]");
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
  const bool Opened = Files.OpenFile1(FileName, false, std::string(), false);
  Warnings();
  if (!Opened) return 1;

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
