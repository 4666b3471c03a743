#include "procstatus.h"

#include <fstream>
#include <string>

namespace korvane::support {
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

}  // namespace korvane::support
