#include "save_sequences.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kOutFolders[] = {"out1", "out2"};
// Two users save into the folders, each with a user data folder (and a record) of their own.
constexpr const char* kHomes[] = {"home1", "home2"};
// Every model is saved under these few names in two folders, so that saves meet: their
// pictures share the folders, and the 3DS file gives its pictures short names.
constexpr const char* kTargetNames[] = {"a.obj", "b.obj", "a.vxm", "b.vxm", "m.3ds"};
// Names a save gives pictures and material files, which the user may take first.
constexpr const char* kUserPictureNames[] = {"tex.png",     "tex_2.png",  "tex_3.png",
                                             "tex~1.png",   "other.png",  "other_2.png",
                                             "other~1.png", "a_skin.png", "b_coat.png"};
constexpr const char* kUserMaterialFiles[] = {"a.mtl", "b.mtl", "a-new.mtl", "b-new.mtl"};
// With user names, the first folder has a sub-folder of this name, saved into like the folders.
constexpr const char* kSubFolder = "sub";
// The pictures' endings, whose exchanges a save is held or killed at (rename_shim.c).
constexpr const char* kPictureEndings = ".png:.bmp:.jpg:.jpeg:.tga";
// With user names, names with the characters that end a word in many file formats.
constexpr const char* kOddPictureNames[] = {"my tex.png", "my tex_2.png", "tex(1).png", "it's.png"};
// Model files looked at together.
constexpr size_t kParallelLooks = 6;
// How long a save waits for a lock another save holds before it is refused (vxminfo's
// VEXMO3D_TEST_SAVE_WAIT), and how long at most a held save is held while the second save runs:
// far longer, so that a second save that waits for the held one is refused (an ordinary failed
// save) or, should it go on without the lock it waits for, does so while the other holds it.
constexpr const char* kSaveWaitSeconds = "1";
constexpr milliseconds kHeldLimit{10000};
constexpr milliseconds kRunLimit{60000};
// The pictures' width and height: a save copies, compares and converts pictures of a real size.
constexpr int kPictureSize = 256;

struct TSourcePicture {
  const char* Material;
  const char* File;
  // The picture's hue, which its label names.
  QRgb Colour;
  const char* Label;
};
struct TSourceModel {
  const char* Folder;
  std::vector<TSourcePicture> Pictures;
};

// Three models whose pictures share the name tex.png, one with a second material, and one whose
// picture has the name saves give a numbered copy.
const std::vector<TSourceModel>& SourceModels() {
  static const std::vector<TSourceModel> models = {
      {"srcA", {{"skin", "tex.png", qRgb(0, 200, 0), "green"}}},
      {"srcB", {{"skin", "tex.png", qRgb(200, 0, 0), "red"}}},
      {"srcC",
       {{"skin", "tex.png", qRgb(0, 0, 200), "blue"},
        {"coat", "other.png", qRgb(200, 200, 0), "yellow"}}},
      {"srcD", {{"skin", "tex_2.png", qRgb(230, 120, 0), "orange"}}},
  };
  return models;
}

// With user names, the models above and some whose pictures have odd names, shared as tex.png
// is.
const std::vector<TSourceModel>& SourceModelsWithOddNames() {
  static const std::vector<TSourceModel> models = [] {
    std::vector<TSourceModel> all = SourceModels();
    all.push_back({"srcE", {{"skin", "my tex.png", qRgb(150, 0, 200), "purple"}}});
    all.push_back({"srcF",
                   {{"skin", "my tex.png", qRgb(0, 200, 200), "cyan"},
                    {"coat", "tex(1).png", qRgb(230, 230, 230), "white"}}});
    all.push_back({"srcG",
                   {{"skin", "tex(1).png", qRgb(250, 120, 180), "pink"},
                    {"coat", "it's.png", qRgb(140, 140, 140), "silver"}}});
    all.push_back({"srcH", {{"skin", "it's.png", qRgb(120, 70, 20), "brown"}}});
    return all;
  }();
  return models;
}

std::optional<std::string> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string Sha1(const std::string& bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
             QCryptographicHash::Sha1)
      .toHex()
      .toStdString();
}

// Noise of the colour's hue, its own for each seed: pictures that barely compress, each told
// apart from any other by its pixels.
QImage NoisePicture(QRgb colour, uint32_t seed, uint32_t noise = 63) {
  QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
  std::mt19937 rng(seed);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t r = rng();
      line[x] = qRgb(qRed(colour) ^ (r & noise), qGreen(colour) ^ ((r >> 6) & noise),
                     qBlue(colour) ^ ((r >> 12) & noise));
    }
  }
  return image;
}

bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions) {
  std::string ext = fs::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// Hidden files are the saves' temporary files.
bool IsModelFile(const std::string& name) {
  return !name.starts_with('.') && HasExtension(name, {".obj", ".vxm", ".3ds"});
}
bool IsPictureFile(const std::string& name) {
  return !name.starts_with('.') && HasExtension(name, {".png", ".bmp", ".jpg", ".jpeg", ".tga"});
}

// Whether Name is a numbered backup of the model file Target ("b[001].vxm" of "b.vxm").
bool IsBackupOf(const std::string& name, const std::string& target) {
  const fs::path t(target);
  const std::string stem = t.stem().string() + "[";
  const std::string tail = "]" + t.extension().string();
  if (name.size() <= stem.size() + tail.size() || !name.starts_with(stem) || !name.ends_with(tail))
    return false;
  const std::string number = name.substr(stem.size(), name.size() - stem.size() - tail.size());
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Which picture a file holds, told by its pixels.
class TPictureLabels {
 public:
  void Add(const QImage& image, const std::string& label) { FByPixels[PixelKey(image)] = label; }
  std::string Of(const fs::path& file) const {
    const QImage image(QString::fromStdString(file.string()));
    if (image.isNull()) return "(no picture)";
    const auto it = FByPixels.find(PixelKey(image));
    return it != FByPixels.end() ? it->second
                                 : "(a picture of " + std::to_string(image.width()) + "x" +
                                       std::to_string(image.height()) + " nobody wrote)";
  }

 private:
  static std::string PixelKey(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::string pixels;
    for (int y = 0; y < argb.height(); ++y)
      pixels.append(reinterpret_cast<const char*>(argb.constScanLine(y)),
                    static_cast<size_t>(argb.width()) * 4);
    return std::to_string(argb.width()) + "x" + std::to_string(argb.height()) + ":" + Sha1(pixels);
  }
  std::map<std::string, std::string> FByPixels;
};

// The picture each material of a model file shows.
using TShown = std::map<std::string, std::string>;
// The pictures each material of a model file may show.
using TState = std::map<std::string, std::set<std::string>>;

TState Exactly(const TShown& shown) {
  TState state;
  for (const auto& [material, label] : shown) state[material] = {label};
  return state;
}

bool Fits(const TShown& shown, const TState& state) {
  if (shown.size() != state.size()) return false;
  for (const auto& [material, label] : shown) {
    const auto it = state.find(material);
    if (it == state.end() || !it->second.contains(label)) return false;
  }
  return true;
}

bool FitsAny(const TShown& shown, const std::vector<TState>& states) {
  return std::any_of(states.begin(), states.end(), [&](const TState& s) { return Fits(shown, s); });
}

std::string Describe(const TShown& shown) {
  std::string text;
  for (const auto& [material, label] : shown)
    text += (text.empty() ? "" : ", ") + material + " " + label;
  return text.empty() ? "no material" : text;
}

std::string Describe(const TState& state) {
  std::string text;
  for (const auto& [material, labels] : state) {
    std::string options;
    for (const std::string& label : labels) options += (options.empty() ? "" : " or ") + label;
    text += (text.empty() ? "" : ", ") + material + " " + options;
  }
  return text.empty() ? "no material" : text;
}

std::string Describe(const std::vector<TState>& states) {
  std::set<std::string> each;
  for (const TState& s : states) each.insert("(" + Describe(s) + ")");
  std::string text;
  for (const std::string& s : each) text += (text.empty() ? "" : " or ") + s;
  return text.empty() ? "nothing" : text;
}

// What a model file may show after a save of it was killed half way: the model file is the
// old or the new one, and a picture it names may not have taken its new bytes yet.
std::vector<TState> Mixed(const std::vector<TState>& states) {
  std::set<std::string> any;
  for (const TState& s : states)
    for (const auto& [material, labels] : s) any.insert(labels.begin(), labels.end());
  std::vector<TState> mixed;
  for (const TState& s : states) {
    TState m;
    for (const auto& [material, labels] : s) m[material] = any;
    mixed.push_back(m);
  }
  return mixed;
}

// The user's edit of a file: a model file that showed the file's old picture may name that
// file and show the user's one from now on.
struct TUserChange {
  std::string Was, Now;
  // What came in the way: the file to write over had gone, or the name to take was taken.
  std::string Skipped;
};

void AddUserPicture(TState& state, const TUserChange& change) {
  if (change.Was.empty()) return;
  for (auto& [material, labels] : state)
    if (labels.contains(change.Was)) labels.insert(change.Now);
}

// An OBJ file of one quad per material side by side, and its material file (MtlName), each
// material naming a picture as given: (material, picture name) pairs.
std::pair<std::string, std::string> ModelText(
    const std::vector<std::pair<std::string, std::string>>& materials, const std::string& mtlName) {
  std::string obj = "mtllib " + mtlName + "\n", mtl, faces;
  for (size_t k = 0; k < materials.size(); ++k) {
    const auto& [material, picture] = materials[k];
    const std::string x0 = std::to_string(2 * k), x1 = std::to_string(2 * k + 1);
    obj += "v " + x0 + " 0 0\nv " + x1 + " 0 0\nv " + x1 + " 1 0\nv " + x0 + " 1 0\n";
    const auto corner = [&](int i) {
      return std::to_string(4 * k + static_cast<size_t>(i)) + "/" + std::to_string(i);
    };
    faces += "usemtl " + material + "\nf " + corner(1) + " " + corner(2) + " " + corner(3) + " " +
             corner(4) + "\n";
    mtl += "newmtl " + material + "\nKd 1 1 1\nmap_Kd " + picture + "\n";
  }
  obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" + faces;
  return {obj, mtl};
}

// The name a model file names a picture by: its path from the model file's folder.
std::string NameFrom(const std::string& modelFile, const std::string& picture) {
  return fs::path(picture).lexically_relative(fs::path(modelFile).parent_path()).generic_string();
}

std::string ModeText(fs::perms mode) {
  const unsigned bits = static_cast<unsigned>(mode & fs::perms::all);
  return std::to_string((bits >> 6) & 7) + std::to_string((bits >> 3) & 7) +
         std::to_string(bits & 7);
}

// ---- Running vxminfo

struct TExit {
  bool Exited = false;
  int Code = -1;
  int Signal = 0;
  bool Hung = false;
  std::string Err;

  std::string Text() const {
    if (Hung) return "did not end within " + std::to_string(kRunLimit.count() / 1000) + " s";
    if (!Exited) return "ended by signal " + std::to_string(Signal);
    return "exit " + std::to_string(Code);
  }
  bool SanitizerReport() const {
    return Err.find(": runtime error: ") != std::string::npos ||
           Err.find("Sanitizer") != std::string::npos;
  }
};

// What the rename library did in a save, as its report tells (tests/app/rename_shim.c).
struct TShimReport {
  bool Loaded = false;
  // The renames the save made, failed ones too.
  int Renames = 0;
  // The rename the save was held before, and the one after which it was killed (0: none).
  int Held = 0;
  int Killed = 0;
  // The exchanges of pictures the save made.
  int Exchanges = 0;
};

TShimReport ReadShimReport(const fs::path& file) {
  TShimReport report;
  const std::string text = ReadBytes(file).value_or("");
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = text.substr(start, end - start);
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    int number = 0;
    if (space != std::string::npos)
      std::from_chars(line.data() + space + 1, line.data() + line.size(), number);
    if (word == "loaded")
      report.Loaded = true;
    else if (word == "rename")
      report.Renames = std::max(report.Renames, number);
    else if (word == "hold")
      report.Held = number;
    else if (word == "kill")
      report.Killed = number;
    else if (word == "exchange")
      report.Exchanges = std::max(report.Exchanges, number);
  }
  return report;
}

class TChild {
 public:
  TChild() = default;
  TChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
         const fs::path& errFile)
      : FErrFile(errFile) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      const std::string item = *e;
      const std::string key = item.substr(0, item.find('='));
      if (!env.contains(key) && !key.starts_with("VEXMO3D_TEST_")) envText.push_back(item);
    }
    for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, FErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // A machine busy with other tests may refuse a new process for a moment: tried again.
    for (int Try = 0;; ++Try) {
      FSpawnError = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
      if (FSpawnError == 0) break;
      FPid = -1;
      if ((FSpawnError != EAGAIN && FSpawnError != ENOMEM) || Try == 100) break;
      std::this_thread::sleep_for(milliseconds(50));
    }
    posix_spawn_file_actions_destroy(&actions);
    FStarted = TClock::now();
  }

  bool Started() const { return FPid > 0; }

  // Whether the program has ended (its exit kept for Wait).
  bool Ended() {
    if (FPid <= 0 || FDone) return true;
    int status = 0;
    if (::waitpid(FPid, &status, WNOHANG) != FPid) return false;
    Keep(status);
    return true;
  }

  TExit Wait() {
    while (!Ended()) {
      if (TClock::now() - FStarted > kRunLimit) {
        ::kill(FPid, SIGKILL);
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FDone = true;
        FExit.Hung = true;
        break;
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    if (FPid <= 0)
      FExit.Err = "could not be started: " + std::generic_category().message(FSpawnError);
    else
      FExit.Err = ReadBytes(FErrFile).value_or("");
    return FExit;
  }

 private:
  void Keep(int status) {
    FDone = true;
    FExit.Exited = WIFEXITED(status);
    FExit.Code = FExit.Exited ? WEXITSTATUS(status) : -1;
    FExit.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  pid_t FPid = -1;
  int FSpawnError = 0;
  bool FDone = false;
  TExit FExit;
  fs::path FErrFile;
  TClock::time_point FStarted;
};

// ---- The steps

struct TSave {
  // Paths under the work folder.
  std::string Source, Target;
  // The user data folder the save runs with (kHomes).
  size_t Home = 0;
};

enum class TAlongside { Nothing, Save, Edit };

struct TEdit {
  // A path under the work folder: a picture gets a new picture of the user's, a material file
  // (only made where none is) a text of the user's.
  std::string File;
  // Written over in place, as painting programs do; otherwise a new file renamed over it.
  bool InPlace = true;
  // In place with bytes of the file's size, its modification time put back.
  bool KeepTimes = false;
  // The name was free when the step was chosen.
  bool Create = false;
};

// A step of the user between saves: an edit of a file, a model file written by hand (an OBJ
// file and its material file naming pictures of the folder or its sub-folder), or a change of a
// picture's permissions, which leaves its bytes as they are, or a hard link the user keeps of a
// model file.
enum class TStepKind { Save, Edit, HandMade, Mode, Link };

struct THandMade {
  // Paths under the work folder: the OBJ file, and the pictures its materials name.
  std::string Model;
  std::vector<std::string> Pictures;
  // The sub-folder of the OBJ file's folder its material file lies in ("" for none).
  std::string MaterialFolder;
};

struct TStep {
  TStepKind Kind = TStepKind::Save;
  // An edit, or the picture whose permissions change.
  TEdit Edit;
  THandMade HandMade;
  fs::perms Mode = fs::perms::none;
  // The hard link the user makes of the model file Edit.File.
  std::string Link;
  TSave Main;
  // The save kills itself right after this rename (0: never).
  int KillAfter = 0;
  // The same at the exchanges of pictures it makes: held right before this one while the user
  // writes over the picture it is to take out (Edit but its file), killed right after this one.
  int HoldAtExchange = 0;
  int KillAtExchange = 0;
  // The save is held right before this rename while the second save runs or the user edits;
  // without a hold those start DelayMs after the save.
  int HoldBefore = 0;
  int DelayMs = 0;
  TAlongside Alongside = TAlongside::Nothing;
  TSave Second;
};

enum class TOutcome { Completed, Failed, Killed, Broken };

struct TSaveRun {
  TSave Save;
  TExit Exit;
  TShimReport Shim;
  TOutcome Outcome = TOutcome::Broken;
};

class TSequence {
 public:
  explicit TSequence(const TSaveSequenceOptions& options)
      : FOptions(options),
        FWork(options.WorkFolder),
        FRng(options.Seed),
        FSourceModels(options.UserNames ? SourceModelsWithOddNames() : SourceModels()) {
    for (const char* folder : kOutFolders) FFolders.push_back(folder);
    if (options.UserNames) FFolders.push_back(std::string(kOutFolders[0]) + "/" + kSubFolder);
  }

  TSaveSequenceResult Run() {
    TSaveSequenceResult result;
    MakeSources();
    for (const std::string& folder : FFolders) fs::create_directories(FWork / folder);
    for (const char* home : kHomes) fs::create_directories(FWork / home);
    fs::create_directories(FWork / "look");
    for (int i = 1; i <= FOptions.Steps && FProblems.empty(); ++i) {
      const TStep step = NextStep();
      FLog.push_back(std::to_string(i) + ". " + StepText(step));
      switch (step.Kind) {
        case TStepKind::Save:
          RunSaveStep(step, i);
          break;
        case TStepKind::Edit:
          RunEditStep(step);
          break;
        case TStepKind::HandMade:
          RunHandMadeStep(step);
          break;
        case TStepKind::Mode:
          RunModeStep(step);
          break;
        case TStepKind::Link:
          RunLinkStep(step);
          break;
      }
      result.StepsRun = i;
    }
    result.KillsPlanned = FKillsPlanned;
    result.Kills = FKillsDone;
    result.HoldsPlanned = FHoldsPlanned;
    result.Holds = FHoldsDone;
    // A sequence in which no save was killed or held has tried none of the moments it is for.
    if (FProblems.empty() && FKillsDone == 0 && FHoldsDone == 0)
      Problem("no save of the " + std::to_string(result.StepsRun) +
              " steps was killed or held at a rename");
    result.Ok = FProblems.empty();
    if (!result.Ok) result.Report = Report(result.StepsRun);
    return result;
  }

 private:
  fs::path At(const std::string& rel) const { return FWork / rel; }
  uint32_t Pick(size_t n) { return static_cast<uint32_t>(FRng() % n); }
  bool Chance(uint32_t percent) { return FRng() % 100 < percent; }
  void Problem(const std::string& text) { FProblems.push_back(text); }

  void MakeSources() {
    for (const TSourceModel& model : FSourceModels) {
      const fs::path folder = FWork / model.Folder;
      fs::create_directories(folder);
      std::vector<std::pair<std::string, std::string>> materials;
      TShown shown;
      for (const TSourcePicture& p : model.Pictures) {
        materials.emplace_back(p.Material, p.File);
        const QImage image = NoisePicture(p.Colour, ++FPictureSeeds);
        FLabels.Add(image, p.Label);
        WriteBytes(folder / p.File, PngBytes(image));
        shown[p.Material] = p.Label;
      }
      const auto [obj, mtl] = ModelText(materials, "m.mtl");
      WriteBytes(folder / "m.obj", obj);
      WriteBytes(folder / "m.mtl", mtl);
      FSources[std::string(model.Folder) + "/m.obj"] = Exactly(shown);
    }
    // The models' own files are the user's: no save may touch them.
    for (const auto& entry : fs::recursive_directory_iterator(FWork))
      if (entry.is_regular_file())
        FUserFiles[fs::relative(entry.path(), FWork).string()] = *ReadBytes(entry.path());
  }

  // ---- Choosing steps

  std::vector<std::string> FilesIn(const std::string& folder, bool (*kind)(const std::string&)) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(FWork / folder))
      if (entry.is_regular_file() && kind(entry.path().filename().string()))
        files.push_back(folder + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string PickSource() {
    if (!FModels.empty() && Chance(FOptions.UserNames ? 50 : 40)) {
      auto it = FModels.begin();
      std::advance(it, Pick(FModels.size()));
      return it->first;
    }
    return std::string(FSourceModels[Pick(FSourceModels.size())].Folder) + "/m.obj";
  }

  // A saved model is mostly saved again beside itself, where the save finds its pictures and
  // names them as they are; a save goes mostly over a model file that is there, replacing what
  // its earlier saves wrote.
  std::string PickTarget(const std::string& source) {
    const std::string folder = FOptions.UserNames ? PickTargetFolder(source)
                               : FModels.contains(source) && Chance(75)
                                   ? fs::path(source).parent_path().string()
                                   : FFolders[Pick(FFolders.size())];
    std::vector<std::string> there;
    for (const char* name : kTargetNames)
      if (fs::exists(At(folder + "/" + name))) there.push_back(folder + "/" + name);
    if (!there.empty() && Chance(50)) return there[Pick(there.size())];
    return folder + "/" + kTargetNames[Pick(std::size(kTargetNames))];
  }

  // With sub-folders, a saved model also goes to the folder above or below its own, where the
  // save names the pictures of the sub-folder by their path.
  std::string PickTargetFolder(const std::string& source) {
    if (!FModels.contains(source)) return FFolders[Pick(FFolders.size())];
    const fs::path own = fs::path(source).parent_path();
    const uint32_t where = Pick(100);
    if (where < 50) return own.string();
    if (where < 80 && own.filename() == kSubFolder) return own.parent_path().string();
    if (where < 80 && fs::is_directory(At((own / kSubFolder).string())))
      return (own / kSubFolder).string();
    return FFolders[Pick(FFolders.size())];
  }

  TSave PickSave() {
    TSave save;
    save.Source = PickSource();
    save.Target = PickTarget(save.Source);
    save.Home = Chance(50) ? 1 : 0;
    return save;
  }

  // What the number of renames of a save depends on most: the kind of file it writes, whether
  // it writes over one, and how many pictures its model has.
  std::string RenameKey(const TSave& save) const {
    const auto source = FSources.find(save.Source);
    const size_t materials =
        source != FSources.end() ? source->second.size() : FModels.at(save.Source).size();
    return fs::path(save.Target).extension().string() +
           (fs::exists(At(save.Target)) ? " over a file, " : " new, ") + std::to_string(materials) +
           " materials";
  }

  // A rename of the save to kill or hold it at, among as many as an earlier save of its kind
  // made: the save will most likely make that many.
  int PlanRename(const TSave& save) {
    const auto seen = FRenameCounts.find(RenameKey(save));
    const int most = seen != FRenameCounts.end() ? seen->second[Pick(seen->second.size())] : 1;
    return 1 + static_cast<int>(Pick(static_cast<size_t>(std::max(most, 1))));
  }

  // A complete save tells how many renames a save of its kind makes.
  void NoteRenames(const std::string& key, const TSaveRun& run) {
    if (run.Outcome != TOutcome::Completed) return;
    std::vector<int>& counts = FRenameCounts[key];
    counts.push_back(run.Shim.Renames);
    if (counts.size() > 4) counts.erase(counts.begin());
  }

  // A picture of the folder to paint over, or a name a save would give to take first.
  std::optional<TEdit> PickEdit(const std::string& folder) {
    TEdit edit;
    edit.InPlace = Chance(50);
    const std::vector<std::string> pictures = FilesIn(folder, IsPictureFile);
    if (!pictures.empty() && Chance(75)) {
      edit.File = pictures[Pick(pictures.size())];
      if (FOptions.TimesKept && Chance(60)) edit.InPlace = edit.KeepTimes = true;
      return edit;
    }
    std::vector<std::string> free;
    for (const char* name : kUserPictureNames)
      if (!fs::exists(At(folder + "/" + name))) free.push_back(folder + "/" + name);
    if (FOptions.UserNames)
      for (const char* name : kOddPictureNames)
        if (!fs::exists(At(folder + "/" + name))) free.push_back(folder + "/" + name);
    // A material file only where no OBJ file of that stem names one.
    for (const char* name : kUserMaterialFiles) {
      const std::string stem = fs::path(name).stem().string();
      const std::string obj = stem.substr(0, stem.find('-')) + ".obj";
      if (!fs::exists(At(folder + "/" + name)) && !fs::exists(At(folder + "/" + obj)))
        free.push_back(folder + "/" + name);
    }
    if (free.empty() && pictures.empty()) return std::nullopt;
    edit.Create = !free.empty();
    edit.File = free.empty() ? pictures[Pick(pictures.size())] : free[Pick(free.size())];
    return edit;
  }

  // The pictures of the folder and of its sub-folder, which a model file of the folder may name.
  std::vector<std::string> PicturesAtOrBelow(const std::string& folder) {
    std::vector<std::string> pictures = FilesIn(folder, IsPictureFile);
    if (fs::is_directory(At(folder + "/" + kSubFolder)))
      for (const std::string& p : FilesIn(folder + "/" + kSubFolder, IsPictureFile))
        pictures.push_back(p);
    return pictures;
  }

  // A model file the user writes by hand beside the saved ones, naming one or two of the
  // pictures there, mostly in a folder with a sub-folder.
  bool PickHandMade(TStep& step) {
    const std::string folder = Chance(60) ? kOutFolders[0] : FFolders[Pick(FFolders.size())];
    std::vector<std::string> pictures = PicturesAtOrBelow(folder);
    if (pictures.empty()) return false;
    step.Kind = TStepKind::HandMade;
    step.HandMade.Model = folder + "/hand" + std::to_string(++FHandMadeModels) + ".obj";
    if (FOptions.Namers && Chance(75)) step.HandMade.MaterialFolder = "mats";
    const size_t count = pictures.size() > 1 && Chance(40) ? 2 : 1;
    for (size_t k = 0; k < count; ++k) {
      const size_t i = Pick(pictures.size());
      step.HandMade.Pictures.push_back(pictures[i]);
      pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
  }

  // A picture of the folder a save was last killed in, mostly, whose permissions change: group
  // write given or taken, or reading by others taken.
  bool PickModeChange(TStep& step) {
    std::vector<std::string> pictures;
    if (!FKilledFolder.empty() && Chance(60)) pictures = FilesIn(FKilledFolder, IsPictureFile);
    if (pictures.empty())
      for (const std::string& folder : FFolders)
        for (const std::string& p : FilesIn(folder, IsPictureFile)) pictures.push_back(p);
    if (pictures.empty()) return false;
    step.Kind = TStepKind::Mode;
    step.Edit.File = pictures[Pick(pictures.size())];
    using fs::perms;
    const perms now = fs::status(At(step.Edit.File)).permissions() & perms::all;
    const perms readable = perms::owner_read | perms::owner_write | perms::group_read;
    step.Mode =
        (now & perms::group_write) != perms::none || (now & perms::others_read) == perms::none
            ? readable | perms::others_read
        : Chance(50) ? readable | perms::group_write | perms::others_read
                     : perms::owner_read | perms::owner_write;
    return true;
  }

  // A model file of a folder whose old version the user keeps under another name of its file,
  // mostly one a save wrote.
  // With exchanges, an OBJ file a save wrote, which the next re-save that exchanges pictures
  // takes.
  bool PickLink(TStep& step) {
    std::vector<std::string> models;
    if (FOptions.Exchanges) models = ExchangeTargets();
    if (models.empty())
      for (const auto& [file, state] : FModels)
        if (fs::exists(At(file)) && !fs::path(file).filename().string().starts_with("keep"))
          models.push_back(file);
    if (models.empty()) return false;
    step.Kind = TStepKind::Link;
    step.Edit.File = models[Pick(models.size())];
    if (FOptions.Exchanges) FLinked = step.Edit.File;
    const fs::path file(step.Edit.File);
    step.Link =
        (file.parent_path() / ("keep" + std::to_string(++FLinks) + file.extension().string()))
            .string();
    return true;
  }

  // A saved OBJ file saved again, with another model, by the user who saved it last: the save
  // replaces pictures of its own, exchanging each with its new bytes, the moment a user's edit of
  // that picture or a kill tries. (A native file's save keeps the old one as a numbered backup,
  // which names its pictures as they are.)
  std::vector<std::string> ExchangeTargets() const {
    std::vector<std::string> targets;
    for (const auto& [file, home] : FSavedBy)
      if (HasExtension(file, {".obj"}) && FModels.contains(file) && fs::exists(At(file)))
        targets.push_back(file);
    return targets;
  }

  bool PickExchangeSave(TStep& step) {
    const std::vector<std::string> targets = ExchangeTargets();
    if (targets.empty()) return false;
    std::string target = targets[Pick(targets.size())];
    // The model file the user just linked, whose old version the link keeps.
    if (std::find(targets.begin(), targets.end(), FLinked) != targets.end()) target = FLinked;
    FLinked.clear();
    const TState& now = FModels.at(target);
    std::vector<std::string> sources;
    for (const auto& [file, state] : FSources)
      if (state != now) sources.push_back(file);
    for (const auto& [file, state] : FModels)
      if (file != target && state != now) sources.push_back(file);
    if (sources.empty()) return false;
    step.Main = {sources[Pick(sources.size())], target, FSavedBy.at(target)};
    const int exchange = Chance(75) ? 1 : 2;
    const uint32_t kind = Pick(100);
    if (kind < 60) {
      step.HoldAtExchange = exchange;
      step.Alongside = TAlongside::Edit;
      step.Edit.KeepTimes = FOptions.TimesKept && Chance(70);
      if (Chance(50)) step.KillAtExchange = exchange;
    } else if (kind < 80) {
      step.KillAtExchange = exchange;
    }
    return true;
  }

  TStep NextStep() {
    TStep step;
    // After a crash the user saves again.
    if (FLastKilled && Chance(60)) {
      step.Main = *FLastKilled;
      FLastKilled.reset();
      return step;
    }
    FLastKilled.reset();
    if (FOptions.UserNames) {
      const uint32_t kind = Pick(100);
      if (kind < 10 && PickHandMade(step)) return step;
      if (kind >= 10 && kind < 20 && PickModeChange(step)) return step;
      if (FOptions.Namers && kind >= 20 && kind < 35 && PickLink(step)) return step;
      if (FOptions.Namers && kind >= 35 && kind < 45 && PickHandMade(step)) return step;
    }
    if (Chance(20)) {
      if (std::optional<TEdit> edit = PickEdit(FFolders[Pick(FFolders.size())])) {
        step.Kind = TStepKind::Edit;
        step.Edit = *edit;
        return step;
      }
    }
    if (FOptions.Exchanges && Chance(50) && PickExchangeSave(step)) return step;
    step.Main = PickSave();
    const uint32_t kind = Pick(100);
    if (kind < 20) {
      step.KillAfter = PlanRename(step.Main);
    } else if (kind < 60) {
      if (kind < 50)
        step.HoldBefore = PlanRename(step.Main);
      else
        step.DelayMs = 1 + static_cast<int>(Pick(60));
      step.Alongside = Chance(60) ? TAlongside::Save : TAlongside::Edit;
    }
    if (step.Alongside == TAlongside::Save) {
      step.Alongside = TAlongside::Nothing;
      // The second save neither reads the first one's target nor writes its source: either
      // would make what it reads depend on the moment.
      for (int attempt = 0; attempt < 20; ++attempt) {
        TSave second = PickSave();
        if (Chance(50)) second.Target = step.Main.Target;
        if (second.Source != step.Main.Target && second.Target != step.Main.Source) {
          step.Second = second;
          step.Alongside = TAlongside::Save;
          break;
        }
      }
    } else if (step.Alongside == TAlongside::Edit) {
      std::optional<TEdit> edit = PickEdit(fs::path(step.Main.Target).parent_path().string());
      // Written over in place at a moment the save may be reading it, the file would be seen
      // half written; a save held at a rename reads nothing.
      if (edit && !step.HoldBefore) edit->InPlace = edit->KeepTimes = false;
      if (edit)
        step.Edit = *edit;
      else
        step.Alongside = TAlongside::Nothing;
    }
    // A save is held for what runs alongside it.
    if (step.Alongside == TAlongside::Nothing) step.HoldBefore = 0;
    return step;
  }

  static std::string SaveText(const TSave& s) {
    return "save " + s.Source + " as " + s.Target + (s.Home ? " (user 2)" : "");
  }
  static std::string EditText(const TEdit& e) {
    return "the user " +
           std::string(e.Create    ? "makes "
                       : e.KeepTimes ? "writes over (same size, time kept) "
                       : e.InPlace   ? "writes over "
                                     : "replaces ") +
           e.File;
  }

  std::string StepText(const TStep& step) const {
    if (step.Kind == TStepKind::Edit) return EditText(step.Edit);
    if (step.Kind == TStepKind::HandMade) {
      std::string text = "the user writes " + step.HandMade.Model + " by hand" +
                         (step.HandMade.MaterialFolder.empty()
                              ? std::string()
                              : " (its material file in " + step.HandMade.MaterialFolder + "/)") +
                         ", naming";
      for (const std::string& p : step.HandMade.Pictures)
        text += " '" + NameFrom(step.HandMade.Model, p) + "'";
      return text;
    }
    if (step.Kind == TStepKind::Link)
      return "the user keeps " + step.Edit.File + " as " + step.Link;
    if (step.Kind == TStepKind::Mode)
      return "the user makes the permissions of " + step.Edit.File + " " + ModeText(step.Mode);
    std::string text = SaveText(step.Main);
    if (step.KillAfter) text += ", killed right after its rename " + std::to_string(step.KillAfter);
    if (step.HoldAtExchange) {
      TEdit edit = step.Edit;
      edit.File = "that picture";
      text += ", held before its exchange " + std::to_string(step.HoldAtExchange) +
              " of a picture while " + EditText(edit);
    }
    if (step.KillAtExchange)
      text += (step.HoldAtExchange ? ", and killed right after it"
                                   : ", killed right after its exchange " +
                                         std::to_string(step.KillAtExchange) + " of a picture");
    if (step.Alongside == TAlongside::Nothing || step.HoldAtExchange) return text;
    text += step.HoldBefore
                ? ", held before its rename " + std::to_string(step.HoldBefore) + " while "
                : ", and " + std::to_string(step.DelayMs) + " ms after its start ";
    return text +
           (step.Alongside == TAlongside::Save ? SaveText(step.Second) : EditText(step.Edit));
  }

  // ---- Running steps

  std::map<std::string, std::string> RunEnvironment(const fs::path& home) const {
    return {{"VEXMO3D_HOME", home.string()}, {"QT_QPA_PLATFORM", "offscreen"}};
  }

  // Every save runs with the rename library, which reports into Name + ".report" how many
  // renames the save made and whether it was killed or held.
  TChild StartSave(const TSave& save, int killAfter, int holdBefore, const fs::path& holdFile,
                   const std::string& name, int killAtExchange = 0, int holdAtExchange = 0) {
    std::map<std::string, std::string> env = RunEnvironment(FWork / kHomes[save.Home]);
    env["VEXMO3D_TEST_SAVE_WAIT"] = kSaveWaitSeconds;
    const char* preload = std::getenv("LD_PRELOAD");
    env["LD_PRELOAD"] = FOptions.RenameShim + (preload ? ":" + std::string(preload) : "");
    // A sanitizer build refuses to start with another library loaded before its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] =
        (asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
    const fs::path report = FWork / (name + ".report");
    fs::remove(report);
    env["VEXMO3D_TEST_REPORT_FILE"] = report.string();
    if (killAfter) env["VEXMO3D_TEST_KILL_AT_RENAME"] = std::to_string(killAfter);
    if (holdBefore) {
      env["VEXMO3D_TEST_HOLD_AT_RENAME"] = std::to_string(holdBefore);
      env["VEXMO3D_TEST_HOLD_FILE"] = holdFile.string();
    }
    if (killAtExchange || holdAtExchange) env["VEXMO3D_TEST_EXCHANGE_ENDINGS"] = kPictureEndings;
    if (killAtExchange) env["VEXMO3D_TEST_KILL_AT_EXCHANGE"] = std::to_string(killAtExchange);
    if (holdAtExchange) {
      env["VEXMO3D_TEST_HOLD_AT_EXCHANGE"] = std::to_string(holdAtExchange);
      env["VEXMO3D_TEST_HOLD_FILE"] = holdFile.string();
    }
    return TChild({FOptions.VxmInfo, At(save.Source).string(), "--save", At(save.Target).string()},
                  env, FWork / (name + ".err"));
  }

  // How the save ended; a save that ended otherwise than it can is a problem, and so is one
  // that was to be killed at a rename it made and was not.
  TOutcome OutcomeOf(const TSaveRun& run, int killAfter) {
    const TSave& save = run.Save;
    const TExit& exit = run.Exit;
    const std::string what = SaveText(save) + ": " + exit.Text() + "\n" + exit.Err;
    if (exit.SanitizerReport() || exit.Hung) {
      Problem(what);
      return TOutcome::Broken;
    }
    if (!run.Shim.Loaded) {
      Problem(SaveText(save) + " ran without the rename library (" + exit.Text() +
              ", no report of it): " + exit.Err);
      return TOutcome::Broken;
    }
    if (!exit.Exited) {
      if (killAfter && exit.Signal == SIGKILL && run.Shim.Killed == killAfter)
        return TOutcome::Killed;
      Problem(what);
      return TOutcome::Broken;
    }
    if (killAfter && run.Shim.Renames >= killAfter) {
      Problem(SaveText(save) + " was to be killed right after its rename " +
              std::to_string(killAfter) + "; it made " + std::to_string(run.Shim.Renames) +
              " and ended with " + exit.Text());
      return TOutcome::Broken;
    }
    if (exit.Err.find("could not be loaded") != std::string::npos) {
      Problem(SaveText(save) + " did not find a picture of its model:\n" + exit.Err);
      return TOutcome::Broken;
    }
    if (exit.Code == 0) return TOutcome::Completed;
    if (exit.Err.find("vxminfo: ") == std::string::npos) {
      Problem(SaveText(save) + " failed without a word: " + exit.Text());
      return TOutcome::Broken;
    }
    return TOutcome::Failed;
  }

  // The user's edit, made now; the file is the user's from now on.
  TUserChange ApplyEdit(const TEdit& edit) {
    const fs::path file = At(edit.File);
    TUserChange change;
    // A save of the step may have taken the name meanwhile (then the user's file is made by no
    // program that keeps its hands off files it did not open), or removed the file.
    if (!edit.Create && !fs::exists(file)) {
      change.Skipped = "gone meanwhile";
      return change;
    }
    std::string bytes;
    if (IsPictureFile(fs::path(edit.File).filename().string())) {
      if (!edit.Create) change.Was = FLabels.Of(file);
      const uint32_t k = ++FUserPictures;
      QImage image = NoisePicture(qRgb(128, 128, 128), ++FPictureSeeds);
      bytes = PngBytes(image);
      if (edit.KeepTimes) {
        // Less noise until it fits the file's size; the rest after the picture's end, which
        // readers pass over.
        const size_t size = static_cast<size_t>(fs::file_size(file));
        for (uint32_t noise = 31; bytes.size() > size && noise > 0; noise /= 2) {
          image = NoisePicture(qRgb(128, 128, 128), FPictureSeeds, noise);
          bytes = PngBytes(image);
        }
        if (bytes.size() < size) bytes.resize(size, '\0');
      }
      change.Now = "user" + std::to_string(k);
      FLabels.Add(image, change.Now);
    } else {
      bytes = "# the user's notes " + std::to_string(++FUserTexts) + "\n";
    }
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".user");
    if (edit.Create) {
      WriteBytes(temp, bytes);
      const bool made = ::link(temp.c_str(), file.c_str()) == 0;
      fs::remove(temp);
      if (!made) {
        change = {};
        change.Skipped = "taken meanwhile";
        return change;
      }
    } else if (edit.KeepTimes && bytes.size() == fs::file_size(file)) {
      struct stat st {};
      ::stat(file.c_str(), &st);
      std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << bytes;
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    } else if (edit.InPlace) {
      WriteBytes(file, bytes);
    } else {
      WriteBytes(temp, bytes);
      fs::rename(temp, file);
    }
    FUserFiles[edit.File] = bytes;
    return change;
  }

  static std::string ChangeText(const TUserChange& c) {
    if (!c.Skipped.empty()) return " (not made: " + c.Skipped + ")";
    return c.Was.empty() ? "" : " (" + c.Was + " -> " + c.Now + ")";
  }

  // Every file of the folders but the hidden ones, with its bytes.
  std::map<std::string, std::string> VisibleFiles() const {
    std::map<std::string, std::string> files;
    for (const std::string& folder : FFolders)
      for (const auto& entry : fs::directory_iterator(FWork / folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with('.') && entry.is_regular_file())
          files[folder + "/" + name] = ReadBytes(entry.path()).value_or("");
      }
    return files;
  }

  void RunEditStep(const TStep& step) {
    const TUserChange change = ApplyEdit(step.Edit);
    for (auto& [file, state] : FModels) AddUserPicture(state, change);
    FLog.back() += ChangeText(change);
    const std::map<std::string, TState> before = FModels;
    Verify(before, {}, {});
  }

  // The user's model file, its material file and the pictures it names are the user's from now
  // on; a picture that is not one of the sequence's is left out.
  void RunHandMadeStep(const TStep& step) {
    const THandMade& made = step.HandMade;
    std::vector<std::pair<std::string, std::string>> materials;
    TShown shown;
    for (const std::string& picture : made.Pictures) {
      const std::string label = FLabels.Of(At(picture));
      if (label.starts_with('(')) {
        FLog.back() += " (" + picture + " holds " + label + ": not named)";
        continue;
      }
      const std::string material = "made" + std::to_string(materials.size() + 1);
      materials.emplace_back(material, NameFrom(made.Model, picture));
      shown[material] = label;
      FUserFiles[picture] = *ReadBytes(At(picture));
    }
    if (!materials.empty()) {
      const std::string mtlName =
          (made.MaterialFolder.empty() ? std::string() : made.MaterialFolder + "/") +
          fs::path(made.Model).stem().string() + ".mtl";
      const auto [obj, mtl] = ModelText(materials, mtlName);
      const std::string mtlFile = fs::path(made.Model).parent_path().string() + "/" + mtlName;
      fs::create_directories(At(mtlFile).parent_path());
      WriteBytes(At(mtlFile), mtl);
      WriteBytes(At(made.Model), obj);
      FUserFiles[mtlFile] = mtl;
      FUserFiles[made.Model] = obj;
      FModels[made.Model] = Exactly(shown);
    }
    const std::map<std::string, TState> before = FModels;
    Verify(before, {}, {});
  }

  // The link is the user's, and holds the model file as it is now.
  void RunLinkStep(const TStep& step) {
    std::error_code error;
    fs::create_hard_link(At(step.Edit.File), At(step.Link), error);
    if (error) {
      FLog.back() += " (not made: " + error.message() + ")";
    } else {
      FModels[step.Link] = FModels.at(step.Edit.File);
      FUserFiles[step.Link] = *ReadBytes(At(step.Link));
    }
    const std::map<std::string, TState> before = FModels;
    Verify(before, {}, {});
  }

  void RunModeStep(const TStep& step) {
    std::error_code error;
    fs::permissions(At(step.Edit.File), step.Mode, error);
    if (error) FLog.back() += " (not made: " + error.message() + ")";
    const std::map<std::string, TState> before = FModels;
    Verify(before, {}, {});
  }

  void RunSaveStep(const TStep& step, int index) {
    std::map<std::string, TState> before = FModels;
    const std::map<std::string, std::string> filesBefore = VisibleFiles();
    std::vector<TUserChange> changes;
    const std::string mainKey = RenameKey(step.Main);
    const std::string secondKey =
        step.Alongside == TAlongside::Save ? RenameKey(step.Second) : std::string();
    const fs::path holdFile = FWork / ("hold" + std::to_string(index));
    TChild main = StartSave(step.Main, step.KillAfter, step.HoldBefore, holdFile, "main",
                            step.KillAtExchange, step.HoldAtExchange);
    TChild second;
    bool held = false;
    milliseconds heldFor{0};
    std::string exchanged;
    if (step.Alongside != TAlongside::Nothing) {
      if (step.HoldBefore || step.HoldAtExchange) {
        const fs::path heldFile = holdFile.string() + ".held";
        while (!(held = fs::exists(heldFile)) && !main.Ended())
          std::this_thread::sleep_for(milliseconds(1));
      } else {
        std::this_thread::sleep_for(milliseconds(step.DelayMs));
      }
      const TClock::time_point start = TClock::now();
      if (step.Alongside == TAlongside::Save) {
        second = StartSave(step.Second, 0, 0, {}, "second");
        while (held && !second.Ended() && TClock::now() - start < kHeldLimit)
          std::this_thread::sleep_for(milliseconds(1));
      } else {
        TEdit edit = step.Edit;
        // The picture the save is about to take out, as the library tells.
        if (step.HoldAtExchange && held) {
          const std::string name = ReadBytes(holdFile.string() + ".name").value_or("");
          exchanged = edit.File = fs::relative(name, FWork).generic_string();
        }
        if (step.HoldAtExchange && !held)
          changes.push_back({"", "", "the save made no such exchange"});
        else
          changes.push_back(ApplyEdit(edit));
        for (auto& [file, state] : before) AddUserPicture(state, changes.back());
        for (auto& [file, state] : FModels) AddUserPicture(state, changes.back());
      }
      heldFor = std::chrono::duration_cast<milliseconds>(TClock::now() - start);
      if (held) WriteBytes(holdFile.string() + ".go", "");
    }
    std::vector<TSaveRun> runs;
    runs.push_back({step.Main, main.Wait(), ReadShimReport(FWork / "main.report")});
    if (second.Started())
      runs.push_back({step.Second, second.Wait(), ReadShimReport(FWork / "second.report")});
    const int killAfter = step.KillAtExchange ? ExchangeKill(step, runs[0]) : step.KillAfter;
    std::string outcome;
    for (size_t i = 0; i < runs.size(); ++i) {
      TSaveRun& run = runs[i];
      run.Outcome = OutcomeOf(run, i == 0 ? killAfter : 0);
      outcome += (i ? "; " : " -> ") + std::string(i ? "second " : "") +
                 (run.Outcome == TOutcome::Killed ? "killed" : run.Exit.Text()) + ", " +
                 std::to_string(run.Shim.Renames) + " renames";
      NoteRenames(i == 0 ? mainKey : secondKey, run);
      if (run.Outcome == TOutcome::Completed) FSavedBy[run.Save.Target] = run.Save.Home;
    }
    const TShimReport& mainShim = runs[0].Shim;
    if (step.HoldBefore && step.Alongside != TAlongside::Nothing) {
      if (mainShim.Held == step.HoldBefore)
        outcome += ", held " + std::to_string(heldFor.count()) + " ms";
      else if (mainShim.Renames >= step.HoldBefore && FProblems.empty())
        Problem(SaveText(step.Main) + " was to be held before its rename " +
                std::to_string(step.HoldBefore) + "; it made " + std::to_string(mainShim.Renames) +
                " and was not");
    }
    if (held && step.HoldAtExchange)
      outcome +=
          ", held " + std::to_string(heldFor.count()) + " ms before it exchanged " + exchanged;
    FKillsPlanned += step.KillAfter || step.KillAtExchange ? 1 : 0;
    FKillsDone += killAfter && mainShim.Killed == killAfter ? 1 : 0;
    FHoldsPlanned += step.HoldBefore || step.HoldAtExchange ? 1 : 0;
    const bool heldAsPlanned =
        held && mainShim.Held != 0 && (step.HoldAtExchange || mainShim.Held == step.HoldBefore);
    FHoldsDone += heldAsPlanned ? 1 : 0;
    for (const TUserChange& c : changes) outcome += ChangeText(c);
    FLog.back() += outcome;
    if (runs[0].Outcome == TOutcome::Killed) {
      FLastKilled = step.Main;
      FKilledFolder = fs::path(step.Main.Target).parent_path().string();
      if (FOptions.Exchanges) AgeLeftStages();
    }
    fs::remove(holdFile.string() + ".held");
    fs::remove(holdFile.string() + ".go");
    fs::remove(holdFile.string() + ".name");
    if (!FProblems.empty()) return;
    const bool loneFailure = runs.size() == 1 && runs[0].Outcome == TOutcome::Failed &&
                             step.Alongside == TAlongside::Nothing;
    Verify(before, runs, changes);
    if (loneFailure && FProblems.empty()) {
      // A numbered backup it made first is checked with the others.
      std::map<std::string, std::string> filesAfter = VisibleFiles();
      std::erase_if(filesAfter, [&](const auto& file) {
        // What a killed save left was put back (Verify told it was the user's).
        if (FCameBack.contains(file.first)) return true;
        return !filesBefore.contains(file.first) &&
               fs::path(file.first).parent_path() == fs::path(step.Main.Target).parent_path() &&
               IsBackupOf(fs::path(file.first).filename().string(),
                          fs::path(step.Main.Target).filename().string());
      });
      if (filesAfter != filesBefore)
        Problem(SaveText(step.Main) + " failed (" + runs[0].Exit.Err + ") but changed files");
    }
  }

  // The rename after which a save to be killed at an exchange was killed; 0 when it made fewer
  // exchanges, and a problem when it went on past it.
  int ExchangeKill(const TStep& step, const TSaveRun& run) {
    if (run.Shim.Killed) return run.Shim.Killed;
    if (run.Shim.Exchanges >= step.KillAtExchange)
      Problem(SaveText(step.Main) + " was to be killed right after its exchange " +
              std::to_string(step.KillAtExchange) + " of a picture; it made " +
              std::to_string(run.Shim.Exchanges) + " and ended with " + run.Exit.Text());
    return 0;
  }

  static bool IsStageName(const std::string& name) {
    return name.starts_with('.') && name.find(".~save-") != std::string::npos;
  }

  // The hidden folders killed saves left are made a few seconds old, as they are by the time a
  // user saves again: the next save of the folder takes them up.
  void AgeLeftStages() {
    timespec then{};
    ::clock_gettime(CLOCK_REALTIME, &then);
    then.tv_sec -= 10;
    const timespec times[2] = {then, then};
    for (const std::string& folder : FFolders)
      for (const auto& entry : fs::directory_iterator(FWork / folder))
        if (IsStageName(entry.path().filename().string()) && entry.is_directory())
          ::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

  // Whether a save of the step into the folder ended so.
  static bool SavedInto(const std::vector<TSaveRun>& runs, const fs::path& folder,
                        TOutcome outcome) {
    return std::any_of(runs.begin(), runs.end(), [&](const TSaveRun& run) {
      return run.Outcome == outcome && fs::path(run.Save.Target).parent_path() == folder;
    });
  }

  // Where the bytes of the user's File are that a killed save took out: under a name of its
  // folder no other file of the user's has (that name), in a hidden folder of its folder (""),
  // or nowhere.
  std::optional<std::string> LeftBytesAt(const std::string& file, const std::string& bytes) const {
    const fs::path folder = fs::path(file).parent_path();
    std::optional<std::string> at;
    for (const auto& entry : fs::directory_iterator(FWork / folder)) {
      const std::string name = entry.path().filename().string();
      const std::string rel = (folder / name).string();
      const bool stage = IsStageName(name) && entry.is_directory();
      if (stage && !at) {
        for (const auto& left : fs::directory_iterator(entry.path()))
          if (left.is_regular_file() && ReadBytes(left.path()) == bytes) at = std::string();
      } else if (!name.starts_with('.') && entry.is_regular_file() && !FUserFiles.contains(rel) &&
                 ReadBytes(entry.path()) == bytes) {
        return rel;
      }
    }
    return at;
  }

  // The user's files whose bytes a save killed in this step took out of them (into its hidden
  // folder) are the user's no longer; their bytes are followed until they come back beside
  // them, at the latest with the next complete save into the folder, and are the user's file
  // there from then on.
  void FollowLeftBytes(const std::vector<TSaveRun>& runs) {
    for (auto it = FLeftBytes.begin(); it != FLeftBytes.end();) {
      const auto& [file, bytes] = *it;
      const fs::path folder = fs::path(file).parent_path();
      const std::optional<std::string> at = LeftBytesAt(file, bytes);
      if (at && !at->empty()) {
        FUserFiles[*at] = bytes;
        FCameBack.insert(*at);
        if (!FLog.empty()) FLog.back() += " (the user's " + file + " came back as " + *at + ")";
        it = FLeftBytes.erase(it);
        continue;
      }
      if (!at)
        Problem("the bytes of the user's file " + file +
                ", which a killed save took out, are in no file");
      else if (!SavedInto(runs, folder, TOutcome::Killed) &&
               SavedInto(runs, folder, TOutcome::Completed))
        Problem("the bytes of the user's file " + file +
                " are only in a hidden folder after a complete save into its folder");
      ++it;
    }
  }

  // What a save gives its target: the pictures of the model it opened.
  TState StateOf(const TSave& save, const std::map<std::string, TState>& before,
                 const std::vector<TUserChange>& changes) const {
    const auto source = FSources.find(save.Source);
    TState state = source != FSources.end() ? source->second : before.at(save.Source);
    for (const TUserChange& c : changes) AddUserPicture(state, c);
    return state;
  }

  // ---- Looking at the model files

  struct TLook {
    bool Ok = false;
    TShown Shown;
    std::string Problem;
  };

  // A key that changes when anything a model file of the folder may name changes: the files of
  // the folder and of the folders below it.
  std::string FolderKey(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(FWork / folder);
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (name.starts_with('.') || IsModelFile(name)) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      files[fs::relative(it->path(), FWork / folder).string()] =
          it->is_regular_file() ? Sha1(ReadBytes(it->path()).value_or("")) : "?";
    }
    std::string key;
    for (const auto& [name, sha] : files) key += name + ":" + sha + "\n";
    return key;
  }

  // Saves the model file again into an empty folder and tells the pictures written there.
  TLook ReadBack(TChild& child, const fs::path& slot) const {
    const TExit exit = child.Wait();
    TLook look;
    if (!exit.Exited || exit.Code != 0 || exit.SanitizerReport()) {
      look.Problem = "does not open (" + exit.Text() + "): " + exit.Err;
      return look;
    }
    if (exit.Err.find("could not be loaded") != std::string::npos) {
      look.Problem = "names a picture that is not there: " + exit.Err;
      return look;
    }
    const std::string obj = ReadBytes(slot / "c.obj").value_or("");
    const size_t lib = obj.find("mtllib ");
    std::string mtlName;
    if (lib != std::string::npos) {
      mtlName = obj.substr(lib + 7, obj.find('\n', lib) - lib - 7);
      if (!mtlName.empty() && mtlName.back() == '\r') mtlName.pop_back();
    }
    const std::string mtl = mtlName.empty() ? "" : ReadBytes(slot / mtlName).value_or("");
    std::string material;
    size_t start = 0;
    while (start < mtl.size()) {
      size_t end = mtl.find('\n', start);
      if (end == std::string::npos) end = mtl.size();
      std::string line = mtl.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with("newmtl ")) {
        material = line.substr(7);
        look.Shown[material] = "(no picture)";
      } else if (line.starts_with("map_Kd ")) {
        look.Shown[material] = FLabels.Of(slot / line.substr(7));
      }
    }
    look.Ok = true;
    return look;
  }

  std::map<std::string, TLook> LookAtModels(const std::vector<std::string>& files) {
    std::map<std::string, TLook> looks;
    std::map<std::string, std::string> folderKeys;
    for (const std::string& folder : FFolders) folderKeys[folder] = FolderKey(folder);
    std::vector<std::pair<std::string, std::string>> pending;  // file, cache key
    for (const std::string& file : files) {
      const std::string key = file + "\n" + Sha1(ReadBytes(At(file)).value_or("")) + "\n" +
                              folderKeys[fs::path(file).parent_path().string()];
      const auto cached = FLookCache.find(key);
      if (cached != FLookCache.end())
        looks[file] = cached->second;
      else
        pending.emplace_back(file, key);
    }
    for (size_t first = 0; first < pending.size(); first += kParallelLooks) {
      const size_t count = std::min(kParallelLooks, pending.size() - first);
      std::vector<TChild> children;
      std::vector<fs::path> slotFolders;
      for (size_t i = 0; i < count; ++i) {
        const fs::path slot = FWork / "look" / std::to_string(i);
        const fs::path home = FWork / "look" / ("home" + std::to_string(i));
        fs::remove_all(slot);
        fs::create_directories(slot);
        fs::create_directories(home);
        slotFolders.push_back(slot);
        children.emplace_back(
            std::vector<std::string>{FOptions.VxmInfo, At(pending[first + i].first).string(),
                                     "--save", (slot / "c.obj").string()},
            RunEnvironment(home), FWork / "look" / ("err" + std::to_string(i)));
      }
      for (size_t i = 0; i < count; ++i) {
        const TLook look = ReadBack(children[i], slotFolders[i]);
        looks[pending[first + i].first] = look;
        if (look.Ok) FLookCache[pending[first + i].second] = look;
      }
    }
    return looks;
  }

  // ---- The checks after a step

  void Verify(const std::map<std::string, TState>& before, const std::vector<TSaveRun>& runs,
              const std::vector<TUserChange>& changes) {
    std::vector<std::string> files;
    for (const std::string& folder : FFolders)
      for (const std::string& f : FilesIn(folder, IsModelFile)) files.push_back(f);
    const std::map<std::string, TLook> looks = LookAtModels(files);
    bool allOpen = true;
    for (const auto& [file, look] : looks)
      if (!look.Ok) {
        Problem(file + " " + look.Problem);
        allOpen = false;
      }
    const auto shownBy = [&](const std::string& file) -> const TShown* {
      const auto it = looks.find(file);
      return it != looks.end() && it->second.Ok ? &it->second.Shown : nullptr;
    };

    std::set<std::string> accounted;
    std::set<std::string> targets;
    for (const TSaveRun& run : runs) targets.insert(run.Save.Target);
    for (const std::string& target : targets) {
      std::optional<TState> prior;
      if (before.contains(target)) prior = before.at(target);
      std::vector<TState> completed, killed;
      size_t saves = 0;
      for (const TSaveRun& run : runs) {
        if (run.Save.Target != target) continue;
        ++saves;
        if (run.Outcome == TOutcome::Completed)
          completed.push_back(StateOf(run.Save, before, changes));
        if (run.Outcome == TOutcome::Killed) killed.push_back(StateOf(run.Save, before, changes));
      }
      std::vector<TState> finals = completed, backups;
      bool mayBeMissing = false;
      if (prior) backups.push_back(*prior);
      if (saves > 1) backups.insert(backups.end(), completed.begin(), completed.end());
      if (completed.empty()) {
        if (prior)
          finals.push_back(*prior);
        else
          mayBeMissing = true;
      }
      if (!killed.empty()) {
        std::vector<TState> all = completed;
        all.insert(all.end(), killed.begin(), killed.end());
        if (prior)
          all.push_back(*prior);
        else
          mayBeMissing = true;
        const std::vector<TState> mixed = Mixed(all);
        for (const std::vector<TState>& add : {killed, mixed}) {
          finals.insert(finals.end(), add.begin(), add.end());
          backups.insert(backups.end(), add.begin(), add.end());
        }
      }
      accounted.insert(target);
      bool priorKept = !prior;
      if (const TShown* shown = shownBy(target)) {
        if (!FitsAny(*shown, finals))
          Problem(target + " shows " + Describe(*shown) + "; the saves of this step leave it " +
                  Describe(finals));
        priorKept = priorKept || Fits(*shown, *prior);
      } else if (!fs::exists(At(target)) && !mayBeMissing) {
        Problem(target + " is not there; the saves of this step leave it " + Describe(finals));
      }
      const std::string folder = fs::path(target).parent_path().string();
      const std::string name = fs::path(target).filename().string();
      for (const std::string& file : files) {
        if (before.contains(file) || !IsBackupOf(fs::path(file).filename().string(), name) ||
            fs::path(file).parent_path().string() != folder)
          continue;
        accounted.insert(file);
        const TShown* shown = shownBy(file);
        if (!shown) continue;
        if (!FitsAny(*shown, backups))
          Problem("the new backup " + file + " shows " + Describe(*shown) + "; it can only keep " +
                  Describe(backups));
        priorKept = priorKept || (prior && Fits(*shown, *prior));
      }
      if (allOpen && !priorKept && HasExtension(name, {".vxm"}))
        Problem("the model " + target + " held before this step (" + Describe(*prior) +
                ") is in no file: not in " + target + " nor in a new numbered backup");
    }
    for (const auto& [file, state] : before) {
      if (accounted.contains(file)) continue;
      accounted.insert(file);
      if (!fs::exists(At(file))) {
        Problem(file + " was removed");
      } else if (const TShown* shown = shownBy(file)) {
        if (!Fits(*shown, state))
          Problem(file + " shows " + Describe(*shown) + " instead of " + Describe(state));
      }
    }
    for (const std::string& file : files)
      if (!accounted.contains(file)) Problem(file + " is a model file no save of this step wrote");
    FCameBack.clear();
    std::vector<std::string> takenOut;
    for (const auto& [file, bytes] : FUserFiles) {
      const std::optional<std::string> now = ReadBytes(At(file));
      if (now && *now == bytes) continue;
      if (FOptions.Exchanges && SavedInto(runs, fs::path(file).parent_path(), TOutcome::Killed) &&
          LeftBytesAt(file, bytes)) {
        takenOut.push_back(file);
        continue;
      }
      if (!now)
        Problem("the user's file " + file + " was removed");
      else
        Problem("the user's file " + file + " was changed (" + std::to_string(bytes.size()) +
                " bytes then, " + std::to_string(now->size()) + " now" +
                (IsPictureFile(file) ? ", " + FLabels.Of(At(file)) : std::string()) + ")");
    }
    for (const std::string& file : takenOut) {
      FLeftBytes[file] = FUserFiles.at(file);
      FUserFiles.erase(file);
    }
    FollowLeftBytes(runs);
    // The report of a failure tells what the step started from.
    if (!FProblems.empty()) return;
    FModels.clear();
    for (const auto& [file, look] : looks)
      if (look.Ok) FModels[file] = Exactly(look.Shown);
  }

  std::string Report(int failedStep) const {
    std::string text = "save sequence of seed " + std::to_string(FOptions.Seed) + ": step " +
                       std::to_string(failedStep) + " of " + std::to_string(FOptions.Steps) +
                       " failed:\n";
    for (const std::string& p : FProblems) text += "  - " + p + (p.ends_with('\n') ? "" : "\n");
    text += "steps:\n";
    for (const std::string& line : FLog) text += "  " + line + "\n";
    text += "files after the step:\n";
    for (const std::string& folder : FFolders) {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(FWork / folder))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      text += "  " + folder + ":";
      for (const std::string& n : names)
        text += " " + (n.find(' ') != std::string::npos ? "'" + n + "'" : n);
      text += "\n";
    }
    text += "what each model file was to show before the step:\n";
    for (const auto& [file, state] : FModels) text += "  " + file + ": " + Describe(state) + "\n";
    return text;
  }

  const TSaveSequenceOptions& FOptions;
  const fs::path FWork;
  std::mt19937 FRng;
  const std::vector<TSourceModel>& FSourceModels;
  // The folders saves go to, sub-folders included.
  std::vector<std::string> FFolders;
  TPictureLabels FLabels;
  // The source models and the pictures each opens with.
  std::map<std::string, TState> FSources;
  // The model files in the folders and what each must show.
  std::map<std::string, TState> FModels;
  // The user's files (the source models' included) and their bytes.
  std::map<std::string, std::string> FUserFiles;
  std::map<std::string, TLook> FLookCache;
  std::optional<TSave> FLastKilled;
  // The user data folder of the last complete save of each model file.
  std::map<std::string, size_t> FSavedBy;
  // The model file the user linked last, not yet saved again.
  std::string FLinked;
  // The bytes of the user's files that killed saves took out, by the file they were in, and the
  // names under which such bytes came back in the last step.
  std::map<std::string, std::string> FLeftBytes;
  std::set<std::string> FCameBack;
  // By RenameKey: the renames the last few complete saves of the kind made.
  std::map<std::string, std::vector<int>> FRenameCounts;
  int FKillsPlanned = 0, FKillsDone = 0, FHoldsPlanned = 0, FHoldsDone = 0;
  uint32_t FUserPictures = 0, FUserTexts = 0, FPictureSeeds = 0, FHandMadeModels = 0, FLinks = 0;
  // The folder of the save killed last.
  std::string FKilledFolder;
  std::vector<std::string> FLog, FProblems;
};

}  // namespace

TSaveSequenceResult RunSaveSequence(const TSaveSequenceOptions& Options) {
  return TSequence(Options).Run();
}
