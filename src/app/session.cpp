#include "app/session.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The value after "-name" or "--name" on the command line, the last one
// given; empty when there is none.
std::string Argument(int argc, const char* const* argv, std::string_view name) {
  std::string value;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, 2) == "--") arg.remove_prefix(1);
    if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name) {
      value = argv[++i];
    }
  }
  return value;
}

// The platform names of a request such as "wayland;xcb:option=1".
std::vector<std::string> PlatformNames(const std::string& request) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= request.size()) {
    std::size_t end = request.find(';', start);
    if (end == std::string::npos) end = request.size();
    const std::string entry = request.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

bool IsWayland(const std::string& name) { return name.rfind("wayland", 0) == 0; }

bool CanConnectX11(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return connected;
}

bool CanConnectUnixSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// What was tried for each display platform: unset (no display named) or
// named and not answering.
struct Tried {
  std::vector<std::string> unset;   // variables that name no display
  std::vector<std::string> closed;  // displays that could not be opened
  std::string why;                  // what stood in the way, when known
};

// Whether the X11 display answers; what was missing otherwise.
bool TryX11(int argc, const char* const* argv, Tried& tried) {
  std::string display = Argument(argc, argv, "display");
  if (display.empty()) display = Env("DISPLAY");
  if (display.empty()) {
    tried.unset.push_back("DISPLAY");
    return false;
  }
  if (CanConnectX11(display)) return true;
  tried.closed.push_back("the X11 display \"" + display + "\"");
  return false;
}

bool TryWayland(Tried& tried) {
  // A connection handed over by whoever started the program.
  if (!Env("WAYLAND_SOCKET").empty()) return true;
  const std::string named = Env("WAYLAND_DISPLAY");
  const std::string display = named.empty() ? "wayland-0" : named;
  std::string path = display;
  if (display.front() != '/') {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    path = runtime.empty() ? "" : runtime + "/" + display;
  }
  if (!path.empty() && CanConnectUnixSocket(path)) return true;
  if (named.empty()) {
    tried.unset.push_back("WAYLAND_DISPLAY");
  } else if (path.empty()) {
    tried.closed.push_back("the Wayland display \"" + display + "\"");
    tried.why = "XDG_RUNTIME_DIR is not set";
  } else {
    tried.closed.push_back("the Wayland display \"" + display + "\"");
  }
  return false;
}

std::string Joined(const std::vector<std::string>& items, const char* last) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? last : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

std::string RequestedPlatform(int argc, const char* const* argv) {
  std::string request = Argument(argc, argv, "platform");
  if (request.empty()) request = Env("QT_QPA_PLATFORM");
  return request;
}

std::optional<std::string> WhyNoWindowCanOpen(int argc, const char* const* argv) {
  std::vector<std::string> names = PlatformNames(RequestedPlatform(argc, argv));
  if (names.empty()) names = {"wayland", "xcb"};
  bool x11 = false;
  bool wayland = false;
  for (const std::string& name : names) {
    if (name == "xcb") {
      x11 = true;
    } else if (IsWayland(name)) {
      wayland = true;
    } else {
      return std::nullopt;  // a platform that needs no display, or one we do not know
    }
  }
  Tried tried;
  if (wayland && TryWayland(tried)) return std::nullopt;
  if (x11 && TryX11(argc, argv, tried)) return std::nullopt;
  if (tried.closed.empty()) {
    // Asked Wayland first; named in the order users know them.
    std::reverse(tried.unset.begin(), tried.unset.end());
    return "no graphical session found (" +
           (tried.unset.size() == 1 ? tried.unset[0] + " is not set"
                                    : "neither " + Joined(tried.unset, " nor ") + " is set") +
           ")";
  }
  return Joined(tried.closed, " or ") + " could not be opened" +
         (tried.why.empty() ? "" : " (" + tried.why + ")");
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
