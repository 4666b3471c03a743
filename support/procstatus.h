// Peak resident memory of this process, from /proc/self/status.
#pragma once

#include <fstream>
#include <string>

namespace korvane::bench {

// VmHWM in KiB, or -1 when it cannot be read.
inline long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

}  // namespace korvane::bench
