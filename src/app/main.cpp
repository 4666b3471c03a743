/*
 * Answers help or version before Qt starts; otherwise runs the window.
 */
#include "app/options.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  if (const auto status = korvane::AnswerCommandLine(argc, argv)) return *status;
  return korvane::RunKorvane(argc, argv);
}
