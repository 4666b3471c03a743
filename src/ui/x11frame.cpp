// The X11 part of the placement: the only code that speaks xcb.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/placement.h"

namespace korvane {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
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

bool ReadSupported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, InternAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
          nullptr),
      &std::free);
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, wanted) != atoms + count;
}

}  // namespace

bool RequestX11FrameExtents(unsigned long window_id, QMargins& extents, int timeout_ms) {
  // The offscreen platform answers for X11 too, without a connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr) return false;
  const auto window = static_cast<xcb_window_t>(window_id);
  // The program has one connection; its atoms and the window manager's
  // answer to whether it takes the request are asked once.
  static const xcb_atom_t frame_extents = InternAtom(c, "_NET_FRAME_EXTENTS");
  static const xcb_atom_t request = InternAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  if (!geometry) return false;
  static const bool supported = ReadSupported(c, geometry->root, request);
  if (!supported) return false;

  // A window shown before still carries the extents the window manager
  // wrote then (zeros, once it was hidden): they go, so that any answer
  // that comes, zeros for an unframed window included, is the new one.
  xcb_delete_property(c, window, frame_extents);

  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(c, 0, geometry->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);

  // Qt's event reader thread owns the connection's event queue, so the
  // answer is polled with round trips rather than awaited as an event.
  QElapsedTimer clock;
  clock.start();
  do {
    if (ReadFrameExtents(c, window, frame_extents, extents)) return true;
    QThread::usleep(500);
  } while (clock.elapsed() < timeout_ms);
  return false;
}

}  // namespace korvane
