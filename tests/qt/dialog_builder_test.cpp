// The conversion of dialog units to pixels, the decoding of template styles
// that the calculator's own template does not exercise, and the labels that
// name edits for assistive technology.

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "isolated_home.h"
#include "qt/dialog_builder.h"
#include "qt/dialog_units.h"
#include "res/form.h"

using tovel::desktop::DialogBuilder;
using tovel::desktop::MulDiv;
namespace style = tovel::form::style;

namespace {

// A modal popup with a caption, a system menu and a font, as templates usually are.
constexpr uint32_t kDialogStyle = style::kWsPopup | style::kWsCaption | style::kWsSysMenu |
                                  style::kDsSetFont | style::kDsModalFrame;

tovel::resfile::DialogControl Control(int32_t id, uint16_t atom, uint32_t control_style,
                                      std::u16string text, int16_t x, int16_t y) {
  tovel::resfile::DialogControl control;
  control.id = id;
  control.window_class.id = atom;
  control.style = control_style;
  control.text.name = std::move(text);
  control.x = x;
  control.y = y;
  control.cx = 40;
  control.cy = 12;
  return control;
}

}  // namespace

class DialogBuilderTest : public QObject {
  Q_OBJECT

 private slots:
  void MulDivRounds_data();
  void MulDivRounds();
  void StylesDecoded();
  void WindowBoxesFollowTemplateStyle();
  void EditsLabelledByPrecedingStatic();
};

void DialogBuilderTest::MulDivRounds_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<int>("numerator");
  QTest::addColumn<int>("denominator");
  QTest::addColumn<int>("expected");
  QTest::newRow("exact") << 80 << 6 << 4 << 120;
  QTest::newRow("half_rounds_up") << 291 << 6 << 4 << 437;
  QTest::newRow("below_half_rounds_down") << 145 << 13 << 8 << 236;
  QTest::newRow("negative_half_rounds_away_from_zero") << -291 << 6 << 4 << -437;
  QTest::newRow("negative_denominator") << 291 << 6 << -4 << -437;
  QTest::newRow("product_beyond_32_bits") << 2000000000 << 3 << 4 << 1500000000;
  QTest::newRow("zero_denominator") << 5 << 3 << 0 << -1;
  QTest::newRow("points_to_pixels_at_120_dpi") << 9 << 120 << 72 << 15;
}

void DialogBuilderTest::MulDivRounds() {
  QFETCH(int, number);
  QFETCH(int, numerator);
  QFETCH(int, denominator);
  QTEST(MulDiv(number, numerator, denominator), "expected");
}

void DialogBuilderTest::StylesDecoded() {
  constexpr uint32_t kChild = style::kWsChild | style::kWsVisible;
  tovel::resfile::DialogTemplate form;
  form.style = kDialogStyle;
  form.cx = 200;
  form.cy = 100;
  form.point_size = 9;
  form.typeface = u"IPAPGothic";
  form.controls = {
      Control(10, tovel::resfile::kAtomEdit, kChild | style::kWsBorder | style::kWsTabStop, u"", 5,
              5),
      // No WS_TABSTOP: focus by click only, and Tab passes it by.
      Control(11, tovel::resfile::kAtomEdit, kChild | style::kWsBorder | style::kEsRight, u"x", 5,
              20),
      Control(12, tovel::resfile::kAtomStatic, kChild | style::kWsGroup | style::kSsCenter, u"t", 5,
              35),
      Control(13, tovel::resfile::kAtomButton, kChild | style::kWsTabStop | style::kWsDisabled,
              u"off", 5, 50),
      Control(14, 0, kChild | style::kWsTabStop, u"named", 5, 65),
      Control(15, tovel::resfile::kAtomButton, (kChild & ~style::kWsVisible) | style::kWsTabStop,
              u"hid", 60, 5),
      Control(16, tovel::resfile::kAtomEdit, kChild | style::kWsTabStop, u"", 60, 20),
  };
  form.controls[4].window_class = {std::nullopt, u"BUTTON"};

  QDialog dialog;
  const DialogBuilder builder(form, 96);
  const auto built = builder.Build(dialog);
  QCOMPARE(built.size(), form.controls.size());
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));

  auto* borderless = qobject_cast<QLineEdit*>(built[6].widget);
  QVERIFY(borderless && !borderless->hasFrame());
  auto* right = qobject_cast<QLineEdit*>(built[1].widget);
  QVERIFY(right && right->hasFrame());
  QCOMPARE(right->text(), QStringLiteral("x"));
  QCOMPARE(right->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  QCOMPARE(right->focusPolicy(), Qt::ClickFocus);
  auto* label = qobject_cast<QLabel*>(built[2].widget);
  QVERIFY(label);
  QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QVERIFY(label->property(tovel::desktop::kGroupStartProperty).toBool());
  QVERIFY(!built[0].widget->property(tovel::desktop::kGroupStartProperty).toBool());
  QVERIFY(!built[3].widget->isEnabled());
  auto* named = qobject_cast<QPushButton*>(built[4].widget);
  QVERIFY2(named, "a class named BUTTON is a button");
  QVERIFY(!named->isDefault());
  QVERIFY(!built[5].widget->isVisible());

  // Tab from the first edit skips the click-only edit, the label, the
  // disabled and the hidden button.
  built[0].widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(built[0].widget, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), built[4].widget);
  QTest::keyClick(built[4].widget, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), built[6].widget);
}

void DialogBuilderTest::WindowBoxesFollowTemplateStyle() {
  tovel::resfile::DialogTemplate form;
  form.cx = 100;
  form.cy = 50;
  form.point_size = 9;
  form.caption = u"Boxes";
  form.style = kDialogStyle | style::kWsMinimizeBox;
  QDialog dialog;
  DialogBuilder(form, 96).Build(dialog);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Boxes"));
  QVERIFY(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  form.style = style::kWsPopup;  // without caption or system menu
  QDialog bare;
  DialogBuilder(form, 96).Build(bare);
  QVERIFY(!bare.windowFlags().testFlag(Qt::WindowTitleHint));
  QVERIFY(!bare.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void DialogBuilderTest::EditsLabelledByPrecedingStatic() {
  constexpr uint32_t kChild = style::kWsChild | style::kWsVisible;
  constexpr uint32_t kEdit = kChild | style::kWsBorder | style::kWsTabStop;
  constexpr uint16_t kStatic = tovel::resfile::kAtomStatic;
  constexpr uint16_t kEditAtom = tovel::resfile::kAtomEdit;
  tovel::resfile::DialogTemplate form;
  form.style = 0x80C800C0;
  form.cx = 200;
  form.cy = 120;
  form.point_size = 9;
  form.controls = {
      Control(1, kStatic, kChild, u"元金[円]", 5, 5),
      Control(10, kEditAtom, kEdit, u"", 60, 5),
      Control(11, kEditAtom, kEdit, u"", 60, 20),  // after an edit: no label
      Control(2, kStatic, kChild | style::kSsRight, u"&Rate", 5, 35),
      Control(12, kEditAtom, kEdit, u"", 60, 35),
      Control(3, kStatic, kChild | style::kSsNoPrefix, u"R&D", 5, 50),
      Control(13, kEditAtom, kEdit, u"", 60, 50),
      Control(4, kStatic, kChild, u"Fish && chips", 5, 65),
      Control(14, kEditAtom, kEdit, u"", 60, 65),
      Control(5, kStatic, kChild, u"Go", 5, 80),
      Control(20, tovel::resfile::kAtomButton, kChild | style::kWsTabStop, u"Go", 60, 80),
      Control(15, kEditAtom, kEdit, u"", 60, 95),  // after a button: no label
  };
  QDialog dialog;
  const auto built = DialogBuilder(form, 96).Build(dialog);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  auto widget = [&built](int32_t id) -> QWidget* {
    for (const auto& control : built) {
      if (control.id == id) {
        return control.widget;
      }
    }
    return nullptr;
  };

  // Edit id, the accessible name a screen reader gets, and the label's id
  // (0: no label). A mnemonic's "&" is not part of the name, as on Windows.
  struct Case {
    int32_t edit;
    const char16_t* name;
    int32_t label;
  };
  const Case cases[] = {
      {10, u"元金[円]", 1},     {11, u"", 0}, {12, u"Rate", 2}, {13, u"R&D", 3},
      {14, u"Fish & chips", 4}, {15, u"", 0},
  };
  for (const Case& want : cases) {
    const QByteArray where = "edit " + QByteArray::number(want.edit);
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(widget(want.edit));
    QVERIFY2(edit && edit->role() == QAccessible::EditableText, where);
    QCOMPARE(edit->text(QAccessible::Name), QString::fromUtf16(want.name));
    const auto labels = edit->relations(QAccessible::Label);
    if (want.label == 0) {
      QVERIFY2(labels.isEmpty(), where);
      continue;
    }
    QVERIFY2(labels.size() == 1, where + " has " + QByteArray::number(labels.size()) + " labels");
    QVERIFY2(labels.first().first->object() == widget(want.label), where);
    // The label's own accessible text reads the same as what it names.
    QCOMPARE(labels.first().first->text(QAccessible::Name), QString::fromUtf16(want.name));
  }

  // The mnemonic moves the focus to the edit it labels.
  widget(10)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), widget(12));
}

TOVEL_QTEST_MAIN_EMPTY_HOME(DialogBuilderTest)
#include "dialog_builder_test.moc"
