#include "app/session.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace korvane {
namespace {

// A message Qt gave while its platform started, to hand on later.
struct THeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

struct TWatchState {
  QtMessageHandler next = nullptr;
  std::string program;
  std::string request;
  // Qt's own threads may log while the application object is being made.
  std::mutex lock;
  std::vector<THeldMessage> held;
};

TWatchState& WatchState() {
  static TWatchState state;
  return state;
}

void HoldOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  TWatchState& state = WatchState();
  if (type != QtFatalMsg) {
    const std::lock_guard<std::mutex> held_lock(state.lock);
    state.held.push_back(
        {type, context.file, context.function, context.category, context.line, text});
    return;
  }
  const std::string what = state.request.empty()
                               ? "Qt could start none of its platforms here"
                               : "Qt could not start the platform \"" + state.request + "\"";
  std::fprintf(stderr, "%s: no window can open: %s\n", state.program.c_str(), what.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

TPlatformStartWatch::TPlatformStartWatch(std::string program, std::string request) {
  TWatchState& state = WatchState();
  state.program = std::move(program);
  state.request = std::move(request);
  state.held.clear();
  state.next = qInstallMessageHandler(HoldOrGiveUp);
}

TPlatformStartWatch::~TPlatformStartWatch() { Started(); }

void TPlatformStartWatch::Started() {
  if (!watching_) return;
  watching_ = false;
  TWatchState& state = WatchState();
  qInstallMessageHandler(state.next);
  std::vector<THeldMessage> held;
  {
    const std::lock_guard<std::mutex> held_lock(state.lock);
    held.swap(state.held);
  }
  for (const THeldMessage& m : held) {
    const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                     m.category.constData());
    if (state.next != nullptr) {
      state.next(m.type, context, m.text);
    } else {
      qt_message_output(m.type, context, m.text);
    }
  }
}

}  // namespace korvane
