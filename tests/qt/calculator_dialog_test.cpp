// The calculator window built from the program's own compiled resources,
// driven through its widgets with the keyboard and the mouse as a user would.

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>

#include "isolated_home.h"
#include "qt/calculator_form.h"
#include "qt/dialog_builder.h"
#include "qt/help_opener.h"
#include "qt/loan_calc_dialog.h"
#include "res/resource.h"

using tovel::desktop::CalculatorForm;
using tovel::desktop::HelpOpener;
using tovel::desktop::LoanCalcDialog;

namespace {

constexpr int kIdOk = 1;

// Records what it is asked and, when told to, reports failure afterwards, as
// the desktop opener does once its process has ended.
class FakeHelpOpener final : public HelpOpener {
 public:
  void Open(const QString& path, uint32_t context, std::function<void()> failed) override {
    ++calls;
    lastPath = path;
    lastContext = context;
    if (fail)
      QTimer::singleShot(0, std::move(failed));
  }

  bool fail = false;
  int calls = 0;
  QString lastPath;
  uint32_t lastContext = 0;
};

enum class Press { Click, EnterKey, SpaceKey };

}  // namespace

Q_DECLARE_METATYPE(Press)

class CalculatorDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void controlsFollowTemplate();
  void tabVisitsTemplateOrder();
  void fieldsNamedByTheirLabels();
  void windowShape();
  void shownCentredWithFocusInPrincipal();
  void japaneseFontWhenTemplateFaceMissing();
  void textsHaveGlyphs();

  void calculation_data();
  void calculation();
  void principalReadsDisplayedInstalment();

  void endingKeys_data();
  void endingKeys();
  void enterEndsAgainAfterButtonHadFocus();
  void exitButtonAndCloseBoxEnd();
  void totalFieldIsReadOnlyButCopyable();

  void help_data();
  void help();
  void helpFailureShowsMessage();

 private:
  QLineEdit* edit(int id) const { return qobject_cast<QLineEdit*>(dialog_->control(id)); }
  QPushButton* button(int id) const { return qobject_cast<QPushButton*>(dialog_->control(id)); }
  int focusId() const;
  // Clicks into field id and types text there.
  void type(int id, const QString& text);
  void show();

  CalculatorForm form_;
  FakeHelpOpener opener_;
  std::unique_ptr<LoanCalcDialog> dialog_;
};

void CalculatorDialogTest::initTestCase() {
  std::string error;
  QVERIFY2(tovel::desktop::LoadCalculatorForm(tovel::desktop::EmbeddedResources(), form_, error),
           error.c_str());
}

void CalculatorDialogTest::init() {
  opener_ = FakeHelpOpener();
  dialog_ = std::make_unique<LoanCalcDialog>(
      form_.dialog, 96, form_.icon,
      LoanCalcDialog::HelpTarget{&opener_, QStringLiteral("/opt/tovel/bin/tovel.HLP"),
                                 QStringLiteral("tovel")});
  show();
}

void CalculatorDialogTest::cleanup() {
  dialog_.reset();
}

void CalculatorDialogTest::show() {
  dialog_->open();
  dialog_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
}

int CalculatorDialogTest::focusId() const {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->property(tovel::desktop::kControlIdProperty).toInt() : 0;
}

void CalculatorDialogTest::type(int id, const QString& text) {
  QTest::mouseClick(edit(id), Qt::LeftButton);
  QCOMPARE(focusId(), id);
  QWidget* field = QApplication::focusWidget();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80) {
      QTest::keyClick(field, ch.toLatin1());
    } else {
      // Japanese text arrives through the input method, not as key presses.
      QInputMethodEvent commit;
      commit.setCommitString(QString(ch));
      QApplication::sendEvent(field, &commit);
    }
  }
}

void CalculatorDialogTest::controlsFollowTemplate() {
  // id, label or button text (empty for edits), read-only, default button.
  struct Expected {
    int id;
    const char* text;
    bool readOnly;
    bool isDefault;
  };
  const Expected expected[] = {
      {-1, "元金[円]", false, false},
      {IDC_PRINCIPAL, "", false, false},
      {-1, "年利[%]", false, false},
      {IDC_ANNUAL_RATE, "", false, false},
      {-1, "年間返済回数", false, false},
      {IDC_PAYMENTS_PER_YEAR, "", false, false},
      {-1, "総返済回数", false, false},
      {IDC_PAYMENT_COUNT, "", false, false},
      {-1, "1回あたり返済額", false, false},
      {IDC_PAYMENT_AMOUNT, "", false, false},
      {-1, "総返済額", false, false},
      {IDC_TOTAL_REPAYMENT, "", true, false},
      {IDC_CALC_PAYMENT, "返済額計算", false, false},
      {IDC_CALC_PRINCIPAL, "元金計算", false, false},
      {kIdOk, "終了", false, true},
  };
  // Children in creation order are the controls in template order.
  const QList<QWidget*> children = dialog_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  QList<QWidget*> controls;
  for (QWidget* child : children) {
    if (child->property(tovel::desktop::kControlIdProperty).isValid())
      controls << child;
  }
  QCOMPARE(controls.size(), qsizetype{std::size(expected)});
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& want = expected[i];
    QWidget* widget = controls[static_cast<qsizetype>(i)];
    const QByteArray where = "control #" + QByteArray::number(static_cast<int>(i));
    QVERIFY2(widget->property(tovel::desktop::kControlIdProperty).toInt() == want.id, where);
    QVERIFY2(widget->isVisible(), where);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), QString::fromUtf8(want.text));
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      QVERIFY2(line->text().isEmpty(), where);
      QCOMPARE(line->isReadOnly(), want.readOnly);
    } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(push->text(), QString::fromUtf8(want.text));
      QCOMPARE(push->isDefault(), want.isDefault);
    } else {
      QFAIL(where + " is neither a label, an edit nor a button");
    }
  }
}

void CalculatorDialogTest::tabVisitsTemplateOrder() {
  const int order[] = {
      IDC_ANNUAL_RATE,     IDC_PAYMENTS_PER_YEAR, IDC_PAYMENT_COUNT,  IDC_PAYMENT_AMOUNT,
      IDC_TOTAL_REPAYMENT, IDC_CALC_PAYMENT,      IDC_CALC_PRINCIPAL, kIdOk,
      IDC_PRINCIPAL};
  QCOMPARE(focusId(), IDC_PRINCIPAL);
  for (int id : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusId(), id);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(focusId(), kIdOk);
}

void CalculatorDialogTest::fieldsNamedByTheirLabels() {
  // What a screen reader says on entering each field.
  const std::pair<int, const char*> names[] = {
      {IDC_PRINCIPAL, "元金[円]"},
      {IDC_ANNUAL_RATE, "年利[%]"},
      {IDC_PAYMENTS_PER_YEAR, "年間返済回数"},
      {IDC_PAYMENT_COUNT, "総返済回数"},
      {IDC_PAYMENT_AMOUNT, "1回あたり返済額"},
      {IDC_TOTAL_REPAYMENT, "総返済額"},
  };
  for (const auto& [id, name] : names) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit(id));
    QVERIFY(field);
    QCOMPARE(field->text(QAccessible::Name), QString::fromUtf8(name));
    const auto labels = field->relations(QAccessible::Label);
    QCOMPARE(labels.size(), qsizetype{1});
    auto* label = qobject_cast<QLabel*>(labels.first().first->object());
    QVERIFY(label);
    QCOMPARE(label->text(), QString::fromUtf8(name));
  }
}

void CalculatorDialogTest::windowShape() {
  QCOMPARE(dialog_->windowTitle(), QStringLiteral("Tovel"));
  // Fixed size: the template's 291 x 145 dialog units at the font's base units.
  const tovel::desktop::DialogBaseUnits units = tovel::desktop::BaseUnitsOf(dialog_->font());
  QCOMPARE(dialog_->minimumSize(), dialog_->maximumSize());
  QCOMPARE(dialog_->size(), QSize((291 * units.cx + 2) / 4, (145 * units.cy + 4) / 8));
  // "終了" at 234, 7, 50 x 14 dialog units.
  QCOMPARE(dialog_->control(kIdOk)->geometry(),
           QRect((234 * units.cx + 2) / 4, (7 * units.cy + 4) / 8, (50 * units.cx + 2) / 4,
                 (14 * units.cy + 4) / 8));

  const Qt::WindowFlags flags = dialog_->windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowTitleHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

  // Both images of the icon resource.
  const QList<QSize> sizes = dialog_->windowIcon().availableSizes();
  QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
           "the window icon lacks the 16 or 32 pixel image");
}

void CalculatorDialogTest::shownCentredWithFocusInPrincipal() {
  QCOMPARE(focusId(), IDC_PRINCIPAL);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset = dialog_->frameGeometry().center() - area.center();
  QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
           qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));
}

void CalculatorDialogTest::japaneseFontWhenTemplateFaceMissing() {
  const QString face = QString::fromStdU16String(form_.dialog.typeface);
  if (QFontDatabase::hasFamily(face))
    QSKIP("the template's own font is installed");
  if (!QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    QSKIP("no IPAPGothic (fonts-ipafont-gothic) to fall back on");
  }
  QCOMPARE(QFontInfo(dialog_->font()).family(), QStringLiteral("IPAPGothic"));
  QCOMPARE(dialog_->font().pixelSize(), 12);  // 9 points at 96 dots per inch
}

void CalculatorDialogTest::textsHaveGlyphs() {
  // Without a Japanese font the labels would be drawn as empty boxes.
  for (QWidget* widget : dialog_->findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    if (auto* push = qobject_cast<QPushButton*>(widget))
      text = push->text();
    const QFontMetrics metrics(widget->font());
    for (const QChar ch : text) {
      QVERIFY2(metrics.inFont(ch),
               qPrintable(QStringLiteral("no glyph for %1 in %2 of \"%3\"")
                              .arg(ch, QFontInfo(widget->font()).family(), text)));
    }
  }
}

void CalculatorDialogTest::calculation_data() {
  QTest::addColumn<QString>("principal");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("perYear");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("instalment");
  QTest::addColumn<int>("buttonId");
  QTest::addColumn<Press>("press");
  // The three outputs afterwards: principal, instalment, total.
  QTest::addColumn<QString>("wantPrincipal");
  QTest::addColumn<QString>("wantInstalment");
  QTest::addColumn<QString>("wantTotal");

  QTest::newRow("payment_click") << "100"
                                 << "12"
                                 << "12"
                                 << "2"
                                 << "" << IDC_CALC_PAYMENT << Press::Click << "100"
                                 << "50.75"
                                 << "101.50";
  QTest::newRow("payment_enter_on_button") << "100"
                                           << "12"
                                           << "12"
                                           << "2"
                                           << "" << IDC_CALC_PAYMENT << Press::EnterKey << "100"
                                           << "50.75"
                                           << "101.50";
  QTest::newRow("payment_space_on_button") << "100"
                                           << "12"
                                           << "12"
                                           << "2"
                                           << "" << IDC_CALC_PAYMENT << Press::SpaceKey << "100"
                                           << "50.75"
                                           << "101.50";
  QTest::newRow("principal_click") << ""
                                   << "12"
                                   << "12"
                                   << "2"
                                   << "50" << IDC_CALC_PRINCIPAL << Press::Click << "98.52"
                                   << "50"
                                   << "100.00";
  QTest::newRow("principal_enter_on_button")
      << ""
      << "12"
      << "12"
      << "2"
      << "50" << IDC_CALC_PRINCIPAL << Press::EnterKey << "98.52"
      << "50"
      << "100.00";
  QTest::newRow("all_empty_principal") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "" << IDC_CALC_PRINCIPAL << Press::Click << "0.00"
                                       << ""
                                       << "0.00";
  // No count: 100 divided by an empty sum, and 0 times that infinity.
  QTest::newRow("no_count_gives_infinities") << "100"
                                             << "12"
                                             << "12"
                                             << ""
                                             << "" << IDC_CALC_PAYMENT << Press::Click << "100"
                                             << "1.#J"
                                             << "-1.#J";
  // A grouping comma ends the number: "1,000" is 1, and one repayment is 1 * 1.01.
  QTest::newRow("grouping_comma_ends_number") << "1,000"
                                              << "12"
                                              << "12"
                                              << "1"
                                              << "" << IDC_CALC_PAYMENT << Press::Click << "1,000"
                                              << "1.01"
                                              << "1.01";
  // The principal the user typed is left exactly as it is, spaces and all.
  QTest::newRow("typed_principal_kept") << "  100 "
                                        << "12"
                                        << "12"
                                        << "2"
                                        << "" << IDC_CALC_PAYMENT << Press::Click << "  100 "
                                        << "50.75"
                                        << "101.50";
  // Non-ASCII text crosses as bytes of 0x80 and above: full-width digits are
  // no digits, and a yen sign after the digits ends the number.
  QTest::newRow("full_width_digits_read_as_zero")
      << "１００"
      << "12"
      << "12"
      << "2"
      << "" << IDC_CALC_PAYMENT << Press::Click << "１００"
      << "0.00"
      << "0.00";
  QTest::newRow("yen_sign_ends_number") << "100円"
                                        << "12"
                                        << "12"
                                        << "2"
                                        << "" << IDC_CALC_PAYMENT << Press::Click << "100円"
                                        << "50.75"
                                        << "101.50";
}

void CalculatorDialogTest::calculation() {
  QFETCH(QString, principal);
  QFETCH(QString, rate);
  QFETCH(QString, perYear);
  QFETCH(QString, count);
  QFETCH(QString, instalment);
  QFETCH(int, buttonId);
  QFETCH(Press, press);

  const std::pair<int, QString> inputs[] = {{IDC_PRINCIPAL, principal},
                                            {IDC_ANNUAL_RATE, rate},
                                            {IDC_PAYMENTS_PER_YEAR, perYear},
                                            {IDC_PAYMENT_COUNT, count},
                                            {IDC_PAYMENT_AMOUNT, instalment}};
  for (const auto& [id, text] : inputs) {
    if (!text.isEmpty())
      type(id, text);
  }

  QPushButton* target = button(buttonId);
  switch (press) {
    case Press::Click:
      QTest::mouseClick(target, Qt::LeftButton);
      break;
    case Press::EnterKey:
    case Press::SpaceKey:
      // Tab from the last field to the button, so it has the focus as it
      // would for a user.
      while (QApplication::focusWidget() != target) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      QTest::keyClick(target, press == Press::EnterKey ? Qt::Key_Return : Qt::Key_Space);
      break;
  }

  QVERIFY2(dialog_->isVisible() && dialog_->result() == 0, "the dialog ended");
  QTEST(edit(IDC_PRINCIPAL)->text(), "wantPrincipal");
  QTEST(edit(IDC_PAYMENT_AMOUNT)->text(), "wantInstalment");
  QTEST(edit(IDC_TOTAL_REPAYMENT)->text(), "wantTotal");
}

void CalculatorDialogTest::principalReadsDisplayedInstalment() {
  type(IDC_PRINCIPAL, QStringLiteral("100"));
  type(IDC_ANNUAL_RATE, QStringLiteral("6"));
  type(IDC_PAYMENTS_PER_YEAR, QStringLiteral("12"));
  type(IDC_PAYMENT_COUNT, QStringLiteral("12"));
  QTest::mouseClick(button(IDC_CALC_PAYMENT), Qt::LeftButton);
  QCOMPARE(edit(IDC_PAYMENT_AMOUNT)->text(), QStringLiteral("8.61"));
  QCOMPARE(edit(IDC_TOTAL_REPAYMENT)->text(), QStringLiteral("103.28"));
  // The rounded 8.61 on display is what the principal is computed from.
  QTest::mouseClick(button(IDC_CALC_PRINCIPAL), Qt::LeftButton);
  QCOMPARE(edit(IDC_PRINCIPAL)->text(), QStringLiteral("100.04"));
  QCOMPARE(edit(IDC_TOTAL_REPAYMENT)->text(), QStringLiteral("103.32"));
}

void CalculatorDialogTest::endingKeys_data() {
  QTest::addColumn<int>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("result");
  QTest::newRow("enter_in_principal")
      << IDC_PRINCIPAL << int(Qt::Key_Return) << int(QDialog::Accepted);
  QTest::newRow("keypad_enter_in_count")
      << IDC_PAYMENT_COUNT << int(Qt::Key_Enter) << int(QDialog::Accepted);
  QTest::newRow("enter_in_read_only_total")
      << IDC_TOTAL_REPAYMENT << int(Qt::Key_Return) << int(QDialog::Accepted);
  QTest::newRow("escape_in_rate") << IDC_ANNUAL_RATE << int(Qt::Key_Escape)
                                  << int(QDialog::Rejected);
  QTest::newRow("escape_on_button")
      << IDC_CALC_PAYMENT << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void CalculatorDialogTest::endingKeys() {
  QFETCH(int, focus);
  QFETCH(int, key);
  QFETCH(int, result);
  type(IDC_PRINCIPAL, QStringLiteral("100"));
  type(IDC_ANNUAL_RATE, QStringLiteral("12"));
  type(IDC_PAYMENTS_PER_YEAR, QStringLiteral("12"));
  type(IDC_PAYMENT_COUNT, QStringLiteral("2"));
  while (focusId() != focus)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.first().first().toInt(), result);
  QVERIFY(!dialog_->isVisible());
  // Nothing was computed on the way out.
  QCOMPARE(edit(IDC_PAYMENT_AMOUNT)->text(), QString());
  QCOMPARE(edit(IDC_TOTAL_REPAYMENT)->text(), QString());
}

void CalculatorDialogTest::enterEndsAgainAfterButtonHadFocus() {
  // A focused calculation button takes Enter for itself; once the focus is
  // back in a field, Enter belongs to "終了" again.
  type(IDC_PRINCIPAL, QStringLiteral("100"));
  type(IDC_ANNUAL_RATE, QStringLiteral("12"));
  type(IDC_PAYMENTS_PER_YEAR, QStringLiteral("12"));
  type(IDC_PAYMENT_COUNT, QStringLiteral("2"));
  QTest::mouseClick(button(IDC_CALC_PRINCIPAL), Qt::LeftButton);
  QCOMPARE(edit(IDC_PRINCIPAL)->text(), QStringLiteral("0.00"));
  type(IDC_PRINCIPAL, QStringLiteral("100"));
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
  QCOMPARE(edit(IDC_PAYMENT_AMOUNT)->text(), QString());
}

void CalculatorDialogTest::exitButtonAndCloseBoxEnd() {
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  QTest::mouseClick(button(kIdOk), Qt::LeftButton);
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.takeFirst().first().toInt(), int(QDialog::Accepted));

  show();
  dialog_->close();  // what the window's close button asks for
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.takeFirst().first().toInt(), int(QDialog::Rejected));
}

void CalculatorDialogTest::totalFieldIsReadOnlyButCopyable() {
  type(IDC_PRINCIPAL, QStringLiteral("100"));
  type(IDC_ANNUAL_RATE, QStringLiteral("12"));
  type(IDC_PAYMENTS_PER_YEAR, QStringLiteral("12"));
  type(IDC_PAYMENT_COUNT, QStringLiteral("2"));
  QTest::mouseClick(button(IDC_CALC_PAYMENT), Qt::LeftButton);

  QLineEdit* total = edit(IDC_TOTAL_REPAYMENT);
  QTest::mouseClick(total, Qt::LeftButton);
  QCOMPARE(focusId(), IDC_TOTAL_REPAYMENT);
  QTest::keyClicks(total, QStringLiteral("9"));
  QCOMPARE(total->text(), QStringLiteral("101.50"));
  QTest::keyClick(total, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(total, Qt::Key_Backspace);
  QCOMPARE(total->text(), QStringLiteral("101.50"));

  QGuiApplication::clipboard()->clear();
  QTest::keyClick(total, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(total, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("101.50"));
}

void CalculatorDialogTest::help_data() {
  QTest::addColumn<int>("focus");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("asked");
  QTest::newRow("f1_in_field") << IDC_PAYMENT_COUNT << int(Qt::NoModifier) << true;
  QTest::newRow("f1_on_button") << IDC_CALC_PRINCIPAL << int(Qt::NoModifier) << true;
  QTest::newRow("f1_in_read_only_total") << IDC_TOTAL_REPAYMENT << int(Qt::NoModifier) << true;
  QTest::newRow("shift_f1_ignored") << IDC_PRINCIPAL << int(Qt::ShiftModifier) << false;
  QTest::newRow("ctrl_f1_ignored") << IDC_PRINCIPAL << int(Qt::ControlModifier) << false;
  QTest::newRow("alt_f1_ignored") << IDC_PRINCIPAL << int(Qt::AltModifier) << false;
}

void CalculatorDialogTest::help() {
  QFETCH(int, focus);
  QFETCH(int, modifiers);
  QFETCH(bool, asked);
  while (focusId() != focus)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1,
                  static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(opener_.calls, asked ? 1 : 0);
  if (asked) {
    QCOMPARE(opener_.lastPath, QStringLiteral("/opt/tovel/bin/tovel.HLP"));
    QCOMPARE(opener_.lastContext, uint32_t{0x20066});
  }
  // Help that starts shows no message, and F1 never ends the dialog.
  QTest::qWait(20);
  QVERIFY(dialog_->findChildren<QMessageBox*>().isEmpty());
  QVERIFY(dialog_->isVisible());
}

void CalculatorDialogTest::helpFailureShowsMessage() {
  opener_.fail = true;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  QTRY_COMPARE(dialog_->findChildren<QMessageBox*>().size(), 1);
  QMessageBox* box = dialog_->findChild<QMessageBox*>();
  QTRY_VERIFY(box->isVisible());
  QCOMPARE(box->text(), QStringLiteral("ﾍﾙﾌﾟの起動に失敗しました。"));
  QCOMPARE(box->windowTitle(), QStringLiteral("tovel"));
  QCOMPARE(box->icon(), QMessageBox::Warning);
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(box->isModal() || box->windowModality() != Qt::NonModal);

  QTest::keyClick(box, Qt::Key_Return);
  QTRY_VERIFY(dialog_->findChildren<QMessageBox*>().isEmpty());
  QVERIFY(dialog_->isVisible());
}

TOVEL_QTEST_MAIN_EMPTY_HOME(CalculatorDialogTest)
#include "calculator_dialog_test.moc"
