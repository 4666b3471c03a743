#include "procstatus.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <fstream>
#include <string>
#endif

namespace korvane::support {

#ifdef _WIN32

// Windows keeps the same two figures as the working set of the process.
namespace {
long KiB(SIZE_T bytes) { return static_cast<long>(bytes / 1024); }
}  // namespace

long PeakResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return KiB(counters.PeakWorkingSetSize);
}

long ResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return KiB(counters.WorkingSetSize);
}

#else

namespace {

// The value of one "Key: value kB" line of /proc/self/status.
long StatusKiB(const std::string& wanted) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == wanted) {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

}  // namespace

long PeakResidentKiB() { return StatusKiB("VmHWM:"); }

long ResidentKiB() { return StatusKiB("VmRSS:"); }

#endif

}  // namespace korvane::support
