// The calculator window built from the program's own compiled resources,
// driven through its widgets with the keyboard and the mouse as a user would:
// the shared command cases, and the desktop program's own wiring (which key
// presses a button, ends the dialog or asks for help).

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
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>

#include "calculator_cases.h"
#include "isolated_home.h"
#include "qt/calculator_form.h"
#include "qt/dialog_builder.h"
#include "qt/help_opener.h"
#include "qt/loan_calc_dialog.h"
#include "qt/spoken_notice.h"
#include "res/embedded_resources.h"
#include "res/form.h"

using tovel::desktop::CalculatorForm;
using tovel::desktop::HelpOpener;
using tovel::desktop::LoanCalcDialog;
using tovel::form::kIdOk;
namespace cases = tovel::cases;
namespace style = tovel::form::style;

namespace {

// Records what it is asked and, for every path or for the paths it is told
// to fail, reports failure afterwards, as the desktop opener does once its
// process has ended.
class FakeHelpOpener final : public HelpOpener {
 public:
  void Open(const QString& path, uint32_t context, std::function<void()> failed) override {
    opened_ << path;
    last_context_ = context;
    if (fail_ || failing_.contains(path)) {
      QTimer::singleShot(0, std::move(failed));
    }
  }

  void set_fail(bool fail) { fail_ = fail; }
  void set_failing(const QStringList& paths) { failing_ = paths; }
  int calls() const { return static_cast<int>(opened_.size()); }
  const QStringList& opened() const { return opened_; }
  uint32_t last_context() const { return last_context_; }

 private:
  bool fail_ = false;
  QStringList failing_;
  QStringList opened_;
  uint32_t last_context_ = 0;
};

enum class Press { kClick, kEnterKey, kSpaceKey };

// What assistive technology is told a notice says each time it appears: its
// accessible name then. (The accessibility events themselves need a
// platform with an accessibility bridge, which the offscreen one has not;
// Qt sends the one that a screen reader speaks on every show.)
class SpokenNotices final : public QObject {
 public:
  explicit SpokenNotices(QWidget* notice) { notice->installEventFilter(this); }
  const QStringList& names() const { return names_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      QAccessibleInterface* object = QAccessible::queryAccessibleInterface(watched);
      names_ << (object && object->role() == QAccessible::Notification
                     ? object->text(QAccessible::Name)
                     : QStringLiteral("(not a notification)"));
    }
    return false;
  }

 private:
  QStringList names_;
};

int IndexOf(const cases::CommandCase& c) {
  return static_cast<int>(&c - cases::kCommandCases);
}

}  // namespace

Q_DECLARE_METATYPE(Press)

class CalculatorDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void ControlsFollowTemplate();
  void TabVisitsTemplateOrder();
  void FieldsNamedByTheirLabels();
  void EmptyFieldEnteredWithoutSelection_data();
  void EmptyFieldEnteredWithoutSelection();
  void WindowShape();
  void ShownCentredWithFocusInPrincipal();
  void JapaneseFontWhenTemplateFaceMissing();
  void TextsHaveGlyphs();

  void Calculation_data();
  void Calculation();

  void ResultsSpoken_data();
  void ResultsSpoken();

  void LongResultShowsItsBeginning_data();
  void LongResultShowsItsBeginning();

  void EndingKeys_data();
  void EndingKeys();
  void EnterEndsAgainAfterButtonHadFocus();
  void ExitButtonAndCloseBoxEnd();
  void TotalFieldIsReadOnlyButCopyable();

  void Help_data();
  void Help();
  void HelpFailureShowsMessage();
  void HelpFallsBack_data();
  void HelpFallsBack();

 private:
  QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(dialog_->control(id)); }
  QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dialog_->control(id)); }
  int FocusId() const;
  // Clicks into field id and types text there.
  void Type(int id, const QString& text);
  // Types each non-empty text into its field; the read-only total is set.
  void Fill(const cases::Fields& fields);
  void Show();
  // The help files of the row's names ("help_file", "installed_help").
  QStringList HelpPaths(const QStringList& names) const;

  CalculatorForm form_;
  FakeHelpOpener opener_;
  QTemporaryDir help_dir_;
  QString help_file_;       // tovel.HLP beside the program
  QString installed_help_;  // the help installed with it
  std::unique_ptr<LoanCalcDialog> dialog_;
};

void CalculatorDialogTest::initTestCase() {
  std::string error;
  QVERIFY2(tovel::desktop::LoadCalculatorForm(tovel::form::EmbeddedResources(), form_, error),
           error.c_str());
}

void CalculatorDialogTest::init() {
  // Both help files exist unless a test removes one.
  QVERIFY(help_dir_.isValid());
  help_file_ = help_dir_.filePath(QStringLiteral("tovel.HLP"));
  installed_help_ = help_dir_.filePath(QStringLiteral("index.html"));
  for (const QString& path : {help_file_, installed_help_}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  opener_ = FakeHelpOpener();
  dialog_ = std::make_unique<LoanCalcDialog>(
      form_.dialog, 96, form_.icon,
      LoanCalcDialog::HelpTarget{&opener_, help_file_, installed_help_});
  Show();
}

void CalculatorDialogTest::cleanup() {
  dialog_.reset();
}

void CalculatorDialogTest::Show() {
  dialog_->open();
  dialog_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
}

int CalculatorDialogTest::FocusId() const {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->property(tovel::desktop::kControlIdProperty).toInt() : 0;
}

void CalculatorDialogTest::Type(int id, const QString& text) {
  QTest::mouseClick(Edit(id), Qt::LeftButton);
  QCOMPARE(FocusId(), id);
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

void CalculatorDialogTest::Fill(const cases::Fields& fields) {
  for (const cases::FieldId& field : cases::kFieldIds) {
    const QString text = QString::fromUtf8(fields.*field.text);
    if (text.isEmpty()) {
      continue;
    }
    if (Edit(field.id)->isReadOnly()) {
      Edit(field.id)->setText(text);  // no user can type there
    } else {
      Type(field.id, text);
    }
  }
}

void CalculatorDialogTest::ControlsFollowTemplate() {
  // Children in creation order are the controls in template order.
  const QList<QWidget*> children = dialog_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  QList<QWidget*> controls;
  for (QWidget* child : children) {
    if (child->property(tovel::desktop::kControlIdProperty).isValid()) {
      controls << child;
    }
  }
  QCOMPARE(controls.size(), qsizetype{std::size(cases::kControls)});
  for (std::size_t i = 0; i < std::size(cases::kControls); ++i) {
    const cases::Control& want = cases::kControls[i];
    QWidget* widget = controls[static_cast<qsizetype>(i)];
    const QByteArray where = "control #" + QByteArray::number(static_cast<int>(i));
    QVERIFY2(widget->property(tovel::desktop::kControlIdProperty).toInt() == want.id, where);
    QVERIFY2(widget->isVisible(), where);
    switch (want.kind) {
      case cases::Kind::kLabel: {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY2(label, where + " is not a label");
        QCOMPARE(label->text(), QString::fromUtf8(want.text));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        break;
      }
      case cases::Kind::kEdit: {
        auto* line = qobject_cast<QLineEdit*>(widget);
        QVERIFY2(line, where + " is not an edit");
        QVERIFY2(line->text().isEmpty(), where);
        QCOMPARE(line->isReadOnly(), (want.style & style::kEsReadOnly) != 0);
        break;
      }
      case cases::Kind::kButton: {
        auto* push = qobject_cast<QPushButton*>(widget);
        QVERIFY2(push, where + " is not a button");
        QCOMPARE(push->text(), QString::fromUtf8(want.text));
        QCOMPARE(push->isDefault(), (want.style & style::kBsTypeMask) == style::kBsDefPushButton);
        break;
      }
    }
  }
}

void CalculatorDialogTest::TabVisitsTemplateOrder() {
  QCOMPARE(FocusId(), cases::kTabOrder[0]);
  for (std::size_t i = 1; i <= std::size(cases::kTabOrder); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusId(), cases::kTabOrder[i % std::size(cases::kTabOrder)]);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(FocusId(), cases::kTabOrder[std::size(cases::kTabOrder) - 1]);
}

void CalculatorDialogTest::FieldsNamedByTheirLabels() {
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
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Edit(id));
    QVERIFY(field);
    QCOMPARE(field->text(QAccessible::Name), QString::fromUtf8(name));
    const auto labels = field->relations(QAccessible::Label);
    QCOMPARE(labels.size(), qsizetype{1});
    auto* label = qobject_cast<QLabel*>(labels.first().first->object());
    QVERIFY(label);
    QCOMPARE(label->text(), QString::fromUtf8(name));
  }
}

void CalculatorDialogTest::EmptyFieldEnteredWithoutSelection_data() {
  QTest::addColumn<QString>("text");  // in the annual rate field
  QTest::addColumn<int>("key");
  QTest::newRow("empty_tab") << QString() << int(Qt::Key_Tab);
  QTest::newRow("empty_backtab") << QString() << int(Qt::Key_Backtab);
  QTest::newRow("with_text_tab") << QStringLiteral("1.5") << int(Qt::Key_Tab);
  QTest::newRow("with_text_backtab") << QStringLiteral("1.5") << int(Qt::Key_Backtab);
}

void CalculatorDialogTest::EmptyFieldEnteredWithoutSelection() {
  // A field entered with Tab selects its text, and Qt reports a selection to
  // assistive technology before the focus. Orca follows such a report into
  // the field silently and then takes the focus as old news, so an empty
  // field was never announced: an empty field reports no selection (it has
  // none to show), while a field with text, announced with its text either
  // way, is still entered as a Win32 edit is, its whole text selected.
  QFETCH(QString, text);
  QFETCH(int, key);
  QLineEdit* rate = Edit(IDC_ANNUAL_RATE);
  rate->setText(text);
  const int from = key == Qt::Key_Tab ? IDC_PRINCIPAL : IDC_PAYMENTS_PER_YEAR;
  QTest::mouseClick(Edit(from), Qt::LeftButton);
  QCOMPARE(FocusId(), from);

  QSignalSpy selection(rate, &QLineEdit::selectionChanged);
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                  key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
  QCOMPARE(FocusId(), IDC_ANNUAL_RATE);
  QCOMPARE(selection.size(), text.isEmpty() ? 0 : 1);
  QCOMPARE(rate->selectedText(), text);
  QCOMPARE(rate->cursorPosition(), int(text.size()));
  // The field took the focus fully: typing goes there.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
  QCOMPARE(rate->text(), QStringLiteral("2"));
}

void CalculatorDialogTest::WindowShape() {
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

void CalculatorDialogTest::ShownCentredWithFocusInPrincipal() {
  QCOMPARE(FocusId(), IDC_PRINCIPAL);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset = dialog_->frameGeometry().center() - area.center();
  QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
           qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));
}

void CalculatorDialogTest::JapaneseFontWhenTemplateFaceMissing() {
  const QString face = QString::fromStdU16String(form_.dialog.typeface);
  if (QFontDatabase::hasFamily(face)) {
    QSKIP("the template's own font is installed");
  }
  if (!QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    QSKIP("no IPAPGothic (fonts-ipafont-gothic) to fall back on");
  }
  QCOMPARE(QFontInfo(dialog_->font()).family(), QStringLiteral("IPAPGothic"));
  QCOMPARE(dialog_->font().pixelSize(), 12);  // 9 points at 96 dots per inch
}

void CalculatorDialogTest::TextsHaveGlyphs() {
  // Without a Japanese font the labels would be drawn as empty boxes.
  for (QWidget* widget : dialog_->findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
    }
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
      text = push->text();
    }
    const QFontMetrics metrics(widget->font());
    for (const QChar ch : text) {
      QVERIFY2(metrics.inFont(ch),
               qPrintable(QStringLiteral("no glyph for %1 in %2 of \"%3\"")
                              .arg(ch, QFontInfo(widget->font()).family(), text)));
    }
  }
}

void CalculatorDialogTest::Calculation_data() {
  QTest::addColumn<int>("index");  // in cases::kCommandCases
  QTest::addColumn<Press>("press");
  for (const cases::CommandCase& c : cases::kCommandCases) {
    QTest::newRow(c.name) << IndexOf(c) << Press::kClick;
  }
  // A focused button takes Enter and Space for itself.
  const int payment = IndexOf(cases::Case("payment_two_monthly_repayments"));
  const int principal = IndexOf(cases::Case("principal_from_instalment"));
  QTest::newRow("payment_enter_on_button") << payment << Press::kEnterKey;
  QTest::newRow("payment_space_on_button") << payment << Press::kSpaceKey;
  QTest::newRow("principal_enter_on_button") << principal << Press::kEnterKey;
}

void CalculatorDialogTest::Calculation() {
  QFETCH(int, index);
  QFETCH(Press, press);
  const cases::CommandCase& c = cases::kCommandCases[index];
  Fill(c.before);

  for (const cases::Step& step : {c.first, c.then}) {
    if (step.command == cases::Command::kNone) {
      continue;
    }
    QPushButton* target =
        Button(step.command == cases::Command::kPayment ? IDC_CALC_PAYMENT : IDC_CALC_PRINCIPAL);
    switch (press) {
      case Press::kClick:
        QTest::mouseClick(target, Qt::LeftButton);
        break;
      case Press::kEnterKey:
      case Press::kSpaceKey:
        // Tab from the last field to the button, so it has the focus as it
        // would for a user.
        while (QApplication::focusWidget() != target) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(target, press == Press::kEnterKey ? Qt::Key_Return : Qt::Key_Space);
        break;
    }
    QVERIFY2(dialog_->isVisible() && dialog_->result() == 0, "the dialog ended");
    for (const cases::FieldId& field : cases::kFieldIds) {
      QCOMPARE(Edit(field.id)->text(), QString::fromUtf8(step.want.*field.text));
    }
  }
}

void CalculatorDialogTest::ResultsSpoken_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<Press>("press");
  QTest::addColumn<QList<int>>("written");  // the fields spoken, in this order
  const QList<int> payment{IDC_PAYMENT_AMOUNT, IDC_TOTAL_REPAYMENT};
  const QList<int> principal{IDC_PRINCIPAL, IDC_TOTAL_REPAYMENT};
  QTest::newRow("payment_space") << int(IDC_CALC_PAYMENT) << Press::kSpaceKey << payment;
  QTest::newRow("payment_click") << int(IDC_CALC_PAYMENT) << Press::kClick << payment;
  QTest::newRow("principal_enter") << int(IDC_CALC_PRINCIPAL) << Press::kEnterKey << principal;
}

void CalculatorDialogTest::ResultsSpoken() {
  // The focus stays on the button, where a screen reader hears nothing of
  // the fields' new texts; a notification that appears it speaks. Each
  // press has it say both results by the names the fields are known by.
  QFETCH(int, button);
  QFETCH(Press, press);
  QFETCH(QList<int>, written);
  const QHash<int, QString> names{{IDC_PRINCIPAL, QStringLiteral("元金[円]")},
                                  {IDC_PAYMENT_AMOUNT, QStringLiteral("1回あたり返済額")},
                                  {IDC_TOTAL_REPAYMENT, QStringLiteral("総返済額")}};
  Type(IDC_PRINCIPAL, QStringLiteral("1000000"));
  Type(IDC_ANNUAL_RATE, QStringLiteral("1.5"));
  Type(IDC_PAYMENTS_PER_YEAR, QStringLiteral("12"));
  Type(IDC_PAYMENT_COUNT, QStringLiteral("360"));
  Type(IDC_PAYMENT_AMOUNT, QStringLiteral("3451.20"));
  auto* notice = dialog_->findChild<tovel::desktop::SpokenNotice*>();
  QVERIFY(notice);
  QVERIFY(!notice->isVisible());  // nothing to say before a calculation

  SpokenNotices spoken(notice);
  QPushButton* target = Button(button);
  QStringList want;
  for (int round = 0; round < 2; ++round) {  // the same results are said again
    if (press == Press::kClick) {
      QTest::mouseClick(target, Qt::LeftButton);
    } else {
      target->setFocus(Qt::TabFocusReason);
      QTest::keyClick(target, press == Press::kEnterKey ? Qt::Key_Return : Qt::Key_Space);
    }
    QStringList results;
    for (int id : written) {
      results << names.value(id) + u' ' + Edit(id)->text();
    }
    want << results.join(QStringLiteral("、"));
    QCOMPARE(spoken.names(), want);
  }
  QCOMPARE(QApplication::focusWidget(), target);

  // The notice is drawn nowhere: the window looks the same without it.
  const QImage with_notice = dialog_->grab().toImage();
  notice->hide();
  QCOMPARE(dialog_->grab().toImage(), with_notice);
}

void CalculatorDialogTest::LongResultShowsItsBeginning_data() {
  QTest::addColumn<int>("input");    // the amount field typed into
  QTest::addColumn<int>("button");   // the command pressed
  QTest::addColumn<int>("written");  // the amount field it writes
  QTest::newRow("instalment") << int(IDC_PRINCIPAL) << int(IDC_CALC_PAYMENT)
                              << int(IDC_PAYMENT_AMOUNT);
  QTest::newRow("principal") << int(IDC_PAYMENT_AMOUNT) << int(IDC_CALC_PRINCIPAL)
                             << int(IDC_PRINCIPAL);
}

void CalculatorDialogTest::LongResultShowsItsBeginning() {
  // Results wider than their fields (the instalment of 1e20 yen over 30
  // years is 345120210457625600.00) show their first digits, as a Win32 edit
  // does once its text is set, so that the size of the number can be seen.
  QFETCH(int, input);
  QFETCH(int, button);
  QFETCH(int, written);
  Type(input, QStringLiteral("1e20"));
  Type(IDC_ANNUAL_RATE, QStringLiteral("1.5"));
  Type(IDC_PAYMENTS_PER_YEAR, QStringLiteral("12"));
  Type(IDC_PAYMENT_COUNT, QStringLiteral("360"));
  QTest::mouseClick(Button(button), Qt::LeftButton);
  for (const int id : {written, int(IDC_TOTAL_REPAYMENT)}) {
    QLineEdit* field = Edit(id);
    const QByteArray where =
        "field " + QByteArray::number(id) + " \"" + field->text().toUtf8() + '"';
    QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) > field->contentsRect().width(),
             where + " fits its field");
    QVERIFY2(field->cursorPosition() == 0, where);
    // The caret at 0 is drawn at the field's left edge only when the text is
    // scrolled to its beginning.
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = caret.center().x();
    QVERIFY2(x >= 0 && x < field->width() / 4,
             where + " caret drawn at x = " + QByteArray::number(x));
    QVERIFY2(field->selectedText().isEmpty(), where);
  }
}

void CalculatorDialogTest::EndingKeys_data() {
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

void CalculatorDialogTest::EndingKeys() {
  QFETCH(int, focus);
  QFETCH(int, key);
  QFETCH(int, result);
  Fill(cases::Case("payment_two_monthly_repayments").before);
  while (FocusId() != focus) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }

  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.first().first().toInt(), result);
  QVERIFY(!dialog_->isVisible());
  // Nothing was computed on the way out.
  QCOMPARE(Edit(IDC_PAYMENT_AMOUNT)->text(), QString());
  QCOMPARE(Edit(IDC_TOTAL_REPAYMENT)->text(), QString());
}

void CalculatorDialogTest::EnterEndsAgainAfterButtonHadFocus() {
  // A focused calculation button takes Enter for itself; once the focus is
  // back in a field, Enter belongs to "終了" again.
  Fill(cases::Case("payment_two_monthly_repayments").before);
  QTest::mouseClick(Button(IDC_CALC_PRINCIPAL), Qt::LeftButton);
  QCOMPARE(Edit(IDC_PRINCIPAL)->text(), QStringLiteral("0.00"));
  Type(IDC_PRINCIPAL, QStringLiteral("100"));
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
  QCOMPARE(Edit(IDC_PAYMENT_AMOUNT)->text(), QString());
}

void CalculatorDialogTest::ExitButtonAndCloseBoxEnd() {
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  QTest::mouseClick(Button(kIdOk), Qt::LeftButton);
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.takeFirst().first().toInt(), int(QDialog::Accepted));

  Show();
  dialog_->close();  // what the window's close button asks for
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.takeFirst().first().toInt(), int(QDialog::Rejected));
}

void CalculatorDialogTest::TotalFieldIsReadOnlyButCopyable() {
  const cases::CommandCase& c = cases::Case("payment_two_monthly_repayments");
  Fill(c.before);
  QTest::mouseClick(Button(IDC_CALC_PAYMENT), Qt::LeftButton);
  const QString shown = QString::fromUtf8(c.first.want.total);

  QLineEdit* total = Edit(IDC_TOTAL_REPAYMENT);
  QTest::mouseClick(total, Qt::LeftButton);
  QCOMPARE(FocusId(), IDC_TOTAL_REPAYMENT);
  QTest::keyClicks(total, QStringLiteral("9"));
  QCOMPARE(total->text(), shown);
  QTest::keyClick(total, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(total, Qt::Key_Backspace);
  QCOMPARE(total->text(), shown);

  QGuiApplication::clipboard()->clear();
  QTest::keyClick(total, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(total, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), shown);
}

void CalculatorDialogTest::Help_data() {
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

void CalculatorDialogTest::Help() {
  QFETCH(int, focus);
  QFETCH(int, modifiers);
  QFETCH(bool, asked);
  while (FocusId() != focus) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1,
                  static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(opener_.calls(), asked ? 1 : 0);
  if (asked) {
    QCOMPARE(opener_.opened(), QStringList{help_file_});
    QCOMPARE(opener_.last_context(), uint32_t{0x20066});
  }
  // Help that starts shows no message, and F1 never ends the dialog.
  QTest::qWait(20);
  QVERIFY(dialog_->findChildren<QMessageBox*>().isEmpty());
  QVERIFY(dialog_->isVisible());
}

void CalculatorDialogTest::HelpFailureShowsMessage() {
  opener_.set_fail(true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  QTRY_COMPARE(opener_.opened(), (QStringList{help_file_, installed_help_}));
  QTRY_COMPARE(dialog_->findChildren<QMessageBox*>().size(), 1);
  QMessageBox* box = dialog_->findChild<QMessageBox*>();
  QTRY_VERIFY(box->isVisible());
  QCOMPARE(box->text(), QStringLiteral("ﾍﾙﾌﾟの起動に失敗しました。"));
  // The program's name as the window and Windows show it, whatever the
  // executable is called.
  QCOMPARE(box->windowTitle(), QStringLiteral("Tovel"));
  QCOMPARE(box->icon(), QMessageBox::Warning);
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(box->isModal() || box->windowModality() != Qt::NonModal);

  QTest::keyClick(box, Qt::Key_Return);
  QTRY_VERIFY(dialog_->findChildren<QMessageBox*>().isEmpty());
  QVERIFY(dialog_->isVisible());
}

QStringList CalculatorDialogTest::HelpPaths(const QStringList& names) const {
  QStringList paths;
  for (const QString& name : names) {
    paths << (name == QStringLiteral("help_file") ? help_file_ : installed_help_);
  }
  return paths;
}

void CalculatorDialogTest::HelpFallsBack_data() {
  QTest::addColumn<QStringList>("present");  // the files that exist at the press
  QTest::addColumn<QStringList>("failing");  // those the opener fails to open
  QTest::addColumn<QStringList>("opened");   // what the opener is asked for, in order
  QTest::addColumn<bool>("message");
  const QString hlp = QStringLiteral("help_file");
  const QString installed = QStringLiteral("installed_help");
  QTest::newRow("help_file_beside_program")
      << QStringList{hlp, installed} << QStringList{} << QStringList{hlp} << false;
  QTest::newRow("installed_help_without_help_file")
      << QStringList{installed} << QStringList{} << QStringList{installed} << false;
  QTest::newRow("installed_help_when_help_file_fails")
      << QStringList{hlp, installed} << QStringList{hlp} << QStringList{hlp, installed} << false;
  QTest::newRow("message_when_neither_opens")
      << QStringList{hlp, installed} << QStringList{hlp, installed} << QStringList{hlp, installed}
      << true;
  QTest::newRow("message_when_help_file_fails_and_no_installed_help")
      << QStringList{hlp} << QStringList{hlp} << QStringList{hlp} << true;
  QTest::newRow("message_when_nothing_to_open")
      << QStringList{} << QStringList{} << QStringList{} << true;
}

void CalculatorDialogTest::HelpFallsBack() {
  QFETCH(QStringList, present);
  QFETCH(QStringList, failing);
  QFETCH(QStringList, opened);
  QFETCH(bool, message);
  // The files are looked for at the press, not when the dialog was made.
  for (const QString& path :
       HelpPaths({QStringLiteral("help_file"), QStringLiteral("installed_help")})) {
    if (!HelpPaths(present).contains(path)) {
      QVERIFY(QFile::remove(path));
    }
  }
  opener_.set_failing(HelpPaths(failing));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  QTRY_COMPARE(opener_.opened(), HelpPaths(opened));
  if (message) {
    QTRY_COMPARE(dialog_->findChildren<QMessageBox*>().size(), 1);
    QCOMPARE(dialog_->findChild<QMessageBox*>()->text(),
             QStringLiteral("ﾍﾙﾌﾟの起動に失敗しました。"));
  } else {
    QTest::qWait(20);
    QVERIFY(dialog_->findChildren<QMessageBox*>().isEmpty());
  }
  QCOMPARE(opener_.opened(), HelpPaths(opened));  // nothing more was tried
}

TOVEL_QTEST_MAIN_EMPTY_HOME(CalculatorDialogTest)
#include "calculator_dialog_test.moc"
