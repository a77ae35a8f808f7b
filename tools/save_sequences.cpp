// save_sequences [--seed N] [--steps N] [--runs N] [--minutes M] [--work DIR] [--vxminfo FILE]
// [--user-names] [--times-kept] [--namers] [--exchanges]: long runs of the seeded save sequences
// the application tests run briefly (tests/app/save_sequences.h), through the vxminfo program of
// this build (or FILE, another build of it, with this build's rename library). Runs the seeds N,
// N+1, ... (N from the clock unless given) of the given number of steps each (200 unless given),
// until one fails, the given number of runs is done (one unless --minutes is given) or the given
// minutes have passed. A failing run prints its report and keeps its folder (under DIR, a
// temporary folder unless given); exit 1. `save_sequences --seed N --steps M` replays a failure
// the tests printed (with --user-names one of the sequences with odd picture names, sub-folders,
// model files made by hand and permission changes; TSaveSequenceOptions::UserNames; with
// --times-kept one with pictures written over with bytes of their size and their times put back,
// TimesKept; --namers adds hard links of model files and material files in sub-folders,
// TSaveSequenceOptions::Namers; --exchanges re-saves that replace pictures of their own, held at
// the exchange of one while the user writes it over and killed right after it,
// TSaveSequenceOptions::Exchanges).

#include "save_sequences.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "../tests/test_paths.h"

namespace {

bool ParseNumber(const char* text, long long& value) {
  const char* end = text + std::char_traits<char>::length(text);
  const auto [ptr, error] = std::from_chars(text, end, value);
  return error == std::errc() && ptr == end && value >= 0;
}

int Usage() {
  std::fputs(
      "usage: save_sequences [--seed N] [--steps N] [--runs N] [--minutes M] [--work DIR]"
      " [--vxminfo FILE] [--user-names] [--times-kept] [--namers] [--exchanges]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  using Clock = std::chrono::steady_clock;
  long long seed = std::chrono::system_clock::now().time_since_epoch().count() % 1000000007;
  long long steps = 200, runs = -1, minutes = -1;
  std::string work, vxminfo = VxmInfoTool();
  bool userNames = false, timesKept = false, namers = false, exchanges = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--user-names" || arg == "--times-kept" || arg == "--namers" ||
        arg == "--exchanges") {
      (arg == "--user-names"  ? userNames
       : arg == "--namers"    ? namers
       : arg == "--exchanges" ? exchanges
                              : timesKept) = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long long* number = arg == "--seed"      ? &seed
                        : arg == "--steps"   ? &steps
                        : arg == "--runs"    ? &runs
                        : arg == "--minutes" ? &minutes
                                             : nullptr;
    if (arg == "--work")
      work = value;
    else if (arg == "--vxminfo")
      vxminfo = value;
    else if (!number || !ParseNumber(value, *number))
      return Usage();
  }
  if (runs < 0) runs = minutes < 0 ? 1 : -1;
  std::optional<QTemporaryDir> temporary;
  if (work.empty()) temporary.emplace();
  const QString root = temporary ? temporary->path() : QString::fromStdString(work);
  const Clock::time_point start = Clock::now();
  for (long long run = 0; runs < 0 || run < runs; ++run) {
    if (minutes >= 0 && Clock::now() - start > std::chrono::minutes(minutes)) break;
    const uint32_t runSeed = static_cast<uint32_t>(seed + run);
    const QString folder = QDir(root).filePath(QStringLiteral("seed%1").arg(runSeed));
    std::filesystem::remove_all(folder.toStdString());
    std::filesystem::create_directories(folder.toStdString());
    TSaveSequenceOptions options;
    options.Seed = runSeed;
    options.Steps = static_cast<int>(steps);
    options.WorkFolder = folder.toStdString();
    options.VxmInfo = vxminfo;
    options.RenameShim = RenameShimLibrary();
    options.UserNames = userNames || namers;
    options.TimesKept = timesKept;
    options.Namers = namers;
    options.Exchanges = exchanges;
    const TSaveSequenceResult result = RunSaveSequence(options);
    if (!result.Ok) {
      if (temporary) temporary->setAutoRemove(false);
      std::fprintf(stdout, "%s\nthe run's files: %s\n", result.Report.c_str(),
                   folder.toStdString().c_str());
      return 1;
    }
    std::filesystem::remove_all(folder.toStdString());
    std::fprintf(stdout,
                 "seed %u: %d steps kept every model's pictures and the user's files (killed "
                 "%d of %d saves planned to be, held %d of %d)\n",
                 runSeed, result.StepsRun, result.Kills, result.KillsPlanned, result.Holds,
                 result.HoldsPlanned);
    std::fflush(stdout);
  }
  return 0;
}
