// The replay of a fuzz harness: the harness's entry point, built with the project's own compiler,
// run once over each input as a libFuzzer campaign runs one. The tests run each harness over
// its seed corpus and the crash inputs saved from earlier campaigns (tools/fuzz/regressions/).
// Usage: <harness> <file or folder>...  A folder gives every file below it, in name order; a
// missing one gives nothing, since a harness without saved findings has no folder; no input at
// all is a failure.
// As in a campaign (tools/fuzz.sh), a crash, a sanitizer report, an exception that leaves the
// harness or a single allocation of 512 MB or more ends the run as a failure.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The campaign's -malloc_limit_mb. One allocation past it is a fault of the reader: it sized
// something from the file's counts without checking them against the bytes the file holds.
constexpr std::size_t kAllocationLimit = std::size_t(512) << 20;

const std::string* CurrentInput = nullptr;

void* Allocate(std::size_t size) {
  if (size >= kAllocationLimit) {
    std::fprintf(stderr, "fuzz replay: an allocation of %zu bytes (the limit is %zu) on input %s\n",
                 size, kAllocationLimit, CurrentInput ? CurrentInput->c_str() : "(none)");
    std::abort();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error))
      if (it->is_regular_file(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
  } else if (std::filesystem::exists(path, error)) {
    files.push_back(path);
  }
  return files;
}

}  // namespace

// Every allocation of the harness and the code it calls goes through the limit (the aligned
// forms keep the library's own).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
    return 2;
  }
  std::size_t count = 0;
  double slowest = 0;
  std::string slowestName;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& file : Inputs(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "fuzz replay: cannot read %s\n", file.c_str());
        return 1;
      }
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
      const std::string name = file.string();
      CurrentInput = &name;
      // An empty input still comes with a valid pointer, as libFuzzer passes it.
      static const uint8_t kNone = 0;
      const auto start = std::chrono::steady_clock::now();
      LLVMFuzzerTestOneInput(bytes.empty() ? &kNone : bytes.data(), bytes.size());
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      CurrentInput = nullptr;
      if (seconds > slowest) {
        slowest = seconds;
        slowestName = name;
      }
      ++count;
    }
  }
  // Every harness has a seed corpus: no input at all means the corpus was not written.
  if (count == 0) {
    std::fprintf(stderr, "fuzz replay: no inputs\n");
    return 1;
  }
  std::printf("fuzz replay: %zu inputs, the slowest %.3f s (%s)\n", count, slowest,
              slowestName.c_str());
  return 0;
}
