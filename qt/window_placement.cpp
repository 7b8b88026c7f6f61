#include "qt/window_placement.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace tovel::desktop {

namespace {

// How long the window manager gets to tell the frame before the window is
// shown without knowing it. Window managers answer at once; the bound only
// keeps a stuck one from delaying the window noticeably.
constexpr std::chrono::milliseconds kFrameExtentsTimeout{200};

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether the root window's _NET_SUPPORTED lists atom: the running window
// manager implements that part of the Extended Window Manager Hints.
bool WindowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
  const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
          nullptr),
      &std::free);
  if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
    return false;
  }
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, atom) != atoms + count;
}

// The frame extents an X11 window manager gives window, in device pixels
// as margins (_NET_FRAME_EXTENTS holds left, right, top, bottom).
//
// Before a window is mapped it has no frame, and Qt reports zero margins.
// Extended Window Manager Hints let a client ask for the frame in advance:
// a _NET_REQUEST_FRAME_EXTENTS message about the unmapped window makes the
// window manager set _NET_FRAME_EXTENTS on it to the frame it would give it.
// The window can then be placed by its client area (Qt asks for static
// gravity, which the window manager honours by putting the client exactly
// there and the frame around it) and still have its frame centred, without
// appearing anywhere else first.
//
// (ICCCM's CenterGravity would let the window manager do the centring, but Qt
// writes the size hints, gravity included, itself each time it shows the
// window.)
std::optional<QMargins> X11FrameExtents(xcb_connection_t* connection, xcb_window_t window) {
  const ReplyPtr<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
  if (!tree) {
    return std::nullopt;
  }
  const xcb_window_t root = tree->root;
  const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
      !WindowManagerSupports(connection, root, request)) {
    return std::nullopt;
  }

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // Qt reads the connection's events on a thread of its own, so the answer
  // is watched for by reading the property until it is there.
  const auto deadline = std::chrono::steady_clock::now() + kFrameExtentsTimeout;
  for (;;) {
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply.get()) == 16) {
      const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
      return QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                      static_cast<int>(value[1]), static_cast<int>(value[3]));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

QPoint CentredClientPosition(const QRect& area, const QSize& client, const QMargins& frame) {
  const QSize outer = client.grownBy(frame);
  int left = (area.left() + area.right() + 1) / 2 - outer.width() / 2;
  int top = (area.top() + area.bottom() + 1) / 2 - outer.height() / 2;
  left = std::max(area.left(), std::min(left, area.right() + 1 - outer.width()));
  top = std::max(area.top(), std::min(top, area.bottom() + 1 - outer.height()));
  return QPoint(left + frame.left(), top + frame.top());
}

std::optional<QMargins> ExpectedFrameMargins(QWindow& window) {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) {
    return std::nullopt;
  }
  if (platform != QLatin1String("xcb")) {
    return window.frameMargins();
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) {
    return QMargins();
  }
  // No window manager, or one that does not tell: no frame is known, and the
  // client area is centred instead.
  const std::optional<QMargins> extents =
      X11FrameExtents(x11->connection(), static_cast<xcb_window_t>(window.winId()));
  if (!extents) {
    return QMargins();
  }
  // The extents are device pixels; Qt's geometry is in device-independent
  // pixels.
  const qreal ratio = window.devicePixelRatio();
  auto scaled = [ratio](int pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
  return QMargins(scaled(extents->left()), scaled(extents->top()), scaled(extents->right()),
                  scaled(extents->bottom()));
}

}  // namespace tovel::desktop
