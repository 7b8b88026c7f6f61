#include "qt/spoken_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tovel::desktop {

namespace {

// The notice's accessible side: a widget whose role is a notification; its
// name is the widget's accessible name.
QAccessibleInterface* NoticeAccessible(const QString& /*class_name*/, QObject* object) {
  auto* notice = qobject_cast<SpokenNotice*>(object);
  return notice ? new QAccessibleWidget(notice, QAccessible::Notification) : nullptr;
}

}  // namespace

SpokenNotice::SpokenNotice(QWidget* parent) : QWidget(parent) {
  // Installed once for the process, before any notice is asked for its
  // accessible interface.
  static const bool installed = [] {
    QAccessible::installFactory(NoticeAccessible);
    return true;
  }();
  static_cast<void>(installed);
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void SpokenNotice::Announce(const QString& text) {
  // Hidden before the text changes, so that what appears carries the new
  // text; a notification that appears is what a screen reader speaks.
  hide();
  setAccessibleName(text);
  show();
}

}  // namespace tovel::desktop
