// Resident memory of this process, for the benchmarks and the soak test.
#pragma once

namespace korvane::support {

// VmHWM (the peak resident set; on Windows the peak working set) in KiB, or -1 when it cannot be
// read.
long PeakResidentKiB();

// VmRSS (the resident set now; on Windows the working set) in KiB, or -1 when it cannot be read.
long ResidentKiB();

}  // namespace korvane::support
