#include "qt/loan_calc_dialog.h"

#include <QAccessible>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <optional>

#include "qt/dialog_builder.h"
#include "qt/help_opener.h"
#include "qt/spoken_notice.h"
#include "qt/window_placement.h"
#include "res/form.h"

namespace tovel::desktop {

int LoanCalcDialog::GetFieldText(int id, char* buffer, int capacity) {
  if (capacity <= 0) {
    return 0;
  }
  QLineEdit* edit = edits_.value(id);
  const QByteArray text = edit ? edit->text().toUtf8() : QByteArray();
  const int length = static_cast<int>(std::min<qsizetype>(text.size(), capacity - 1));
  std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

void LoanCalcDialog::SetFieldText(int id, const char* text) {
  QLineEdit* edit = edits_.value(id);
  if (!edit) {
    return;
  }
  written_ << id;
  edit->setText(QString::fromUtf8(text));
  // setText leaves the cursor after the last character, so a text wider than
  // the field would show its end; a Win32 edit whose text is set puts the
  // caret at 0 and shows the beginning, where the size of a number can be
  // read.
  edit->setCursorPosition(0);
}

LoanCalcDialog::LoanCalcDialog(const resfile::DialogTemplate& dialog, int dots_per_inch,
                               const QIcon& icon, HelpTarget help, QWidget* parent)
    : QDialog(parent), help_(std::move(help)) {
  const DialogBuilder builder(dialog, dots_per_inch);
  const std::vector<BuiltControl> built = builder.Build(*this);
  setWindowIcon(icon);

  QWidget* first_tab_stop = nullptr;
  for (const BuiltControl& control : built) {
    controls_.insert(control.id, control.widget);
    if (auto* edit = qobject_cast<QLineEdit*>(control.widget)) {
      edits_.insert(control.id, edit);
      edit->installEventFilter(this);
    }
    if (!first_tab_stop && control.widget->focusPolicy() == Qt::StrongFocus &&
        control.widget->isEnabled()) {
      first_tab_stop = control.widget;
    }
    auto* button = qobject_cast<QPushButton*>(control.widget);
    if (!button) {
      continue;
    }
    switch (control.id) {
      case IDC_CALC_PAYMENT:
        connect(button, &QPushButton::clicked, this, &LoanCalcDialog::OnCalcPayment);
        break;
      case IDC_CALC_PRINCIPAL:
        connect(button, &QPushButton::clicked, this, &LoanCalcDialog::OnCalcPrincipal);
        break;
      case form::kIdOk:
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
        break;
      case form::kIdCancel:
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
        break;
      default:
        break;
    }
  }
  if (first_tab_stop) {
    first_tab_stop->setFocus(Qt::OtherFocusReason);
  }
  notice_ = new SpokenNotice(this);

  auto* help_key = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help_key->setContext(Qt::WindowShortcut);
  connect(help_key, &QShortcut::activated, this, &LoanCalcDialog::OnHelp);
}

bool LoanCalcDialog::eventFilter(QObject* watched, QEvent* event) {
  // A field entered with Tab selects its text as it takes the focus, and Qt
  // reports that selection, with the caret, to assistive technology before
  // it reports the focus. A screen reader then follows the caret into the
  // field without a word, and the focus that comes after finds it there
  // already, so an empty field was never announced. In an empty field there
  // is nothing to select: it takes the focus as it would for any other
  // reason, without the selection and its reports, and the focus is the
  // first a screen reader hears of it. Nothing on the screen changes.
  if (event->type() == QEvent::FocusIn) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool selects = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                         reason == Qt::ShortcutFocusReason;
    if (edit && selects && edit->text().isEmpty()) {
      QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
      QCoreApplication::sendEvent(edit, &plain);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LoanCalcDialog::setVisible(bool visible) {
  // Centred once, before the window is first shown, so it never appears
  // anywhere else; a window moved after that stays where it was put.
  if (visible && !centred_) {
    centred_ = true;
    CenterOnPrimaryScreen();
  }
  QDialog::setVisible(visible);
}

void LoanCalcDialog::CenterOnPrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    return;
  }
  // The native window is created hidden, so that the frame it will get can
  // be asked for before it is shown.
  create();
  QWindow* window = windowHandle();
  if (!window) {
    return;
  }
  const std::optional<QMargins> frame = ExpectedFrameMargins(*window);
  if (!frame) {
    return;  // the compositor places the window
  }
  // The client area is placed (move() would place the frame, which Qt does
  // not know yet on X11).
  setGeometry(QRect(CentredClientPosition(screen->availableGeometry(), size(), *frame), size()));
}

void LoanCalcDialog::OnCalcPayment() {
  Calculate(CalcPayment);
}

void LoanCalcDialog::OnCalcPrincipal() {
  Calculate(CalcPrincipal);
}

void LoanCalcDialog::Calculate(void (*command)(FieldAccess&)) {
  // The results are in fields the focus is not in (it stays on the button),
  // and a screen reader speaks no change there: the notice says them.
  written_.clear();
  command(*this);
  QStringList results;
  for (int id : written_) {
    QLineEdit* edit = edits_.value(id);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
    const QString name = field ? field->text(QAccessible::Name) : QString();
    results << (name.isEmpty() ? edit->text() : name + u' ' + edit->text());
  }
  notice_->Announce(results.join(QStringLiteral("、")));
}

void LoanCalcDialog::OnHelp() {
  if (!help_.opener) {
    return;
  }
  // Each file is looked for at every press: a help file put beside the
  // program while it runs is opened by the next F1.
  QStringList files;
  for (const QString& file : {help_.help_file, help_.installed_help}) {
    if (!file.isEmpty() && QFileInfo::exists(file)) {
      files << file;
    }
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  OpenHelp(std::move(files));
  QGuiApplication::restoreOverrideCursor();
}

void LoanCalcDialog::OpenHelp(QStringList files) {
  if (files.isEmpty()) {
    // Captioned with the program's name as its window shows it, "Tovel".
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QString::fromUtf8(form::kHelpFailedText), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return;
  }
  const QString file = files.takeFirst();
  QPointer<LoanCalcDialog> self(this);
  help_.opener->Open(file, form::kHelpContext, [self, rest = std::move(files)] {
    if (self) {
      self->OpenHelp(rest);
    }
  });
}

}  // namespace tovel::desktop
