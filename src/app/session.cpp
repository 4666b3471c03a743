#include "app/session.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "numeric/numbertext.h"

namespace korvane {

std::optional<std::string> WhyScaleFactorIsWrong() {
  const char* value = std::getenv("QT_SCALE_FACTOR");
  if (value == nullptr) return std::nullopt;
  const std::string text = value;
  double factor = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, factor);
  if (error == std::errc() && stop == end && factor > 0 && factor <= kMaxScaleFactor) {
    return std::nullopt;
  }
  return "QT_SCALE_FACTOR is \"" + text + "\": it must be a number above 0 and at most " +
         FormatGeneral(kMaxScaleFactor);
}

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

// Qt 6.4's Wayland platform reports a connection that broke or failed with
// a warning and then ends the process at once (_exit(1)), so that a held
// warning would be lost and the program would end without a word.
bool EndsTheProcess(const QString& text) {
  return text.startsWith(QLatin1String("The Wayland connection broke")) ||
         text.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// Qt's own reasons among the held messages, as one line: what its platform
// plugins said (not the plugin loader's "could not load/find", which the
// line says itself), each once, joined by "; ".
std::string Reasons(const std::vector<THeldMessage>& held) {
  std::vector<std::string> reasons;
  for (const THeldMessage& m : held) {
    if (m.type != QtWarningMsg && m.type != QtCriticalMsg) continue;
    const std::string_view category(m.category.constData() != nullptr ? m.category.constData()
                                                                      : "");
    const bool plugin = category.rfind("qt.qpa.", 0) == 0 && category != "qt.qpa.plugin";
    if (!plugin && !EndsTheProcess(m.text)) continue;
    std::string reason = m.text.simplified().toStdString();
    if (reason.empty() || std::find(reasons.begin(), reasons.end(), reason) != reasons.end()) {
      continue;
    }
    reasons.push_back(std::move(reason));
  }
  std::string out;
  for (const std::string& reason : reasons) out += (out.empty() ? "" : "; ") + reason;
  return out;
}

[[noreturn]] void GiveUp(TWatchState& state) {
  std::string what = state.request.empty()
                         ? "Qt could start none of its platforms here"
                         : "Qt could not start the platform \"" + state.request + "\"";
  std::string reasons;
  {
    const std::lock_guard<std::mutex> held_lock(state.lock);
    reasons = Reasons(state.held);
  }
  if (!reasons.empty()) what += " (" + reasons + ")";
  std::fprintf(stderr, "%s: no window can open: %s\n", state.program.c_str(), what.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

void HoldOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  TWatchState& state = WatchState();
  {
    const std::lock_guard<std::mutex> held_lock(state.lock);
    state.held.push_back(
        {type, context.file, context.function, context.category, context.line, text});
  }
  if (type == QtFatalMsg || EndsTheProcess(text)) GiveUp(state);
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
