// The smallest Qt Widgets program worth comparing with: one button.
#include <QApplication>
#include <QPushButton>

#include "startup_probe.h"

namespace {
void ArmProbe() { korvane::bench::ArmStartupProbe(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(ArmProbe)

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPushButton button("Exit");
  QObject::connect(&button, &QPushButton::clicked, &app, &QApplication::quit);
  button.show();
  return QApplication::exec();
}
