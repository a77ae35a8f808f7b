// Running out of memory on the threads of a threaded read: the program's allocations are made
// to fail from a size on, wherever they happen, as the system fails them under a memory limit.
// The failure must reach the command as std::bad_alloc on the calling thread, reported as the
// same failure without threads is, and leave no thread running; the program goes on.
//
// This test program replaces the global allocation functions for that, so it holds nothing else.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "../app/vxminfo_run.h"
#include "../fake_host.h"
#include "app/file_dispatch.h"
#include "app/main_loop.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/format_registry.h"
#include "formats/obj_file.h"
#include "meshedit/command_runner.h"
#include "model/document.h"

namespace {

// Allocations of at least this many bytes fail while it is not 0.
std::atomic<size_t> FailFrom{0};
std::atomic<int> FailedAllocations{0};

void* Allocate(size_t Size, size_t Align) {
  const size_t from = FailFrom.load(std::memory_order_relaxed);
  if (from != 0 && Size >= from) {
    ++FailedAllocations;
    throw std::bad_alloc();
  }
  if (Size == 0) Size = 1;
  void* p = Align > alignof(std::max_align_t)
                ? std::aligned_alloc(Align, (Size + Align - 1) / Align * Align)
                : std::malloc(Size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateOrNull(size_t Size, size_t Align) noexcept {
  try {
    return Allocate(Size, Align);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(size_t n) {
  return Allocate(n, 0);
}
void* operator new[](size_t n) {
  return Allocate(n, 0);
}
void* operator new(size_t n, std::align_val_t a) {
  return Allocate(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a) {
  return Allocate(n, static_cast<size_t>(a));
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return AllocateOrNull(n, 0);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return AllocateOrNull(n, 0);
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateOrNull(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateOrNull(n, static_cast<size_t>(a));
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

// Allocations from Bytes on fail while it lives.
struct TFailingAllocations {
  explicit TFailingAllocations(size_t Bytes) {
    FailedAllocations = 0;
    FailFrom = Bytes;
  }
  ~TFailingAllocations() { FailFrom = 0; }
};

// A grid of Side x Side points in 2 (Side - 1)^2 triangles as OBJ text.
std::string GridObjText(int Side) {
  std::string text;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x)
      text += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
  for (int y = 0; y + 1 < Side; ++y)
    for (int x = 0; x + 1 < Side; ++x) {
      const int a = y * Side + x + 1;
      const int b = a + 1, c = a + Side, d = c + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
      text += "f " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
    }
  return text;
}

// Reads OBJ text into a fresh holder; the triangles read.
int32_t ReadObj(const std::string& Text) {
  TGLMaterialLibrary library;
  TGLFreeForm mesh;
  mesh.MaterialLibrary = &library;
  TGLOBJVectorFile file(&mesh);
  file.ResourceName = "grid.obj";
  TBinaryReader reader(Text);
  file.LoadFromStream(reader);
  return mesh.MeshObjects.TriangleCount();
}

// Some megabytes of text: the reader takes it in pieces on several threads, and each piece
// fills lists of blocks of 384 KiB (its vertices) and 128 KiB (its corners).
constexpr int kSide = 300;
constexpr int32_t kTriangles = 2 * (kSide - 1) * (kSide - 1);
constexpr size_t kFailFrom = size_t{256} << 10;

// The threads of the read run out of memory: the reader throws std::bad_alloc on the calling
// thread and reads the same text whole once memory is there again.
TEST(WorkerOutOfMemory, TheThreadedObjReaderThrowsOnTheCaller) {
  const std::string text = GridObjText(kSide);
  ASSERT_GT(text.size(), size_t{4} << 20);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      const TFailingAllocations failing(kFailFrom);
      EXPECT_THROW(ReadObj(text), std::bad_alloc);
    }
    EXPECT_GT(FailedAllocations.load(), 0);
    EXPECT_EQ(ReadObj(text), kTriangles);
  }
}

// Through the open command: the user is told in plain words, as for any open that runs out of
// memory (a small file, read without threads), and the model stays as it was.
TEST(WorkerOutOfMemory, TheOpenCommandReportsItAsWithoutThreads) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  RegisterVectorFileFormats();
  const auto write = [&](const std::string& Name, const std::string& Text) {
    const std::string path = QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
    std::ofstream(path, std::ios::binary) << Text;
    return path;
  };
  const std::string big = write("big.obj", GridObjText(kSide));
  const std::string small = write("small.obj", GridObjText(40));
  struct TCase {
    std::string Path, Name;
    size_t FailFrom;  // the small file's lists are small
  };
  for (const TCase& c : {TCase{big, "big.obj", kFailFrom}, TCase{small, "small.obj", 8192}}) {
    SCOPED_TRACE(c.Name);
    TDocument doc;
    TFakeHost host;
    TFileDispatch files(doc, host);
    bool opened = true;
    {
      const TFailingAllocations failing(c.FailFrom);
      opened = files.OpenFile1(c.Path, false, {}, false);
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(files.LastError, "Error! Cannot open '" + c.Name + "'. Not enough memory.");
    EXPECT_TRUE(doc.MeshA1.empty());
    EXPECT_TRUE(files.OpenFile1(c.Path, false, {}, false)) << files.LastError;
    ASSERT_EQ(doc.MeshA1.size(), 1u);
  }
}

// What each place that ends a command on an exception shows the user when memory runs out: a
// sentence, never the library's "std::bad_alloc". Each case runs its work with the large
// allocations failing and gives the text the user got.
TEST(WorkerOutOfMemory, EveryBoundaryShowsPlainWords) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  RegisterVectorFileFormats();
  const auto path = [&](const char* Name) {
    return QDir(dir.path()).filePath(QLatin1String(Name)).toStdString();
  };
  const std::string gridObj = path("grid.obj");
  std::ofstream(gridObj, std::ios::binary) << GridObjText(kSide);
  TDocument grid;
  TFakeHost gridHost;
  TFileDispatch gridFiles(grid, gridHost);
  ASSERT_TRUE(gridFiles.OpenFile1(gridObj, false, {}, false)) << gridFiles.LastError;
  const std::string gridVxm = path("grid.vxm");
  ASSERT_TRUE(gridFiles.SaveToFile(gridVxm)) << gridFiles.LastError;

  struct TCase {
    const char* Name;
    std::function<std::string()> Run;
    std::string Shown;
    // Allocations from this size on fail.
    size_t FailFrom = kFailFrom;
  };
  const auto save = [&](const char* Name) {
    return [&, Name] {
      EXPECT_FALSE(gridFiles.SaveToFile(path(Name)));
      EXPECT_FALSE(QFile::exists(QString::fromStdString(path(Name))));
      return gridFiles.LastError;
    };
  };
  const TCase cases[] = {
      {"open native",
       [&] {
         TDocument doc;
         TFakeHost host;
         TFileDispatch files(doc, host);
         EXPECT_FALSE(files.OpenFile1(gridVxm, false, {}, false));
         EXPECT_TRUE(doc.MeshA1.empty());
         return files.LastError;
       },
       "Error! Cannot open the file '" + gridVxm + "'. Not enough memory."},
      {"save native", save("saved.vxm"),
       "Error! The file '" + path("saved.vxm") + "' was not saved. Not enough memory."},
      {"export", save("saved.obj"),
       "Error! The file 'saved.obj' was not saved. Not enough memory."},
      // The writer's own buffers are taken; the copy of the model it splits is not.
      {"X export", save("saved.x"), "Error! The file 'saved.x' was not saved. Not enough memory.",
       size_t{2} << 20},
      {"3DS export", save("saved.3ds"),
       "Error! The file 'saved.3ds' was not saved. Not enough memory."},
      {"SMD export", save("saved.smd"),
       "Error! The file 'saved.smd' was not saved. Not enough memory."},
      {"MD2 export", save("saved.md2"),
       "Error! The file 'saved.md2' was not saved. Not enough memory."},
      {"command",
       [&] {
         // The command's undo point copies the whole grid.
         TCommandRunner runner(grid, gridHost);
         gridHost.Errors.clear();
         EXPECT_FALSE(runner.Run([&] { grid.Undo.AddUndoPoint("Move"); }));
         return gridHost.Errors.empty() ? std::string() : gridHost.Errors.back();
       },
       "Not enough memory."},
      {"deferred update",
       [] {
         struct TWindow : TLoopWindow {
           void ServeRequest(TChange) override { Buffer.resize(kFailFrom); }
           void ReportError(const std::string& Text) override { Error = Text; }
           std::vector<char> Buffer;
           std::string Error;
         } window;
         TMainLoop loop;
         loop.SetWindow(window);
         loop.Collect(TChange::Meshes);
         loop.ServeNow(TChange::RebuildAll);
         return window.Error;
       },
       "Not enough memory."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string shown;
    {
      const TFailingAllocations failing(c.FailFrom);
      shown = c.Run();
    }
    EXPECT_GT(FailedAllocations.load(), 0);
    EXPECT_EQ(shown, c.Shown);
    // The model the commands worked on is whole.
    ASSERT_EQ(grid.MeshA1.size(), 1u);
    EXPECT_EQ(grid.MeshA1[0].Points.size(), size_t{kSide} * kSide);
  }
}

// The headless tool, out of memory under a limit of its address space, says so and exits with
// a failure.
TEST(WorkerOutOfMemory, VxmInfoShowsPlainWords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  // 9 million points, several hundred MB; the tool itself needs well under 100 MB.
  const TToolRun r = RunTool({"--primitive", "Plane", "i0=3000,i1=3000"}, [] {
    const rlimit limit{size_t{400} << 20, size_t{400} << 20};
    setrlimit(RLIMIT_AS, &limit);
  });
  ASSERT_FALSE(r.Crashed) << r.Err.toStdString();
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err.toStdString(), "vxminfo: Not enough memory.\n");
#endif
}

}  // namespace
