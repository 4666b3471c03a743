// Starts Korvane and a minimal Qt Widgets program alternately, offscreen, and
// reports for each the median time from process start to the first
// event-loop pass with its window shown, and the median peak resident memory.
//   startup_compare <korvane_probe> <minimal_qt> [runs]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double seconds = 0.0;
  long rss_kib = 0;
};

bool RunOnce(const char* program, Sample& sample) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  char* argv[] = {const_cast<char*>(program), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    return false;
  }
  std::string out;
  char buf[256];
  while (out.find('\n') == std::string::npos) {
    const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  const auto ready = std::chrono::steady_clock::now();
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out.rfind("ready ", 0) != 0) return false;
  sample.seconds = std::chrono::duration<double>(ready - start).count();
  sample.rss_kib = std::strtol(out.c_str() + 6, nullptr, 10);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <korvane_probe> <minimal_qt> [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<double> time_k, time_m;
  std::vector<long> rss_k, rss_m;
  for (int i = 0; i < runs + 1; ++i) {
    Sample k, m;
    if (!RunOnce(argv[1], k) || !RunOnce(argv[2], m)) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    if (i == 0) continue;  // warm the page cache first
    time_k.push_back(k.seconds);
    time_m.push_back(m.seconds);
    rss_k.push_back(k.rss_kib);
    rss_m.push_back(m.rss_kib);
  }
  const double tk = Median(time_k), tm = Median(time_m);
  const long rk = Median(rss_k), rm = Median(rss_m);
  std::printf("median of %d runs each, offscreen\n", runs);
  std::printf("%-22s %12s %16s\n", "program", "start-up ms", "peak RSS KiB");
  std::printf("%-22s %12.1f %16ld\n", "korvane", tk * 1e3, rk);
  std::printf("%-22s %12.1f %16ld\n", "minimal Qt Widgets", tm * 1e3, rm);
  std::printf("ratio start-up %.3f (goal <= 1.25), memory %.3f (goal <= 1.15)\n", tk / tm,
              static_cast<double>(rk) / static_cast<double>(rm));
  return 0;
}
