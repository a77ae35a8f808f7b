#pragma once

// What the harnesses of the threaded sections share. The sections that spread a large file's
// work over threads (the OBJ reader's pieces, the ranges of the conversions and saves, the
// slices of the text exports) do so only from megabytes or hundreds of thousands of items, which
// no fuzz input reaches. So each input runs twice: once with every section on one thread, and
// once under TThreadedSectionsForTests with the sections on several threads from sizes 16,384
// times smaller; the two runs must give the same, part by part, or the harness aborts and names
// the first difference. A section that runs on several threads for the first time in the process
// is named on the error stream ("threaded section reached: ..."), so that a campaign's log and a
// replay show which sections the inputs reached.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/worker_threads.h"

namespace threadedfuzz {

// The threaded run: 4 threads, and sections from a 16,384th of their sizes on (a piece of an OBJ
// text of 16 bytes instead of 256 KB, a range of 16 list items instead of 262,144).
constexpr size_t kThreads = 4;
constexpr size_t kDivisor = size_t{1} << 14;

// What one run gave: its parts in order, each a name and its bytes.
using TOutcome = std::vector<std::pair<std::string, std::string>>;

inline void AppendBytes(std::string& Out, const void* Data, size_t Bytes) {
  Out.append(static_cast<const char*>(Data), Bytes);
}

template <class T>
void AppendList(std::string& Out, const std::vector<T>& List) {
  const size_t count = List.size();
  AppendBytes(Out, &count, sizeof count);
  if (count > 0) AppendBytes(Out, List.data(), count * sizeof(T));
}

inline void AppendText(std::string& Out, const std::string& Text) {
  const size_t size = Text.size();
  AppendBytes(Out, &size, sizeof size);
  Out += Text;
}

// Runs Run(Outcome) with every section on one thread, then with the sections threaded, and
// aborts when the outcomes differ. InputSize is named with the sections reached.
template <class F>
void CompareThreadedWithSerial(size_t InputSize, const F& Run) {
  TOutcome serial, threaded;
  {
    const TThreadedSectionsForTests oneThread(1, 1);
    Run(serial);
  }
  {
    const TThreadedSectionsForTests sections(kThreads, kDivisor);
    Run(threaded);
    static std::set<std::string> named;
    for (const std::string& section : sections.Reached())
      if (named.insert(section).second)
        std::fprintf(stderr, "threaded section reached: %s (an input of %zu bytes)\n",
                     section.c_str(), InputSize);
  }
  if (serial == threaded) return;
  for (size_t i = 0; i < std::max(serial.size(), threaded.size()); ++i) {
    if (i >= serial.size() || i >= threaded.size()) {
      std::fprintf(stderr, "threaded run: part %zu (%s) only in the %s run\n", i,
                   (i < serial.size() ? serial[i] : threaded[i]).first.c_str(),
                   i < serial.size() ? "serial" : "threaded");
      break;
    }
    const auto& [name, bytes] = serial[i];
    const std::string& other = threaded[i].second;
    if (name != threaded[i].first) {
      std::fprintf(stderr, "threaded run: part %zu is \"%s\" on one thread, \"%s\" threaded\n", i,
                   name.c_str(), threaded[i].first.c_str());
      break;
    }
    if (bytes == other) continue;
    const size_t at =
        std::mismatch(bytes.begin(), bytes.begin() + std::min(bytes.size(), other.size()),
                      other.begin())
            .first -
        bytes.begin();
    std::fprintf(stderr,
                 "threaded run: \"%s\" differs from the serial run at byte %zu (%zu bytes on one "
                 "thread, %zu threaded)\n",
                 name.c_str(), at, bytes.size(), other.size());
    break;
  }
  std::abort();
}

}  // namespace threadedfuzz
