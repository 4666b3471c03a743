#include "ui/platform/platform.h"

#include <QGuiApplication>
#include <QLocale>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ui/platform/backend.h"
#include "ui/platform/placement.h"

#ifdef KORVANE_PLATFORM_WAYLAND
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace korvane {

RegionalTexts TPlatformBackend::RegionalSeparators() {
  const QLocale locale = QLocale::system();
  RegionalTexts texts;
  texts.decimal = locale.decimalPoint().toStdU16String();
  texts.thousands = locale.groupSeparator().toStdU16String();
  return texts;
}

quint32 TPlatformBackend::LetterScanCode(int index) {
  // A to Z on a standard keyboard.
  static constexpr quint32 kCodes[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                         57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
  return index >= 0 && index < 26 ? kCodes[index] : 0;
}

bool TPlatformBackend::IsKeypadSeparator(quint32 native_virtual_key) {
  // XK_KP_Decimal, XK_KP_Separator.
  return native_virtual_key == 0xffae || native_virtual_key == 0xffac;
}

TPlatformBackend& Backend() {
  static TPlatformBackend neutral;
  // Chosen once Qt's platform is known; a process has one.
  static std::unique_ptr<TPlatformBackend> chosen;
  static bool decided = false;
  if (decided) return chosen ? *chosen : neutral;
  if (QGuiApplication::instance() == nullptr) return neutral;
  const QString name = QGuiApplication::platformName();
  if (name.isEmpty()) return neutral;
  decided = true;
#ifdef KORVANE_PLATFORM_X11
  if (name == QLatin1String("xcb")) chosen = MakeX11Backend();
#endif
#ifdef KORVANE_PLATFORM_WAYLAND
  if (name.startsWith(QLatin1String("wayland"))) chosen = MakeWaylandBackend();
#endif
#ifdef KORVANE_PLATFORM_WINDOWS
  if (name == QLatin1String("windows")) chosen = MakeWindowsBackend();
#endif
  return chosen ? *chosen : neutral;
}

void InstallPlatformSupport() {
  Backend().Install();
  KeepWindowsOnMonitors();
}

void SetTitleButtons(QWidget& window, TitleButtons buttons) {
  Backend().SetTitleButtons(window, buttons);
}

void ActivateOnShow(QWidget& window) { Backend().ActivateOnShow(window); }

RegionalTexts PlatformRegionalTexts() { return Backend().RegionalSeparators(); }

int EndProcess(int status) { return Backend().End(status); }

void TPlatformBackend::ActivateAfterModal(QWidget& window) { window.activateWindow(); }

void ActivateAfterModal(QWidget& window) { Backend().ActivateAfterModal(window); }

quint32 LetterKeyScanCode(int index) { return Backend().LetterScanCode(index); }

bool IsKeypadSeparatorKey(quint32 native_virtual_key) {
  return Backend().IsKeypadSeparator(native_virtual_key);
}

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

// What was tried for each display platform: unset (no display named) or
// named and not answering.
struct Tried {
  std::vector<std::string> unset;   // variables that name no display
  std::vector<std::string> closed;  // displays that could not be opened
  std::string why;                  // what stood in the way, when known
};

#ifdef KORVANE_PLATFORM_X11
// Whether the X11 display answers; what was missing otherwise.
bool TryX11(int argc, const char* const* argv, Tried& tried) {
  std::string display = Argument(argc, argv, "display");
  if (display.empty()) display = Env("DISPLAY");
  if (display.empty()) {
    tried.unset.push_back("DISPLAY");
    return false;
  }
  if (CanOpenX11Display(display)) return true;
  tried.closed.push_back("the X11 display \"" + display + "\"");
  return false;
}
#endif

#ifdef KORVANE_PLATFORM_WAYLAND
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
#endif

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
  // Qt's default where it tries Wayland and then X11.
#if defined(KORVANE_PLATFORM_WAYLAND) && defined(KORVANE_PLATFORM_X11)
  if (names.empty()) names = {"wayland", "xcb"};
#endif
  if (names.empty()) return std::nullopt;  // the system's own, always there
  bool x11 = false;
  bool wayland = false;
  for (const std::string& name : names) {
    if (name == "xcb") {
      x11 = true;
    } else if (name.rfind("wayland", 0) == 0) {
      wayland = true;
    } else {
      return std::nullopt;  // a platform that needs no display, or one we do not know
    }
  }
  Tried tried;
#ifdef KORVANE_PLATFORM_WAYLAND
  if (wayland && TryWayland(tried)) return std::nullopt;
#else
  // Not built here: Qt says so itself when it fails to start the platform.
  if (wayland) return std::nullopt;
#endif
#ifdef KORVANE_PLATFORM_X11
  if (x11 && TryX11(argc, argv, tried)) return std::nullopt;
#else
  if (x11) return std::nullopt;
#endif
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

}  // namespace korvane
