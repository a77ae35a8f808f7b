/*
 * Brings up a private X display for the tests and reads from it where windows lie. The constructor
 * starts the X server, learns its display number through a pipe, puts that in DISPLAY and only
 * then starts the window manager, so the manager and the later tools reach this server. The two
 * long-lived children are forked and later ended by the destructor; short tools go through
 * RunTool, which collects their output under a deadline. QueryWindow and WorkArea parse the text
 * of such tools, so they too need DISPLAY set first. Failures show as a filled Error or an empty
 * result.
 */
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting for ever. A remainder below one
// millisecond is cut to 0 and counts as expired.
int MillisecondsLeft(TClock::time_point Deadline) {
  const auto Left =
      std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
  return Left > 0 ? static_cast<int>(Left) : 0;
}

// In a child just forked from the single-threaded start of the test program: ends with the test
// program (also when it crashes), writes its messages to Log (or nowhere), then runs Argv with
// KeepFd left open.
[[noreturn]] void ExecChild(char* const* Argv, int KeepFd, const char* Log) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int Null = open("/dev/null", O_RDWR);
  const int Messages = Log != nullptr ? open(Log, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  dup2(Null, 0);
  dup2(Null, 1);
  dup2(Messages != -1 ? Messages : Null, 2);
  for (int Fd = 3; Fd < 1024; ++Fd)
    if (Fd != KeepFd) close(Fd);
  execvp(Argv[0], Argv);
  _exit(127);
}

// Starts Argv as a child that ends with the test program.
pid_t StartChild(std::vector<std::string> Argv, int KeepFd = -1, const std::string& Log = {}) {
  // The pointers are built before the fork, so the child need not allocate. A failed exec does not
  // show here: the caller still gets a pid, and that child ends with 127.
  std::vector<char*> Args;
  for (std::string& A : Argv) Args.push_back(A.data());
  Args.push_back(nullptr);
  const pid_t Pid = fork();
  if (Pid == 0) ExecChild(Args.data(), KeepFd, Log.empty() ? nullptr : Log.c_str());
  return Pid;
}

// Reads Fd until its end, a line's end when UpToLine, or the deadline.
std::string ReadFrom(int Fd, TClock::time_point Deadline, bool UpToLine) {
  std::string Text;
  char Buffer[4096];
  while (true) {
    pollfd P{Fd, POLLIN, 0};
    if (poll(&P, 1, MillisecondsLeft(Deadline)) <= 0) break;
    const ssize_t N = read(Fd, Buffer, sizeof(Buffer));
    if (N <= 0) break;
    Text.append(Buffer, static_cast<size_t>(N));
    if (UpToLine && Text.find('\n') != std::string::npos) break;
  }
  return Text;
}

void Stop(pid_t& Pid) {
  // Guards kill, which takes 0 as the caller's process group and -1 as every process it may
  // signal. Each way out below sets Pid to -1, so a second Stop does nothing.
  if (Pid <= 0) return;
  kill(Pid, SIGTERM);
  for (int I = 0; I < 100; ++I) {
    if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
      Pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
  Pid = -1;
}

// Turns "NAME(CARDINAL) = 1, 1, 20, 5" into {1, 1, 20, 5}. A text without '=', as for a property
// that is not set, gives an empty list, and so does a single piece that is no number: a partial
// list is never returned.
std::vector<int> NumbersAfterEquals(const QString& Text) {
  std::vector<int> Numbers;
  const qsizetype At = Text.indexOf('=');
  if (At < 0) return Numbers;
  for (const QString& Part : Text.mid(At + 1).split(',', Qt::SkipEmptyParts)) {
    bool Ok = false;
    const int N = Part.trimmed().toInt(&Ok);
    if (!Ok) return {};
    Numbers.push_back(N);
  }
  return Numbers;
}

}  // namespace

QString RunTool(const QString& Program, const QStringList& Arguments, int TimeoutMs) {
  std::vector<std::string> Argv{Program.toStdString()};
  for (const QString& A : Arguments) Argv.push_back(A.toStdString());
  std::vector<char*> Args;
  for (std::string& A : Argv) Args.push_back(A.data());
  Args.push_back(nullptr);
  int Out[2];
  // Both ends close on exec, but the copy that dup2 makes as descriptor 1 does not, so the tool
  // keeps just that one.
  if (pipe2(Out, O_CLOEXEC) != 0) return {};
  // Spawned, not forked: the Qt threads of the test program may hold locks a fork would copy.
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t Pid = -1;
  const int Spawned = posix_spawnp(&Pid, Args[0], &Actions, nullptr, Args.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  // With this end still open here, ReadFrom would find no end of output and would wait out the
  // whole timeout.
  close(Out[1]);
  if (Spawned != 0) {
    close(Out[0]);
    return {};
  }
  const auto Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  const std::string Text = ReadFrom(Out[0], Deadline, false);
  close(Out[0]);
  int Status = 0;
  while (waitpid(Pid, &Status, WNOHANG) == 0) {
    if (MillisecondsLeft(Deadline) == 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, &Status, 0);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return {};
  return QString::fromLocal8Bit(Text);
}

TPrivateDisplay::TPrivateDisplay(int Width, int Height) {
  // The server names the display it took on a pipe of ours.
  int Named[2];
  if (pipe(Named) != 0) {
    Error = "no pipe";
    return;
  }
  // Just our reading end is marked: the server must inherit the writing end under the number given
  // after -displayfd.
  fcntl(Named[0], F_SETFD, FD_CLOEXEC);
  const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
  Server = StartChild(
      {"Xvfb", "-displayfd", std::to_string(Named[1]), "-screen", "0", Screen, "-nolisten", "tcp"},
      Named[1]);
  // With our copy closed, a server that dies early ends the pipe, and the read below returns at
  // once instead of after 60 seconds.
  close(Named[1]);
  // A loaded machine (the other tests run beside these) may take long to start either.
  const std::string Number = ReadFrom(Named[0], TClock::now() + std::chrono::seconds(60), true);
  close(Named[0]);
  bool Ok = false;
  const int Display = QString::fromStdString(Number).trimmed().toInt(&Ok);
  if (Server < 0 || !Ok) {
    Error = "Xvfb did not start (tools/install-deps.sh installs it)";
    return;
  }
  Name = QStringLiteral(":%1").arg(Display);
  qputenv("DISPLAY", Name.toLocal8Bit());

  // Openbox with its own settings only, not the user's.
  ConfigHome = QDir::temp().filePath(QStringLiteral("vexmo3d-placement-%1").arg(getpid()));
  QDir().mkpath(ConfigHome);
  const QByteArray UserConfig = qgetenv("XDG_CONFIG_HOME");
  // The child copies the environment at the fork, so the variable is changed just around
  // StartChild and then put back for the test program.
  qputenv("XDG_CONFIG_HOME", ConfigHome.toLocal8Bit());
  const QString Log = QDir(ConfigHome).filePath("openbox.log");
  Manager = StartChild({"openbox", "--sm-disable"}, -1, Log.toStdString());
  if (UserConfig.isEmpty())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", UserConfig);
  const auto Deadline = TClock::now() + std::chrono::seconds(60);
  int Status = 0;
  while (MillisecondsLeft(Deadline) > 0) {
    if (waitpid(Manager, &Status, WNOHANG) == Manager) {
      // The child has been reaped and its number may go to another process; -1 keeps Stop from
      // signalling that one.
      Manager = -1;
      break;
    }
    if (RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  QFile Messages(Log);
  Messages.open(QIODevice::ReadOnly);
  Error = QStringLiteral(
              "openbox did not take the screen %1 (%2; tools/install-deps.sh installs "
              "openbox and x11-utils): %3")
              .arg(Name,
                   Manager == -1 ? QStringLiteral("it ended with status %1").arg(Status)
                                 : QStringLiteral("still running"),
                   QString::fromLocal8Bit(Messages.readAll().right(2000)));
}

TPrivateDisplay::~TPrivateDisplay() {
  Stop(Manager);
  Stop(Server);
  // An empty path would mean the current directory, which must not be removed; it stays empty when
  // the server did not start.
  if (!ConfigHome.isEmpty()) QDir(ConfigHome).removeRecursively();
}

std::optional<TShownWindow> QueryWindow(unsigned long Id) {
  const QString IdText = QStringLiteral("0x%1").arg(Id, 0, 16);
  const QString Info = RunTool("xwininfo", {"-id", IdText});
  if (!Info.contains("IsViewable")) return std::nullopt;
  const auto Field = [&Info](const char* Label) -> std::optional<int> {
    // Case matters: "Width" must not match the "Border width" line. The sign is allowed because a
    // window may start left of the screen or above it.
    const QRegularExpression Line(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(Label)));
    const QRegularExpressionMatch M = Line.match(Info);
    if (!M.hasMatch()) return std::nullopt;
    return M.captured(1).toInt();
  };
  const auto X = Field("Absolute upper-left X"), Y = Field("Absolute upper-left Y");
  const auto W = Field("Width"), H = Field("Height");
  if (!X || !Y || !W || !H) return std::nullopt;
  TShownWindow Shown;
  Shown.Frame = QRect(*X, *Y, *W, *H);
  const QString Props = RunTool("xprop", {"-id", IdText, "_NET_FRAME_EXTENTS", "_NET_WM_STATE"});
  for (const QString& Line : Props.split('\n')) {
    if (Line.startsWith("_NET_FRAME_EXTENTS")) {
      // Left, right, top, bottom.
      const std::vector<int> E = NumbersAfterEquals(Line);
      if (E.size() != 4) continue;
      Shown.Framed = true;
      // A window at 100,120 of size 300x200 with extents 1, 1, 20, 5 gets a frame at 99,100 of
      // size 302x225.
      Shown.Frame.adjust(-E[0], -E[2], E[1], E[3]);
    } else if (Line.startsWith("_NET_WM_STATE")) {
      Shown.Maximized = Line.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
                        Line.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
    }
  }
  return Shown;
}

QRect WorkArea() {
  const std::vector<int> A = NumbersAfterEquals(RunTool("xprop", {"-root", "_NET_WORKAREA"}));
  // The property holds four numbers for each desktop, so there may be more than four; the first
  // desktop's are taken.
  if (A.size() < 4) return {};
  return QRect(A[0], A[1], A[2], A[3]);
}
