/*
 * Reads the X11 desktop through an xcb connection of its own, as a separate client. The
 * constructor connects and asks the root for notifications about its children. Each query sends
 * one request, waits for its reply and frees the reply through Reply. Atoms are interned once and
 * cached for the whole process, shared by every XDesk. Pump drains the queued events into
 * per-frame records that MovesAfterMap and MappedAt read, so those see only events already
 * received, and only for root children noticed after construction.
 */
#include "xdesk.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace korvane::desktop {
namespace {

// xcb allocates replies with malloc, so Reply frees them with std::free when it goes out of scope.
// A failed request gives a null reply and an empty Reply.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

// Keyed by atom name. A failed intern is cached as XCB_ATOM_NONE as well, so it is not asked
// again.
std::map<std::string, xcb_atom_t>& AtomCache() {
  static std::map<std::string, xcb_atom_t> cache;
  return cache;
}

}  // namespace

XDesk::XDesk() {
  int screen_number = 0;
  // A null display name means DISPLAY is used, and screen_number receives its default screen. On
  // failure connection_ stays null and Connected() reports false.
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (c == nullptr || xcb_connection_has_error(c) != 0) {
    if (c != nullptr) xcb_disconnect(c);
    return;
  }
  connection_ = c;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps the roots iterator forward to the default screen's entry.
  for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
  root_ = it.data->root;
  // Frames are the root's children: their creation, maps and moves.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // This mask makes the root report create, configure, map and unmap of its children, which Pump
  // consumes. The flush makes reporting start before the first Pump.
  xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
}

XDesk::~XDesk() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

xcb_atom_t XDesk::Atom(const char* name) const {
  auto& cache = AtomCache();
  if (const auto it = cache.find(name); it != cache.end()) return it->second;
  // only_if_exists is 0, so the server creates the atom if it does not exist yet.
  const auto reply = Own(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  cache[name] = atom;
  return atom;
}

// max_items counts 32-bit units. A missing property comes back with type None, which fails the
// type check, so the result is empty, as it is for another type or format.
std::vector<uint32_t> XDesk::Cardinals(xcb_window_t window, const char* property, xcb_atom_t type,
                                       uint32_t max_items) const {
  const auto reply = Own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, Atom(property), type, 0, max_items),
      nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes, so dividing by 4 gives the item count.
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()) / 4);
  return {v, v + count};
}

QRect XDesk::RootRect() const {
  const auto geometry =
      Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
  if (!geometry) return {};
  return {0, 0, geometry->width, geometry->height};
}

QRect XDesk::WorkArea() const {
  const std::vector<uint32_t> desktop = Cardinals(root_, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
  const std::vector<uint32_t> areas = Cardinals(root_, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
  // _NET_WORKAREA holds x, y, width, height per desktop. For current desktop 1 it needs at least 8
  // values and reads items 4 to 7. Without _NET_CURRENT_DESKTOP, desktop 0 is used.
  const std::size_t index = desktop.empty() ? 0 : desktop[0];
  if (areas.size() < 4 * (index + 1)) return RootRect();
  const uint32_t* a = &areas[4 * index];
  return {static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
          static_cast<int>(a[3])};
}

QVector<QRect> XDesk::Monitors() const {
  // " 0: +*name 1920/508x1080/285+0+0  output"
  QProcess xrandr;
  xrandr.start("xrandr", {"--listmonitors"});
  QVector<QRect> monitors;
  // If xrandr cannot start or does not finish within 10 seconds, the list is empty.
  if (!xrandr.waitForFinished(10000)) return monitors;
  // Captures width and height in pixels and the x and y offsets, skipping the millimetre sizes.
  // The example line gives QRect(0, 0, 1920, 1080); the header line does not match and is skipped.
  static const QRegularExpression line(R"(^\s*\d+: \S+ (\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+))");
  for (const QString& text : QString::fromUtf8(xrandr.readAllStandardOutput()).split('\n')) {
    const QRegularExpressionMatch m = line.match(text);
    if (m.hasMatch()) {
      monitors << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                        m.captured(2).toInt());
    }
  }
  return monitors;
}

std::optional<QString> XDesk::Resource(const QString& name) const {
  const auto reply = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 65536),
      nullptr));
  if (!reply) return std::nullopt;
  const QString all =
      QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
  for (const QString& line : all.split('\n')) {
    const auto colon = line.indexOf(':');
    // Takes the first line whose trimmed key equals name exactly and returns the trimmed value.
    // colon > 0 skips lines without a key.
    if (colon > 0 && line.left(colon).trimmed() == name) return line.mid(colon + 1).trimmed();
  }
  return std::nullopt;
}

std::vector<xcb_window_t> XDesk::Clients() const {
  return Cardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
}

// Returns the first window, in _NET_CLIENT_LIST order, that has this pid, exactly this
// _NET_WM_NAME and is viewable.
std::optional<xcb_window_t> XDesk::FindClient(qint64 pid, const QString& title) const {
  for (const xcb_window_t window : Clients()) {
    const std::vector<uint32_t> owner = Cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (owner.empty() || owner[0] != static_cast<uint32_t>(pid)) continue;
    if (Utf8Property(window, "_NET_WM_NAME") != title || !IsViewable(window)) continue;
    return window;
  }
  return std::nullopt;
}

bool XDesk::IsViewable(xcb_window_t window) const {
  const auto attributes = Own(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The geometry gives only the size, because its x and y are relative to the parent frame. The
// position comes from translating the window's origin into root coordinates.
std::optional<QRect> XDesk::ClientRect(xcb_window_t window) const {
  const auto geometry =
      Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  const auto origin = Own(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
  if (!geometry || !origin) return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<QMargins> XDesk::FrameExtents(xcb_window_t window) const {
  const std::vector<uint32_t> v = Cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
  if (v.size() != 4) return std::nullopt;
  // _NET_FRAME_EXTENTS is left, right, top, bottom, but QMargins takes left, top, right, bottom.
  // So extents {2, 3, 20, 4} become QMargins(2, 20, 3, 4).
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                  static_cast<int>(v[3]));
}

std::optional<QRect> XDesk::OuterRect(xcb_window_t window) const {
  const auto client = ClientRect(window);
  const auto frame = FrameExtents(window);
  if (!client || !frame) return std::nullopt;
  // A client at (100, 50, 400, 300) with margins (2, 20, 3, 4) gives (98, 30, 405, 324).
  return client->marginsAdded(*frame);
}

// Climbs through the parents until it reaches a child of the root. A window whose parent is the
// root is returned itself. It gives up after 16 levels or when a query fails.
std::optional<xcb_window_t> XDesk::FrameOf(xcb_window_t window) const {
  xcb_window_t current = window;
  for (int depth = 0; depth < 16; ++depth) {
    const auto tree =
        Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr));
    if (!tree) return std::nullopt;
    if (tree->parent == root_) return current;
    current = tree->parent;
  }
  return std::nullopt;
}

// Lists only direct children, in the server's stacking order. Children that are not viewable, or
// whose geometry fails, are left out. Each child costs two round trips.
std::vector<std::pair<xcb_window_t, QRect>> XDesk::Children(xcb_window_t window) const {
  std::vector<std::pair<xcb_window_t, QRect>> result;
  const auto tree =
      Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
  if (!tree) return result;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto geometry = Own(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr));
    if (!geometry || !IsViewable(children[i])) continue;
    result.emplace_back(children[i],
                        QRect(geometry->x, geometry->y, geometry->width, geometry->height));
  }
  return result;
}

QStringList XDesk::AtomList(xcb_window_t window, const char* property) const {
  QStringList names;
  for (const uint32_t atom : Cardinals(window, property, XCB_ATOM_ATOM)) {
    const auto reply =
        Own(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    // Atoms whose name lookup fails are dropped from the list.
    if (reply) {
      names << QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                   xcb_get_atom_name_name_length(reply.get()));
    }
  }
  return names;
}

QString XDesk::Utf8Property(xcb_window_t window, const char* property) const {
  const auto reply = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom(property), Atom("UTF8_STRING"), 0, 1024),
      nullptr));
  if (!reply || reply->format != 8) return {};
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

std::vector<IconImage> XDesk::Icons(xcb_window_t window) const {
  // width, height, then width * height ARGB pixels, for each image in turn.
  const std::vector<uint32_t> v = Cardinals(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL);
  std::vector<IconImage> icons;
  std::size_t at = 0;
  while (at + 2 <= v.size()) {
    IconImage image;
    image.width = static_cast<int>(v[at]);
    image.height = static_cast<int>(v[at + 1]);
    // The count is computed in size_t, so large icons do not overflow int.
    const std::size_t count = static_cast<std::size_t>(image.width) * v[at + 1];
    // Stops at the first malformed image and keeps the ones before it. For {16, 16, 256 pixels,
    // 32, 32, 1024 pixels}, at moves to 258 and then to 1284, giving two images.
    if (image.width <= 0 || image.height <= 0 || at + 2 + count > v.size()) break;
    image.argb.assign(v.begin() + static_cast<std::ptrdiff_t>(at + 2),
                      v.begin() + static_cast<std::ptrdiff_t>(at + 2 + count));
    icons.push_back(std::move(image));
    at += 2 + count;
  }
  return icons;
}

xcb_window_t XDesk::InputFocus() const {
  const auto reply =
      Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  // Returns XCB_NONE when the request fails.
  return reply ? reply->focus : xcb_window_t{XCB_NONE};
}

void XDesk::SendToWindowManager(xcb_window_t window, const char* type,
                                std::array<uint32_t, 5> data) {
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(type);
  std::copy(data.begin(), data.end(), message.data.data32);
  // Sent to the root with the substructure masks, so the window manager, which redirects the root,
  // receives it. memset has cleared the sequence and padding of the 32-byte event.
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection_);
}

// The source 2 marks a pager's request, which window managers treat as the
// user's own.
void XDesk::RequestState(xcb_window_t window, bool add, const char* first, const char* second) {
  // The data are action (1 add, 0 remove), the first property, the second property or 0, and the
  // source.
  SendToWindowManager(window, "_NET_WM_STATE",
                      {add ? 1U : 0U, Atom(first), second != nullptr ? Atom(second) : 0U, 2U, 0U});
}

void XDesk::RequestClose(xcb_window_t window) {
  // The data are the timestamp CurrentTime and source 2.
  SendToWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2U, 0U, 0U, 0U});
}

// Creates an empty record for a window seen for the first time. A returned reference lasts only
// until another window is added, because push_back may reallocate.
XDesk::FrameTrack& XDesk::Track(xcb_window_t window) {
  for (FrameTrack& t : frames_) {
    if (t.window == window) return t;
  }
  frames_.push_back(FrameTrack{window, {}, false, {}, {}});
  return frames_.back();
}

void XDesk::Pump() {
  // Does not block: it returns once the queue is empty.
  while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
    // The mask clears the bit that marks events sent with SendEvent, so synthetic ConfigureNotify
    // events from the window manager are counted too. Errors fall through to default.
    switch (raw->response_type & 0x7f) {
      case XCB_CREATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(raw);
        if (e->parent != root_) break;
        FrameTrack& t = Track(e->window);
        // A new creation resets the record, so a reused window id starts again from its creation
        // position.
        t = FrameTrack{e->window, QPoint(e->x, e->y), false, {}, {}};
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(raw);
        if (e->event != root_) break;
        FrameTrack& t = Track(e->window);
        t.position = QPoint(e->x, e->y);
        // A position is recorded only when it differs from both the map position and the last
        // recorded move. Mapped at (100, 100), configures to (100, 100), (120, 80), (120, 80),
        // (100, 100) record just (120, 80).
        if (t.mapped && t.position != t.mapped_at &&
            (t.moves.isEmpty() || t.moves.back() != t.position)) {
          t.moves.push_back(t.position);
        }
        break;
      }
      case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(raw);
        if (e->event != root_) break;
        FrameTrack& t = Track(e->window);
        t.mapped = true;
        // The map position is the last position created or configured before the map. Clearing the
        // moves restricts them to the latest mapping.
        t.mapped_at = t.position;
        t.moves.clear();
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(raw);
        // Unmapping stops recording but keeps the moves until the next map.
        if (e->event == root_) Track(e->window).mapped = false;
        break;
      }
      default:
        break;
    }
  }
}

QVector<QPoint> XDesk::MovesAfterMap(xcb_window_t frame) {
  // Pumps first, so the moves include every event queued so far. An unknown frame gets a new empty
  // record and an empty list.
  Pump();
  return Track(frame).moves;
}

std::optional<QPoint> XDesk::MappedAt(xcb_window_t frame) {
  Pump();
  const FrameTrack& t = Track(frame);
  // Returns nothing for an unknown frame or one that is currently unmapped.
  if (!t.mapped) return std::nullopt;
  return t.mapped_at;
}

}  // namespace korvane::desktop
