// A notice that screen readers speak: an empty child of a window that
// assistive technology sees as a notification. A screen reader speaks a
// notification as it appears, wherever the focus is, so showing the notice
// again with a new text has that text spoken. Nothing of it is drawn (it
// has no size), it takes neither the focus nor the mouse, and the window
// looks and behaves as it would without it.
//
// Qt 6.4 has no announcement event of its own (QAccessibleAnnouncementEvent
// comes with Qt 6.8), and a change of the focused button's description or
// name reaches the AT-SPI bus without its new text, so Orca 43 has nothing
// to speak for it; a notification that appears it speaks.
#pragma once

#include <QString>
#include <QWidget>

namespace tovel::desktop {

class SpokenNotice final : public QWidget {
  Q_OBJECT

 public:
  // Hidden until the first Announce.
  explicit SpokenNotice(QWidget* parent);

  // Gives the notice text as its accessible name and shows it anew, so that
  // a screen reader speaks text once, also when it is the same as before.
  // The notice stays with its last text, for a screen reader's review of the
  // window, until the next one.
  void Announce(const QString& text);
};

}  // namespace tovel::desktop
