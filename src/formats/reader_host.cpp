#include "formats/reader_host.h"

namespace {

// Reads run on the thread of the user interface; the pointer is per thread all the same, so a
// tool that reads on several threads never tells one read's messages to another's host.
thread_local TEditorHost* CurrentHost = nullptr;

}  // namespace

TEditorHost& ReaderHost() {
  return CurrentHost ? *CurrentHost : NullEditorHost();
}

TReaderHostScope::TReaderHostScope(TEditorHost& host) : FPrevious(CurrentHost) {
  CurrentHost = &host;
}

TReaderHostScope::~TReaderHostScope() {
  CurrentHost = FPrevious;
}
