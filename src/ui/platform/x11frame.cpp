#include "ui/platform/x11frame.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace korvane {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The atoms the frame request uses. Their requests go out together with
// whatever else is waiting in the connection's buffer, so interning them
// costs one round trip, once.
struct TAtoms {
  xcb_atom_t frame_extents = XCB_ATOM_NONE;
  xcb_atom_t request_frame_extents = XCB_ATOM_NONE;
  xcb_atom_t supported = XCB_ATOM_NONE;
};

const TAtoms& InternAtoms(xcb_connection_t* c) {
  static const TAtoms atoms = [c] {
    const char* const names[] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_SUPPORTED"};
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
    return TAtoms{found[0], found[1], found[2]};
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

}  // namespace

namespace {

// The connection, on the xcb platform only: the offscreen platform answers
// for X11 too, without one.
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
  if (!supported) return false;

  // A window shown before still carries the extents the window manager
  // wrote then (zeros, once it was hidden): they go, so that any answer
  // that comes, zeros for an unframed window included, is the new one.
  xcb_delete_property(c, window, atoms.frame_extents);

  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms.request_frame_extents;
  xcb_send_event(c, 0, geometry->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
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
  return false;
}

}  // namespace korvane
