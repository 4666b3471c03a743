// Korvane's own start-up, unchanged, with the start-up probe armed.
#include "app/startup.h"
#include "startup_probe.h"

namespace {
void ArmProbe() { korvane::bench::ArmStartupProbe(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(ArmProbe)

int main(int argc, char** argv) { return korvane::RunKorvane(argc, argv); }
