// Loaded into a vxminfo run (LD_PRELOAD) by the save sequence tests, to end or hold up a save at
// one of its renames, the moments at which a save's files take their names:
//   VEXMO3D_TEST_KILL_AT_RENAME=N  the run kills itself with SIGKILL right after its N-th rename
//                                  (rename, renameat, renameat2, link, linkat) has done its work;
//   VEXMO3D_TEST_HOLD_AT_RENAME=N  the run stops right before its N-th rename, creates the file
//                                  VEXMO3D_TEST_HOLD_FILE + ".held" and goes on once the file
//                                  VEXMO3D_TEST_HOLD_FILE + ".go" exists (or after 20 s);
//   VEXMO3D_TEST_REPORT_FILE=F     the run appends to F what the library did, a line at a time
//                                  as it happens: "loaded", then per rename "rename N NAME" once
//                                  it returned (" failed" added when it did), "hold N" as it
//                                  stops and "kill N" right before it kills itself.
// Counting every kind of rename in one count lets a test pick a moment without knowing which
// call the save uses for which file; the report lets it tell that a kill or a hold it asked for
// happened, and how many renames a save makes.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int RenameCount;
static int ReportFd = -1;

static long EnvNumber(const char* Name) {
  const char* Text = getenv(Name);
  return Text ? strtol(Text, NULL, 10) : 0;
}

// One line, written with one call so that lines of two threads do not mix and a run killed
// right after keeps it.
static void Report(const char* Format, ...) __attribute__((format(printf, 1, 2)));
static void Report(const char* Format, ...) {
  if (ReportFd < 0) return;
  char Line[4200];
  va_list Args;
  va_start(Args, Format);
  int Length = vsnprintf(Line, sizeof Line - 1, Format, Args);
  va_end(Args);
  if (Length < 0) return;
  if (Length > (int)sizeof Line - 2) Length = (int)sizeof Line - 2;
  Line[Length++] = '\n';
  const int Error = errno;
  const ssize_t Written = write(ReportFd, Line, (size_t)Length);
  (void)Written;
  errno = Error;
}

__attribute__((constructor)) static void Loaded(void) {
  const char* File = getenv("VEXMO3D_TEST_REPORT_FILE");
  if (!File) return;
  ReportFd = open(File, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  Report("loaded");
}

static void HoldHere(int Number) {
  const char* Base = getenv("VEXMO3D_TEST_HOLD_FILE");
  if (!Base) return;
  char Held[4096], Go[4096];
  snprintf(Held, sizeof Held, "%s.held", Base);
  snprintf(Go, sizeof Go, "%s.go", Base);
  Report("hold %d", Number);
  const int Fd = open(Held, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (Fd >= 0) close(Fd);
  const struct timespec Pause = {0, 2000000};
  for (int Waited = 0; Waited < 10000 && access(Go, F_OK) != 0; ++Waited) nanosleep(&Pause, NULL);
}

static void BeforeRename(int Number) {
  if (Number == EnvNumber("VEXMO3D_TEST_HOLD_AT_RENAME")) HoldHere(Number);
}

static void AfterRename(int Number, const char* To, int Done) {
  Report("rename %d %s%s", Number, To, Done ? "" : " failed");
  if (Number == EnvNumber("VEXMO3D_TEST_KILL_AT_RENAME")) {
    Report("kill %d", Number);
    kill(getpid(), SIGKILL);
  }
}

static void* Next(const char* Name) {
  return dlsym(RTLD_NEXT, Name);
}

#define VXM_WRAP(To, Call)                                                  \
  const int Number = __atomic_add_fetch(&RenameCount, 1, __ATOMIC_SEQ_CST); \
  BeforeRename(Number);                                                     \
  const int Result = Call;                                                  \
  const int Error = errno;                                                  \
  AfterRename(Number, To, Result == 0);                                     \
  errno = Error;                                                            \
  return Result;

int rename(const char* From, const char* To) {
  int (*Real)(const char*, const char*) = Next("rename");
  VXM_WRAP(To, Real(From, To))
}

int renameat(int FromDir, const char* From, int ToDir, const char* To) {
  int (*Real)(int, const char*, int, const char*) = Next("renameat");
  VXM_WRAP(To, Real(FromDir, From, ToDir, To))
}

int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned int Flags) {
  int (*Real)(int, const char*, int, const char*, unsigned int) = Next("renameat2");
  VXM_WRAP(To, Real(FromDir, From, ToDir, To, Flags))
}

int link(const char* From, const char* To) {
  int (*Real)(const char*, const char*) = Next("link");
  VXM_WRAP(To, Real(From, To))
}

int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
  int (*Real)(int, const char*, int, const char*, int) = Next("linkat");
  VXM_WRAP(To, Real(FromDir, From, ToDir, To, Flags))
}
