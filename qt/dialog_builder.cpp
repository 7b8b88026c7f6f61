#include "qt/dialog_builder.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace tovel::desktop {

namespace {

QString ToQString(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// The control's class as one of the standard atoms; class names are matched
// as the window manager does, ignoring case. 0 for any other class.
uint16_t ClassAtom(const res::NameOrId& windowClass) {
  if (windowClass.id)
    return *windowClass.id;
  const QString name = ToQString(windowClass.name);
  if (name.compare(u"Button", Qt::CaseInsensitive) == 0)
    return res::kAtomButton;
  if (name.compare(u"Edit", Qt::CaseInsensitive) == 0)
    return res::kAtomEdit;
  if (name.compare(u"Static", Qt::CaseInsensitive) == 0)
    return res::kAtomStatic;
  return 0;
}

QWidget* CreateEdit(uint32_t controlStyle, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setFrame((controlStyle & style::kBorder) != 0);
  if (controlStyle & style::kEditRight) {
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  } else if (controlStyle & style::kEditCenter) {
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  }
  if (controlStyle & style::kEditPassword)
    edit->setEchoMode(QLineEdit::Password);
  if (controlStyle & style::kEditReadOnly) {
    // Read-only text can still be selected and copied; like a read-only
    // Windows edit it is drawn on the window's background colour.
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  return edit;
}

QWidget* CreateButton(uint32_t controlStyle, const QString& text, QWidget* parent) {
  // The templates use push buttons only; every push button of a dialog
  // becomes the default while it has the focus, so Enter presses it.
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(true);
  button->setDefault((controlStyle & style::kButtonTypeMask) == style::kDefPushButton);
  return button;
}

QWidget* CreateStatic(uint32_t controlStyle, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  const uint32_t type = controlStyle & style::kStaticTypeMask;
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (type == style::kStaticCenter)
    horizontal = Qt::AlignHCenter;
  if (type == style::kStaticRight)
    horizontal = Qt::AlignRight;
  label->setAlignment(horizontal | Qt::AlignTop);
  // Left, centred and right static texts wrap at word boundaries.
  label->setWordWrap(type != style::kStaticLeftNoWordWrap);
  return label;
}

}  // namespace

QStringList FallbackFamilies() {
  return {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")};
}

QFont TemplateFont(const res::DialogTemplate& dialog, int dotsPerInch) {
  QFont font;
  QStringList families{ToQString(dialog.typeface)};
  families += FallbackFamilies();
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PointsToPixels(dialog.pointSize, dotsPerInch));
  if (dialog.weight != 0) {
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(dialog.weight, 1, 1000)));
  }
  font.setItalic(dialog.italic);
  return font;
}

DialogBuilder::DialogBuilder(const res::DialogTemplate& dialog, int dotsPerInch)
    : dialog_(dialog), font_(TemplateFont(dialog, dotsPerInch)), units_(BaseUnitsOf(font_)) {}

QSize DialogBuilder::clientSize() const {
  return DialogToPixels(QSize(dialog_.cx, dialog_.cy), units_);
}

std::vector<BuiltControl> DialogBuilder::Build(QDialog& target) const {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if ((dialog_.style & style::kCaption) == style::kCaption)
    flags |= Qt::WindowTitleHint;
  if (dialog_.style & style::kSysMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if (dialog_.style & style::kMinimizeBox)
    flags |= Qt::WindowMinimizeButtonHint;
  if (dialog_.style & style::kMaximizeBox)
    flags |= Qt::WindowMaximizeButtonHint;
  target.setWindowFlags(flags);
  target.setWindowTitle(ToQString(dialog_.caption));
  target.setFont(font_);
  target.setFixedSize(clientSize());
  target.setSizeGripEnabled(false);

  std::vector<BuiltControl> built;
  built.reserve(dialog_.controls.size());
  QWidget* previousTabStop = nullptr;
  const res::DialogControl* previous = nullptr;
  for (const res::DialogControl& control : dialog_.controls) {
    QWidget* widget = CreateControl(control, target);
    // A static text just before an edit in template order is that edit's
    // label, as screen readers on Windows take it: as the label's buddy the
    // edit gets the label's text as its accessible name and a labelled-by
    // relation to it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && previous) {
      if (auto* label = qobject_cast<QLabel*>(built.back().widget)) {
        // A buddy makes "&" a mnemonic prefix, as it is in Windows statics;
        // SS_NOPREFIX keeps it a plain "&", here by doubling it.
        if (previous->style & style::kStaticNoPrefix)
          label->setText(label->text().replace(u'&', QStringLiteral("&&")));
        label->setBuddy(edit);
      }
    }
    previous = &control;
    widget->setGeometry(
        DialogToPixels(QRect(control.x, control.y, control.cx, control.cy), units_));
    widget->setProperty(kControlIdProperty, control.id);
    widget->setProperty(kGroupStartProperty, (control.style & style::kGroup) != 0);
    widget->setObjectName(QStringLiteral("control%1").arg(control.id));
    widget->setEnabled((control.style & style::kDisabled) == 0);
    if ((control.style & style::kVisible) == 0)
      widget->setVisible(false);
    if (widget->focusPolicy() != Qt::NoFocus) {
      const bool tabStop = (control.style & style::kTabStop) != 0;
      widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      if (tabStop) {
        if (previousTabStop)
          QWidget::setTabOrder(previousTabStop, widget);
        previousTabStop = widget;
      }
    }
    built.push_back({control.id, widget});
  }
  return built;
}

QWidget* DialogBuilder::CreateControl(const res::DialogControl& control, QDialog& parent) const {
  const QString text = control.text.id ? QString() : ToQString(control.text.name);
  switch (ClassAtom(control.windowClass)) {
    case res::kAtomEdit:
      return CreateEdit(control.style, text, &parent);
    case res::kAtomButton:
      return CreateButton(control.style, text, &parent);
    case res::kAtomStatic:
      return CreateStatic(control.style, text, &parent);
    default: {
      // A class this program has no widget for keeps its place and its
      // position in the tab order as an empty widget.
      auto* placeholder = new QWidget(&parent);
      placeholder->setFocusPolicy(Qt::NoFocus);
      return placeholder;
    }
  }
}

}  // namespace tovel::desktop
