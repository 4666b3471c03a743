// Start-up time and memory of Korvane against reference programs, all started
// alternately (the order rotates every round) so that they see the same
// machine load. Each program carries the start-up probe (startup_probe.h); the
// time runs from just before the program is spawned to its "ready" line, and
// the memory is the peak resident set the probe reads at that moment.
//
//   startup_compare [--runs N] [--mode M]... <korvane_probe> <reference>...
//
// The first program is Korvane; it is compared with every other one. Modes:
//   offscreen  Qt's offscreen platform, ready at the first event-loop pass
//              with the window shown;
//   xvfb       a private X server (Xvfb -displayfd, so never a fixed display
//              number), no window manager, ready when the main window is
//              exposed: mapped by the server, the Expose read by Qt;
//   openbox    the same X server with openbox managing the windows, so that
//              mapping goes through the window manager's frame.
// The default is all three (those whose tools are installed), 21 rounds each; a ratio to within
// about 1 % needs a few hundred rounds on a loaded machine. For each program it prints the medians
// of the start-up time, its quartiles, the CPU time to ready, the three phases (load: exec and
// dynamic linking up to the program's static initialisation; app: up to the application object's
// construction; windows: from there to ready) and the peak resident memory; then Korvane's ratio to
// each reference as the median of the rounds' ratios with its 95 % interval.
// With --max-cpu-ratio, --max-memory-ratio or --max-time-ratio it is also a
// gate: it exits with status 1 when, in any mode, Korvane's median CPU-time
// ratio, peak-memory ratio or wall-clock ratio (spawn to ready, the quickest
// start of each) to the first reference is above the bound, or, with
// --max-blocked-ms, when its main thread spends more than D ms longer
// blocked to ready (off the CPU and not waiting for one: a sleep or a wait;
// the median of the rounds' differences), which holds at any load. CPU
// time catches work, wall-clock time also a sleep or a wait.
// Every mode runs with a private runtime directory and a private session bus,
// so the caller's desktop session plays no part and nothing is left behind.
// One discarded round first warms the page cache.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double ms = 0.0;      // spawn to ready
  double cpu_ms = 0.0;  // user and system time of the program to ready, all threads
  long kib = 0;
  // The phases: spawn to the program's static initialisation (exec and
  // dynamic linking), from there to the application object's construction,
  // and from there to ready (the windows, the show, the event loop).
  double load_ms = 0.0;
  double application_ms = 0.0;
  double windows_ms = 0.0;
  // The main thread blocked (neither running nor runnable) from its load
  // to ready: sleeps and waits, which the machine's load does not lengthen
  // as it lengthens the rest.
  double blocked_ms = 0.0;
};

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct Program {
  std::string path;
  std::string name;
  std::vector<Sample> samples;
};

// Processes the tool starts for a mode (X server, bus, window manager), ended
// by their ids in reverse order.
std::vector<pid_t> g_helpers;

void StopHelpers() {
  while (!g_helpers.empty()) {
    const pid_t pid = g_helpers.back();
    g_helpers.pop_back();
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
}

void OnSignal(int) {
  for (const pid_t pid : g_helpers) kill(pid, SIGTERM);
  _exit(128 + SIGINT);
}

// Spawns args (the program searched on PATH) with stdout on out_fd unless it
// is -1, close_fd closed in the child unless it is -1, and stdin and stderr
// as ours (stdout and stderr to /dev/null when quiet). Returns the process
// id, or -1.
pid_t Spawn(const std::vector<std::string>& args, int out_fd, int close_fd, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
  if (quiet) {
    if (out_fd < 0)
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// One line from fd, waiting at most timeout_ms in all; empty on timeout or EOF.
std::string ReadLine(int fd, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string out;
  char buf[256];
  while (out.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return {};
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out.substr(0, out.find('\n'));
}

// Starts a helper that writes one line (a display number, a bus address) to
// the descriptor whose number replaces "%d" in its arguments, and returns
// that line (empty when it fails).
std::string StartWithLine(std::vector<std::string> args, const std::string& name) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  for (std::string& a : args) {
    const auto at = a.find("%d");
    if (at != std::string::npos) a.replace(at, 2, std::to_string(fds[1]));
  }
  const pid_t pid = Spawn(args, -1, fds[0], true);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    std::fprintf(stderr, "cannot start %s\n", name.c_str());
    return {};
  }
  g_helpers.push_back(pid);
  std::string line = ReadLine(fds[0], 20000);
  close(fds[0]);
  if (line.empty()) std::fprintf(stderr, "%s did not answer\n", name.c_str());
  return line;
}

// Whether a window manager has announced itself on the display's root
// window, polled for at most timeout_ms.
bool WaitForWindowManager(int timeout_ms) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  bool found = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (atom != nullptr && !found && Clock::now() < deadline) {
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    found = prop != nullptr && xcb_get_property_value_length(prop) == 4;
    std::free(prop);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::free(atom);
  xcb_disconnect(c);
  return found;
}

bool RunOnce(const Program& program, Sample& sample) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const long long start = MonotonicNs();
  const pid_t pid = Spawn({program.path}, fds[1], fds[0]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  const std::string line = ReadLine(fds[0], 30000);
  const long long ready = MonotonicNs();
  close(fds[0]);
  if (line.empty()) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (line.rfind("ready ", 0) != 0) return false;
  const auto ms = [](long long ns) { return static_cast<double>(ns) / 1e6; };
  sample.ms = ms(ready - start);
  char* end = nullptr;
  sample.kib = std::strtol(line.c_str() + 6, &end, 10);
  sample.cpu_ms = static_cast<double>(std::strtol(end, &end, 10)) / 1e3;
  const long long loaded = std::strtoll(end, &end, 10);
  const long long application = std::strtoll(end, &end, 10);
  const long long reported = std::strtoll(end, &end, 10);
  sample.blocked_ms = ms(std::strtoll(end, &end, 10));
  sample.load_ms = ms(loaded - start);
  sample.application_ms = ms(application - loaded);
  sample.windows_ms = ms(reported - application);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
T Quantile(std::vector<T> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

bool Measure(std::vector<Program>& programs, int runs) {
  for (Program& p : programs) p.samples.clear();
  const std::size_t n = programs.size();
  for (int round = 0; round <= runs; ++round) {
    for (std::size_t k = 0; k < n; ++k) {
      Program& p = programs[(k + static_cast<std::size_t>(round)) % n];
      Sample s;
      if (!RunOnce(p, s)) {
        std::fprintf(stderr, "a run of %s failed\n", p.path.c_str());
        return false;
      }
      if (round > 0) p.samples.push_back(s);  // round 0 warms the page cache
    }
  }
  return true;
}

// One column of a program's samples.
template <typename T>
std::vector<T> Column(const Program& p, T Sample::*field) {
  std::vector<T> v;
  for (const Sample& s : p.samples) v.push_back(s.*field);
  return v;
}

template <typename T>
double Median(const Program& p, T Sample::*field) {
  return static_cast<double>(Quantile(Column(p, field), 0.5));
}

// The median of v and the ranks around it that bound it with 95 % confidence
// (distribution-free: the count below the true median is binomial).
struct MedianInterval {
  double median, low, high;
};
MedianInterval MedianWithInterval(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const double n = static_cast<double>(v.size());
  const double half_width = 0.98 * std::sqrt(n);
  const auto at = [&v](double rank) {
    return v[static_cast<std::size_t>(std::clamp(rank, 0.0, static_cast<double>(v.size() - 1)))];
  };
  return {Quantile(v, 0.5), at(std::floor(n / 2 - half_width)), at(std::ceil(n / 2 + half_width))};
}

// Korvane against the first reference: the median of the rounds' CPU-time
// ratios and the ratio of the median peak memories.
struct Ratios {
  double cpu = 0;
  double memory = 0;
  double time = 0;        // wall clock, spawn to ready
  double blocked_ms = 0;  // the main thread blocked, more than the reference's
};

Ratios Print(const std::string& mode, const std::vector<Program>& programs, int runs) {
  Ratios first;
  std::printf("\n%s: %d rounds, the programs alternating; medians\n", mode.c_str(), runs);
  std::printf("%-16s %7s %13s %7s %7s | %7s %7s %7s | %12s\n", "program", "ms", "quartiles", "CPU",
              "blocked", "load", "app", "windows", "peak RSS KiB");
  for (const Program& p : programs) {
    const std::vector<double> ms = Column(p, &Sample::ms);
    std::printf("%-16s %7.1f %6.1f-%-6.1f %7.1f %7.1f | %7.2f %7.2f %7.2f | %12.0f\n",
                p.name.c_str(), Quantile(ms, 0.5), Quantile(ms, 0.25), Quantile(ms, 0.75),
                Median(p, &Sample::cpu_ms), Median(p, &Sample::blocked_ms),
                Median(p, &Sample::load_ms), Median(p, &Sample::application_ms),
                Median(p, &Sample::windows_ms), Median(p, &Sample::kib));
  }
  // Each round's ratio compares two runs made moments apart, under nearly
  // the same load; their median is the figure to go by.
  const Program& k = programs.front();
  for (std::size_t i = 1; i < programs.size(); ++i) {
    const Program& r = programs[i];
    std::vector<double> ms, cpu, blocked;
    for (std::size_t j = 0; j < k.samples.size(); ++j) {
      ms.push_back(k.samples[j].ms / r.samples[j].ms);
      cpu.push_back(k.samples[j].cpu_ms / r.samples[j].cpu_ms);
      blocked.push_back(k.samples[j].blocked_ms - r.samples[j].blocked_ms);
    }
    const double more_blocked = MedianWithInterval(blocked).median;
    const MedianInterval t = MedianWithInterval(ms);
    const MedianInterval c = MedianWithInterval(cpu);
    // The load only ever lengthens a start, and lengthens a slow start as
    // much as a quick one, which a ratio of medians would let a sleep hide
    // behind; the quickest start of each is the one the load touched least.
    const double quickest =
        Quantile(Column(k, &Sample::ms), 0.0) / Quantile(Column(r, &Sample::ms), 0.0);
    std::printf(
        "%s / %s: start-up %.3f (95%% %.3f-%.3f), quickest %.3f, CPU %.3f (95%% %.3f-%.3f), "
        "memory %.3f, blocked %+.1f ms\n",
        k.name.c_str(), r.name.c_str(), t.median, t.low, t.high, quickest, c.median, c.low, c.high,
        Median(k, &Sample::kib) / Median(r, &Sample::kib), more_blocked);
    if (i == 1) {
      first = {c.median, Median(k, &Sample::kib) / Median(r, &Sample::kib), quickest, more_blocked};
    }
  }
  std::fflush(stdout);
  return first;
}

// The start-up gate: whether Korvane stays within the bounds set against the
// first reference. A bound of 0 is no bound.
bool WithinBounds(const Ratios& ratios, double max_cpu, double max_memory, double max_time,
                  double max_blocked) {
  bool ok = true;
  if (max_blocked > 0) {
    const bool within = ratios.blocked_ms <= max_blocked;
    std::printf(
        "gate: main thread blocked to ready, %+.1f ms against the reference (median of the "
        "rounds), bound %.1f: %s\n",
        ratios.blocked_ms, max_blocked, within ? "ok" : "FAILED");
    ok = ok && within;
  }
  if (max_time > 0) {
    const bool within = ratios.time <= max_time;
    std::printf(
        "gate: wall-clock time to ready, quickest starts, %.3f of the reference's, "
        "bound %.3f: %s\n",
        ratios.time, max_time, within ? "ok" : "FAILED");
    ok = ok && within;
  }
  if (max_cpu > 0) {
    const bool within = ratios.cpu <= max_cpu;
    std::printf("gate: CPU time to ready %.3f of the reference's, bound %.3f: %s\n", ratios.cpu,
                max_cpu, within ? "ok" : "FAILED");
    ok = ok && within;
  }
  if (max_memory > 0) {
    const bool within = ratios.memory <= max_memory;
    std::printf("gate: peak memory %.3f of the reference's, bound %.3f: %s\n", ratios.memory,
                max_memory, within ? "ok" : "FAILED");
    ok = ok && within;
  }
  std::fflush(stdout);
  return ok;
}

// Whether a program of that name can be found on PATH.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', begin), dirs.size());
    const std::string dir = dirs.substr(begin, end - begin);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    begin = end + 1;
  }
  return false;
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--runs N] [--mode offscreen|xvfb|openbox]... [--max-cpu-ratio R] "
               "[--max-memory-ratio R] [--max-time-ratio R] [--max-blocked-ms D] <korvane_probe> "
               "<reference>...\n",
               self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  double max_cpu = 0;
  double max_memory = 0;
  double max_time = 0;
  double max_blocked = 0;
  std::vector<std::string> modes;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--mode" && i + 1 < argc) {
      modes.emplace_back(argv[++i]);
    } else if (arg == "--max-cpu-ratio" && i + 1 < argc) {
      max_cpu = std::atof(argv[++i]);
    } else if (arg == "--max-memory-ratio" && i + 1 < argc) {
      max_memory = std::atof(argv[++i]);
    } else if (arg == "--max-time-ratio" && i + 1 < argc) {
      max_time = std::atof(argv[++i]);
    } else if (arg == "--max-blocked-ms" && i + 1 < argc) {
      max_blocked = std::atof(argv[++i]);
    } else if (arg.rfind("--", 0) == 0) {
      return Usage(argv[0]);
    } else {
      programs.push_back({arg, NameOf(arg), {}});
    }
  }
  if (programs.size() < 2 || runs < 1) return Usage(argv[0]);
  for (const std::string& m : modes) {
    if (m != "offscreen" && m != "xvfb" && m != "openbox") return Usage(argv[0]);
  }
  if (modes.empty()) {
    // By default, the modes whose tools are installed.
    modes = {"offscreen"};
    if (OnPath("Xvfb")) {
      modes.emplace_back("xvfb");
      if (OnPath("openbox")) {
        modes.emplace_back("openbox");
      } else {
        std::printf("openbox is not installed: no run with a window manager\n");
      }
    } else {
      std::printf("Xvfb is not installed: offscreen runs only\n");
    }
  }
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);

  char runtime[] = "/tmp/startup-compare.XXXXXX";
  if (mkdtemp(runtime) == nullptr) return 1;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  unsetenv("KORVANE_PROBE_DUMP");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (OnPath("dbus-daemon")) {
    const std::string bus = StartWithLine(
        {"dbus-daemon", "--session", "--nofork", "--print-address=%d"}, "dbus-daemon");
    if (bus.empty()) {
      StopHelpers();
      return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  } else {
    std::printf("dbus-daemon is not installed: the programs run without a session bus\n");
  }

  int rc = 0;
  bool have_x = false;
  bool have_wm = false;
  for (const std::string& mode : modes) {
    if (mode == "offscreen") {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      unsetenv("KORVANE_PROBE_AT");
    } else {
      if (!have_x) {
        const std::string display = StartWithLine({"Xvfb", "-displayfd", "%d", "-nolisten", "tcp",
                                                   "-noreset", "-screen", "0", "1280x1024x24"},
                                                  "Xvfb");
        if (display.empty()) {
          rc = 1;
          break;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        have_x = true;
      }
      // The window manager, once started, stays for the modes after it.
      if (mode == "openbox" && !have_wm) {
        const pid_t wm = Spawn({"openbox", "--sm-disable"}, -1, -1, true);
        if (wm > 0) g_helpers.push_back(wm);
        if (wm < 0 || !WaitForWindowManager(20000)) {
          std::fprintf(stderr, "openbox did not start\n");
          rc = 1;
          break;
        }
        have_wm = true;
      } else if (mode == "xvfb" && have_wm) {
        std::fprintf(stderr, "mode xvfb has to come before mode openbox\n");
        rc = 1;
        break;
      }
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      setenv("KORVANE_PROBE_AT", "expose", 1);
    }
    if (!Measure(programs, runs)) {
      rc = 1;
      break;
    }
    const Ratios ratios =
        Print(mode == "offscreen" ? "offscreen, ready at the first event-loop pass"
              : mode == "xvfb" ? "Xvfb without a window manager, ready when the window is exposed"
                               : "Xvfb with openbox, ready when the window is exposed",
              programs, runs);
    if (!WithinBounds(ratios, max_cpu, max_memory, max_time, max_blocked)) rc = 1;
  }
  StopHelpers();
  std::filesystem::remove_all(runtime);
  return rc;
}
