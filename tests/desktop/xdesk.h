// The X11 desktop as another client sees it: the windows the window manager
// manages, their client rectangles and frame extents, their properties, the
// root window's work area, and the messages a pager or task bar sends to the
// window manager. It also records the frames' moves, so a test can tell a
// window that was placed once from one that jumped after it was mapped.
// Nothing of it runs inside the program under test.
#pragma once

#include <xcb/xcb.h>

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>
#include <vector>

namespace korvane::desktop {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // row by row, 0xAARRGGBB
  uint32_t At(int x, int y) const {
    return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
};

class XDesk {
 public:
  XDesk();
  ~XDesk();
  XDesk(const XDesk&) = delete;
  XDesk& operator=(const XDesk&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  xcb_window_t Root() const { return root_; }
  QRect RootRect() const;
  // _NET_WORKAREA of the current desktop, or the root when there is none.
  QRect WorkArea() const;
  // The monitors, as xrandr lists them (RandR 1.5: --setmonitor).
  QVector<QRect> Monitors() const;
  // The value of a resource in RESOURCE_MANAGER (what xrdb -merge set).
  std::optional<QString> Resource(const QString& name) const;

  // The windows the window manager manages (_NET_CLIENT_LIST).
  std::vector<xcb_window_t> Clients() const;
  // A managed, viewable client window of that process with that title.
  std::optional<xcb_window_t> FindClient(qint64 pid, const QString& title) const;
  bool IsViewable(xcb_window_t window) const;
  // The client area in root coordinates, as xwininfo reports it.
  std::optional<QRect> ClientRect(xcb_window_t window) const;
  // _NET_FRAME_EXTENTS as margins (left, top, right, bottom).
  std::optional<QMargins> FrameExtents(xcb_window_t window) const;
  // The outer rectangle: the client widened by its frame extents.
  std::optional<QRect> OuterRect(xcb_window_t window) const;
  // The top-level ancestor (the frame the window manager made for it).
  std::optional<xcb_window_t> FrameOf(xcb_window_t window) const;
  // Child windows of a window with their rectangles relative to it.
  std::vector<std::pair<xcb_window_t, QRect>> Children(xcb_window_t window) const;

  QStringList AtomList(xcb_window_t window, const char* property) const;
  QString Utf8Property(xcb_window_t window, const char* property) const;
  std::vector<IconImage> Icons(xcb_window_t window) const;
  xcb_window_t InputFocus() const;

  // Messages to the window manager, as pagers and task bars send them.
  void RequestState(xcb_window_t window, bool add, const char* first, const char* second = nullptr);
  void RequestClose(xcb_window_t window);

  // Frame moves: every frame's position from its creation on. Pump() reads
  // the events that have arrived; MovesAfterMap(frame) lists the positions
  // the frame took after it was last mapped, other than the one it was
  // mapped at.
  void Pump();
  QVector<QPoint> MovesAfterMap(xcb_window_t frame);
  std::optional<QPoint> MappedAt(xcb_window_t frame);

 private:
  xcb_atom_t Atom(const char* name) const;
  // A client message about window to the window manager, through the root.
  void SendToWindowManager(xcb_window_t window, const char* type, std::array<uint32_t, 5> data);
  std::vector<uint32_t> Cardinals(xcb_window_t window, const char* property, xcb_atom_t type,
                                  uint32_t max_items = 1u << 20) const;

  struct FrameTrack {
    xcb_window_t window = 0;
    QPoint position;
    bool mapped = false;
    QPoint mapped_at;
    QVector<QPoint> moves;
  };
  FrameTrack& Track(xcb_window_t window);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::vector<FrameTrack> frames_;
};

}  // namespace korvane::desktop
