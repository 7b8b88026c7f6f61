#include "qt/dialog_builder.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <algorithm>

#include "res/form.h"

namespace tovel::desktop {

namespace {

namespace style = form::style;

QString ToQString(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// The control's class as one of the standard atoms; class names are matched
// as the window manager does, ignoring case. 0 for any other class.
uint16_t ClassAtom(const resfile::NameOrId& window_class) {
  if (window_class.id) {
    return *window_class.id;
  }
  const QString name = ToQString(window_class.name);
  if (name.compare(u"Button", Qt::CaseInsensitive) == 0) {
    return resfile::kAtomButton;
  }
  if (name.compare(u"Edit", Qt::CaseInsensitive) == 0) {
    return resfile::kAtomEdit;
  }
  if (name.compare(u"Static", Qt::CaseInsensitive) == 0) {
    return resfile::kAtomStatic;
  }
  return 0;
}

QWidget* CreateEdit(uint32_t control_style, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setFrame((control_style & style::kWsBorder) != 0);
  if (control_style & style::kEsRight) {
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  } else if (control_style & style::kEsCenter) {
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  }
  if (control_style & style::kEsPassword) {
    edit->setEchoMode(QLineEdit::Password);
  }
  if (control_style & style::kEsReadOnly) {
    // Read-only text can still be selected and copied; like a read-only
    // Windows edit it is drawn on the window's background colour.
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  return edit;
}

QWidget* CreateButton(uint32_t control_style, const QString& text, QWidget* parent) {
  // The templates use push buttons only; every push button of a dialog
  // becomes the default while it has the focus, so Enter presses it.
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(true);
  button->setDefault((control_style & style::kBsTypeMask) == style::kBsDefPushButton);
  return button;
}

QWidget* CreateStatic(uint32_t control_style, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  const uint32_t type = control_style & style::kSsTypeMask;
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (type == style::kSsCenter) {
    horizontal = Qt::AlignHCenter;
  }
  if (type == style::kSsRight) {
    horizontal = Qt::AlignRight;
  }
  label->setAlignment(horizontal | Qt::AlignTop);
  // Left, centred and right static texts wrap at word boundaries.
  label->setWordWrap(type != style::kSsLeftNoWordWrap);
  return label;
}

}  // namespace

QStringList FallbackFamilies() {
  return {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")};
}

QFont TemplateFont(const resfile::DialogTemplate& dialog, int dots_per_inch) {
  QFont font;
  QStringList families{ToQString(dialog.typeface)};
  families += FallbackFamilies();
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PointsToPixels(dialog.point_size, dots_per_inch));
  if (dialog.weight != 0) {
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(dialog.weight, 1, 1000)));
  }
  font.setItalic(dialog.italic);
  return font;
}

DialogBuilder::DialogBuilder(const resfile::DialogTemplate& dialog, int dots_per_inch)
    : dialog_(dialog), font_(TemplateFont(dialog, dots_per_inch)), units_(BaseUnitsOf(font_)) {}

QSize DialogBuilder::client_size() const {
  return DialogToPixels(QSize(dialog_.cx, dialog_.cy), units_);
}

std::vector<BuiltControl> DialogBuilder::Build(QDialog& target) const {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if ((dialog_.style & style::kWsCaption) == style::kWsCaption) {
    flags |= Qt::WindowTitleHint;
  }
  if (dialog_.style & style::kWsSysMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if (dialog_.style & style::kWsMinimizeBox) {
    flags |= Qt::WindowMinimizeButtonHint;
  }
  if (dialog_.style & style::kWsMaximizeBox) {
    flags |= Qt::WindowMaximizeButtonHint;
  }
  target.setWindowFlags(flags);
  target.setWindowTitle(ToQString(dialog_.caption));
  target.setFont(font_);
  target.setFixedSize(client_size());
  target.setSizeGripEnabled(false);

  std::vector<BuiltControl> built;
  built.reserve(dialog_.controls.size());
  QWidget* previous_tab_stop = nullptr;
  const resfile::DialogControl* previous = nullptr;
  for (const resfile::DialogControl& control : dialog_.controls) {
    QWidget* widget = CreateControl(control, target);
    // A static text just before an edit in template order is that edit's
    // label, as screen readers on Windows take it: as the label's buddy the
    // edit gets the label's text as its accessible name and a labelled-by
    // relation to it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && previous) {
      if (auto* label = qobject_cast<QLabel*>(built.back().widget)) {
        // A buddy makes "&" a mnemonic prefix, as it is in Windows statics;
        // SS_NOPREFIX keeps it a plain "&", here by doubling it.
        if (previous->style & style::kSsNoPrefix) {
          label->setText(label->text().replace(u'&', QStringLiteral("&&")));
        }
        label->setBuddy(edit);
      }
    }
    previous = &control;
    widget->setGeometry(
        DialogToPixels(QRect(control.x, control.y, control.cx, control.cy), units_));
    widget->setProperty(kControlIdProperty, control.id);
    widget->setProperty(kGroupStartProperty, (control.style & style::kWsGroup) != 0);
    widget->setObjectName(QStringLiteral("control%1").arg(control.id));
    widget->setEnabled((control.style & style::kWsDisabled) == 0);
    if ((control.style & style::kWsVisible) == 0) {
      widget->setVisible(false);
    }
    if (widget->focusPolicy() != Qt::NoFocus) {
      const bool tab_stop = (control.style & style::kWsTabStop) != 0;
      widget->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
      if (tab_stop) {
        if (previous_tab_stop) {
          QWidget::setTabOrder(previous_tab_stop, widget);
        }
        previous_tab_stop = widget;
      }
    }
    built.push_back({control.id, widget});
  }
  return built;
}

QWidget* DialogBuilder::CreateControl(const resfile::DialogControl& control,
                                      QDialog& parent) const {
  const QString text = control.text.id ? QString() : ToQString(control.text.name);
  switch (ClassAtom(control.window_class)) {
    case resfile::kAtomEdit:
      return CreateEdit(control.style, text, &parent);
    case resfile::kAtomButton:
      return CreateButton(control.style, text, &parent);
    case resfile::kAtomStatic:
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
