// Where the calculator window appears: centred on the work area of the
// primary screen frame and all, as the dialog manager on Windows centres a
// dialog, decided before the window is first shown.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWindow;

namespace tovel::desktop {

// The position of a client area of size client that centres it, with a frame
// of the given margins around it, in area: the frame's left edge is at
// (area.left + area.right + 1) / 2 - frame width / 2, and likewise its top
// edge. A frame wider or taller than area is pushed back inside it, keeping
// its top-left corner (and the caption) on the area.
QPoint CentredClientPosition(const QRect& area, const QSize& client, const QMargins& frame);

// The margins of the frame that the desktop will put around window once it
// is shown, asked for while it is still hidden. std::nullopt where the
// program cannot place its windows (Wayland: the compositor places them).
// On X11 this asks the window manager (see the definition); without a window
// manager, or when it does not tell in time, the margins are 0.
std::optional<QMargins> ExpectedFrameMargins(QWindow& window);

}  // namespace tovel::desktop
