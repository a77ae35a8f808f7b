// Loaded into a vxminfo run (LD_PRELOAD) by the save sequence tests, to end or hold up a save at
// one of its renames, the moments at which a save's files take their names:
//   VEXMO3D_TEST_KILL_AT_RENAME=N  the run kills itself with SIGKILL right after its N-th rename
//                                  (rename, renameat, renameat2, link, linkat) has done its work;
//   VEXMO3D_TEST_HOLD_AT_RENAME=N  the run stops right before its N-th rename, creates the file
//                                  VEXMO3D_TEST_HOLD_FILE + ".held" and goes on once the file
//                                  VEXMO3D_TEST_HOLD_FILE + ".go" exists (or after 20 s).
// Counting every kind of rename in one count lets a test pick a moment without knowing which
// call the save uses for which file.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int RenameCount;

static long EnvNumber(const char* Name) {
  const char* Text = getenv(Name);
  return Text ? strtol(Text, NULL, 10) : 0;
}

static void HoldHere(void) {
  const char* Base = getenv("VEXMO3D_TEST_HOLD_FILE");
  if (!Base) return;
  char Held[4096], Go[4096];
  snprintf(Held, sizeof Held, "%s.held", Base);
  snprintf(Go, sizeof Go, "%s.go", Base);
  const int Fd = open(Held, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (Fd >= 0) close(Fd);
  const struct timespec Pause = {0, 2000000};
  for (int Waited = 0; Waited < 10000 && access(Go, F_OK) != 0; ++Waited) nanosleep(&Pause, NULL);
}

// Called around each rename: Before is 1 before the real call, 0 after it.
static void AtRename(int Before, int Number) {
  if (Before && Number == EnvNumber("VEXMO3D_TEST_HOLD_AT_RENAME")) HoldHere();
  if (!Before && Number == EnvNumber("VEXMO3D_TEST_KILL_AT_RENAME")) kill(getpid(), SIGKILL);
}

static void* Next(const char* Name) {
  return dlsym(RTLD_NEXT, Name);
}

#define VXM_WRAP(Call)                                                      \
  const int Number = __atomic_add_fetch(&RenameCount, 1, __ATOMIC_SEQ_CST); \
  AtRename(1, Number);                                                      \
  const int Result = Call;                                                  \
  const int Error = errno;                                                  \
  AtRename(0, Number);                                                      \
  errno = Error;                                                            \
  return Result;

int rename(const char* From, const char* To) {
  int (*Real)(const char*, const char*) = Next("rename");
  VXM_WRAP(Real(From, To))
}

int renameat(int FromDir, const char* From, int ToDir, const char* To) {
  int (*Real)(int, const char*, int, const char*) = Next("renameat");
  VXM_WRAP(Real(FromDir, From, ToDir, To))
}

int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned int Flags) {
  int (*Real)(int, const char*, int, const char*, unsigned int) = Next("renameat2");
  VXM_WRAP(Real(FromDir, From, ToDir, To, Flags))
}

int link(const char* From, const char* To) {
  int (*Real)(const char*, const char*) = Next("link");
  VXM_WRAP(Real(From, To))
}

int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
  int (*Real)(int, const char*, int, const char*, int) = Next("linkat");
  VXM_WRAP(Real(FromDir, From, ToDir, To, Flags))
}
