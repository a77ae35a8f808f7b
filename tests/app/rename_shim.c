// Loaded into a vxminfo run (LD_PRELOAD) by the save sequence tests, to end or hold up a save at
// one of its renames, the moments at which a save's files take their names:
//   VEXMO3D_TEST_KILL_AT_RENAME=N  the run kills itself with SIGKILL right after its N-th rename
//                                  (rename, renameat, renameat2, link, linkat) has done its work;
//   VEXMO3D_TEST_HOLD_AT_RENAME=N  the run stops right before its N-th rename, creates the file
//                                  VEXMO3D_TEST_HOLD_FILE + ".held" and goes on once the file
//                                  VEXMO3D_TEST_HOLD_FILE + ".go" exists (or after 20 s);
//   VEXMO3D_TEST_HOLD_AT_EXCHANGE=N, VEXMO3D_TEST_KILL_AT_EXCHANGE=N
//                                  the same at the N-th exchange (renameat2 with RENAME_EXCHANGE)
//                                  of a file whose name ends with one of the colon-separated
//                                  VEXMO3D_TEST_EXCHANGE_ENDINGS (any case; every exchange when
//                                  unset): the moment a save takes out a file it decided to
//                                  replace;
//   VEXMO3D_TEST_REPORT_FILE=F     the run appends to F what the library did, a line at a time
//                                  as it happens: "loaded", then per rename "rename N NAME" once
//                                  it returned (" failed" added when it did), followed by
//                                  "exchange M NAME" for the M-th exchange so counted, "hold N" as
//                                  it stops and "kill N" right before it kills itself.
// A held run writes the name it is to rename to into VEXMO3D_TEST_HOLD_FILE + ".name" before it
// makes the ".held" file, so that a test can change exactly the file about to be exchanged.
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
#include <string.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

static int RenameCount;
static int ExchangeCount;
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

static void HoldHere(int Number, const char* To) {
  const char* Base = getenv("VEXMO3D_TEST_HOLD_FILE");
  if (!Base) return;
  char Held[4096], Go[4096], Name[4096];
  snprintf(Held, sizeof Held, "%s.held", Base);
  snprintf(Go, sizeof Go, "%s.go", Base);
  snprintf(Name, sizeof Name, "%s.name", Base);
  Report("hold %d", Number);
  int Fd = open(Name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd >= 0) {
    const ssize_t Written = write(Fd, To, strlen(To));
    (void)Written;
    close(Fd);
  }
  Fd = open(Held, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (Fd >= 0) close(Fd);
  const struct timespec Pause = {0, 2000000};
  for (int Waited = 0; Waited < 10000 && access(Go, F_OK) != 0; ++Waited) nanosleep(&Pause, NULL);
}

// Whether To ends with one of the endings asked for (every name when none are).
static int EndingCounts(const char* To) {
  const char* Endings = getenv("VEXMO3D_TEST_EXCHANGE_ENDINGS");
  if (!Endings) return 1;
  const size_t Length = strlen(To);
  for (const char* Start = Endings; *Start;) {
    const char* End = strchr(Start, ':');
    const size_t Size = End ? (size_t)(End - Start) : strlen(Start);
    if (Size > 0 && Size <= Length && strncasecmp(To + Length - Size, Start, Size) == 0) return 1;
    if (!End) break;
    Start = End + 1;
  }
  return 0;
}

// The exchange's number among those counted (0: not one).
static int ExchangeNumber(unsigned int Flags, const char* To) {
  if (!(Flags & RENAME_EXCHANGE) || !EndingCounts(To)) return 0;
  return __atomic_add_fetch(&ExchangeCount, 1, __ATOMIC_SEQ_CST);
}

static void BeforeRename(int Number, int Exchange, const char* To) {
  if (Number == EnvNumber("VEXMO3D_TEST_HOLD_AT_RENAME") ||
      (Exchange && Exchange == EnvNumber("VEXMO3D_TEST_HOLD_AT_EXCHANGE")))
    HoldHere(Number, To);
}

static void AfterRename(int Number, int Exchange, const char* To, int Done) {
  Report("rename %d %s%s", Number, To, Done ? "" : " failed");
  if (Exchange) Report("exchange %d %s%s", Exchange, To, Done ? "" : " failed");
  if (Number == EnvNumber("VEXMO3D_TEST_KILL_AT_RENAME") ||
      (Exchange && Exchange == EnvNumber("VEXMO3D_TEST_KILL_AT_EXCHANGE"))) {
    Report("kill %d", Number);
    kill(getpid(), SIGKILL);
  }
}

static void* Next(const char* Name) {
  return dlsym(RTLD_NEXT, Name);
}

#define VXM_WRAP(To, Exchange, Call)                                        \
  const int Number = __atomic_add_fetch(&RenameCount, 1, __ATOMIC_SEQ_CST); \
  BeforeRename(Number, Exchange, To);                                       \
  const int Result = Call;                                                  \
  const int Error = errno;                                                  \
  AfterRename(Number, Exchange, To, Result == 0);                           \
  errno = Error;                                                            \
  return Result;

int rename(const char* From, const char* To) {
  int (*Real)(const char*, const char*) = Next("rename");
  VXM_WRAP(To, 0, Real(From, To))
}

int renameat(int FromDir, const char* From, int ToDir, const char* To) {
  int (*Real)(int, const char*, int, const char*) = Next("renameat");
  VXM_WRAP(To, 0, Real(FromDir, From, ToDir, To))
}

int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned int Flags) {
  int (*Real)(int, const char*, int, const char*, unsigned int) = Next("renameat2");
  const int Exchange = ExchangeNumber(Flags, To);
  VXM_WRAP(To, Exchange, Real(FromDir, From, ToDir, To, Flags))
}

int link(const char* From, const char* To) {
  int (*Real)(const char*, const char*) = Next("link");
  VXM_WRAP(To, 0, Real(From, To))
}

int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
  int (*Real)(int, const char*, int, const char*, int) = Next("linkat");
  VXM_WRAP(To, 0, Real(FromDir, From, ToDir, To, Flags))
}
