// Resident memory of this process, for the benchmarks and the soak test.
#pragma once

namespace korvane::support {

// VmHWM (the peak resident set) in KiB, or -1 when it cannot be read.
long PeakResidentKiB();

// VmRSS (the resident set now) in KiB, or -1 when it cannot be read.
long ResidentKiB();

}  // namespace korvane::support
