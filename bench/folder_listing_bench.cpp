// The folder browser's read of a folder of 10,000 model files (names, sizes, the cache taken
// over by name) and its sort of the list; the target is 300 ms for read and list together.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/folder_browser.h"

namespace {

constexpr int kFiles = 10000;

const QTemporaryDir& Folder() {
  static const std::unique_ptr<QTemporaryDir> Dir = [] {
    auto D = std::make_unique<QTemporaryDir>();
    const char* Exts[] = {".obj", ".vxm", ".3ds", ".smd", ".md2", ".md3", ".dff", ".4ds", ".txt"};
    for (int I = 0; I < kFiles; ++I) {
      QFile F(D->filePath(QStringLiteral("model_%1%2").arg(I).arg(QLatin1String(Exts[I % 8]))));
      if (F.open(QIODevice::WriteOnly)) F.write(QByteArray(I % 97, 'x'));
    }
    // Files of other kinds are passed over.
    for (int I = 0; I < 500; ++I) {
      QFile F(D->filePath(QStringLiteral("notes_%1.txt").arg(I)));
      if (F.open(QIODevice::WriteOnly)) F.write("x");
    }
    return D;
  }();
  return *Dir;
}

void BM_ReadAndListFolder(benchmark::State& State) {
  const QString Path = Folder().path();
  TFileSort Sort;
  Sort.ColumnClick(TFileColumn::Size);
  for (auto _ : State) {
    TFileBs Records;
    ReadFolderFiles(Path, Records);
    benchmark::DoNotOptimize(Sort.Order(Records));
    if (Records.size() != kFiles) State.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_ReadAndListFolder)->Unit(benchmark::kMillisecond);

// "Update": the cache of the last read is taken over by name.
void BM_ReReadKeepingTheCache(benchmark::State& State) {
  const QString Path = Folder().path();
  TFileBs Records;
  ReadFolderFiles(Path, Records);
  for (TFileB& R : Records) R.Checked = true;
  for (auto _ : State) {
    ReadFolderFiles(Path, Records);
    benchmark::DoNotOptimize(Records.data());
  }
}
BENCHMARK(BM_ReReadKeepingTheCache)->Unit(benchmark::kMillisecond);

}  // namespace
