#include "ui/platform/x11/x11frame.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The atoms this file uses. Their requests go out together with whatever
// else is waiting in the connection's buffer, so interning them costs one
// round trip, once.
struct TAtoms {
  xcb_atom_t frame_extents = XCB_ATOM_NONE;
  xcb_atom_t request_frame_extents = XCB_ATOM_NONE;
  xcb_atom_t supported = XCB_ATOM_NONE;
  xcb_atom_t state = XCB_ATOM_NONE;
  xcb_atom_t fullscreen = XCB_ATOM_NONE;
  xcb_atom_t maximized_horz = XCB_ATOM_NONE;
  xcb_atom_t maximized_vert = XCB_ATOM_NONE;
  xcb_atom_t window_type = XCB_ATOM_NONE;
  xcb_atom_t type_toolbar = XCB_ATOM_NONE;
  xcb_atom_t supporting_wm_check = XCB_ATOM_NONE;
  xcb_atom_t wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
};

const TAtoms& InternAtoms(xcb_connection_t* c) {
  static const TAtoms atoms = [c] {
    const char* const names[] = {"_NET_FRAME_EXTENTS",
                                 "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_SUPPORTED",
                                 "_NET_WM_STATE",
                                 "_NET_WM_STATE_FULLSCREEN",
                                 "_NET_WM_STATE_MAXIMIZED_HORZ",
                                 "_NET_WM_STATE_MAXIMIZED_VERT",
                                 "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                 "_NET_SUPPORTING_WM_CHECK",
                                 "_NET_WM_NAME",
                                 "UTF8_STRING"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
      cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    xcb_atom_t found[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr),
                                                 &std::free);
      found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return TAtoms{found[0], found[1], found[2], found[3], found[4],  found[5],
                  found[6], found[7], found[8], found[9], found[10], found[11]};
  }();
  return atoms;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
bool ReadFrameExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                      QMargins& out) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
      &std::free);
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 16) {
    return false;
  }
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  out = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                 static_cast<int>(v[3]));
  return true;
}

bool WindowManagerSupports(xcb_connection_t* c, xcb_window_t root, const TAtoms& atoms) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, atoms.supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return false;
  const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(listed, listed + count, atoms.request_frame_extents) != listed + count;
}

// The atoms of a window's property of type ATOM.
std::vector<xcb_atom_t> ReadAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64),
                             nullptr),
      &std::free);
  if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return {};
  const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  return std::vector<xcb_atom_t>(
      v, v + xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t)));
}

// The name the running window manager gives itself on its check window.
std::string WindowManagerName(xcb_connection_t* c, xcb_window_t root, const TAtoms& atoms) {
  const Reply<xcb_get_property_reply_t> check(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, atoms.supporting_wm_check, XCB_ATOM_WINDOW, 0, 1),
          nullptr),
      &std::free);
  if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) != 4) return {};
  const xcb_window_t wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
  const Reply<xcb_get_property_reply_t> name(
      xcb_get_property_reply(c, xcb_get_property(c, 0, wm, atoms.wm_name, atoms.utf8_string, 0, 64),
                             nullptr),
      &std::free);
  if (!name || name->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
}

}  // namespace

namespace {

// The connection, on the xcb platform only: the offscreen platform answers
// for X11 too, without one.
// Whether the window manager answers the frame request. Some list it as
// supported and never answer it for a window not yet mapped (fluxbox): after
// one wait in vain the program asks no more.
bool& Answers() {
  static bool answers = true;
  return answers;
}

// Sends the window manager a client message about window, as the root
// window's substructure redirect hands it on; flushed by the caller.
void SendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                         xcb_atom_t type, std::initializer_list<uint32_t> data) {
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
}

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

bool SendX11FrameRequest(unsigned long window_id) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  const auto window = static_cast<xcb_window_t>(window_id);
  // The geometry (for the root window) is asked before the atoms, so that
  // both travel in the same round trip. The program has one connection:
  // whether its window manager takes the request is asked once.
  const xcb_get_geometry_cookie_t geometry_cookie = xcb_get_geometry(c, window);
  const TAtoms& atoms = InternAtoms(c);
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, geometry_cookie, nullptr), &std::free);
  if (!geometry) return false;
  static const bool supported = WindowManagerSupports(c, geometry->root, atoms);
  if (!supported || !Answers()) return false;

  // A window shown before still carries the extents the window manager
  // wrote then (zeros, once it was hidden): they go, so that any answer
  // that comes, zeros for an unframed window included, is the new one.
  xcb_delete_property(c, window, atoms.frame_extents);

  SendToWindowManager(c, geometry->root, window, atoms.request_frame_extents, {});
  xcb_flush(c);
  return true;
}

bool AwaitX11FrameExtents(unsigned long window_id, QMargins& extents, int timeout_ms) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  const auto window = static_cast<xcb_window_t>(window_id);
  const TAtoms& atoms = InternAtoms(c);
  // Qt's event reader thread owns the connection's event queue, so the
  // answer is polled with round trips rather than awaited as an event.
  QElapsedTimer clock;
  clock.start();
  do {
    if (ReadFrameExtents(c, window, atoms.frame_extents, extents)) return true;
    QThread::usleep(500);
  } while (clock.elapsed() < timeout_ms);
  Answers() = false;
  return false;
}

bool ReadX11FrameExtents(unsigned long window_id, QMargins& extents) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  return ReadFrameExtents(c, static_cast<xcb_window_t>(window_id), InternAtoms(c).frame_extents,
                          extents);
}

bool X11InBigState(unsigned long window_id) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  const TAtoms& atoms = InternAtoms(c);
  const std::vector<xcb_atom_t> states =
      ReadAtoms(c, static_cast<xcb_window_t>(window_id), atoms.state);
  const auto has = [&states](xcb_atom_t a) {
    return std::find(states.begin(), states.end(), a) != states.end();
  };
  return has(atoms.fullscreen) || has(atoms.maximized_horz) || has(atoms.maximized_vert);
}

void RequestX11NormalState(unsigned long window_id) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return;
  const auto window = static_cast<xcb_window_t>(window_id);
  const TAtoms& atoms = InternAtoms(c);
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (screen == nullptr) return;
  constexpr uint32_t kRemove = 0;
  constexpr uint32_t kFromApplication = 1;
  for (const auto& [first, second] : {std::pair{atoms.fullscreen, xcb_atom_t(XCB_ATOM_NONE)},
                                      std::pair{atoms.maximized_vert, atoms.maximized_horz}}) {
    SendToWindowManager(c, screen->root, window, atoms.state,
                        {kRemove, first, second, kFromApplication});
  }
  xcb_flush(c);
}

void OfferOnlyCloseOnX11(unsigned long window_id) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return;
  const auto window = static_cast<xcb_window_t>(window_id);
  const TAtoms& atoms = InternAtoms(c);
  // openbox gives every dialog and utility window a minimise button and
  // action, whatever the Motif hints say; of the framed types it leaves
  // them off toolbars alone. Other window managers read the hints, and
  // some frame a toolbar without a close box (fluxbox), so this is for
  // openbox only. The window's own types stay listed after it.
  static const bool openbox = [c] {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    return screen != nullptr && WindowManagerName(c, screen->root, InternAtoms(c)) == "Openbox";
  }();
  if (!openbox) return;
  std::vector<xcb_atom_t> types = ReadAtoms(c, window, atoms.window_type);
  if (!types.empty() && types.front() == atoms.type_toolbar) return;
  types.insert(types.begin(), atoms.type_toolbar);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.window_type, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(types.size()), types.data());
  xcb_flush(c);
}

}  // namespace korvane
