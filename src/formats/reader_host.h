#pragma once

// The host that the format readers of the read under way tell their messages to and ask their
// questions of. Readers are made by the format registry, which knows nothing of a window, so
// the open command names its host for the length of a read; without one (tools, tests that
// read a file directly) the readers get the host that answers "not available".

#include "model/editor_host.h"

TEditorHost& ReaderHost();

// Makes host the readers' host until the scope ends; scopes nest.
class TReaderHostScope {
 public:
  explicit TReaderHostScope(TEditorHost& host);
  ~TReaderHostScope();
  TReaderHostScope(const TReaderHostScope&) = delete;
  TReaderHostScope& operator=(const TReaderHostScope&) = delete;

 private:
  TEditorHost* FPrevious;
};
