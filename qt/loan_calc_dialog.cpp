#include "qt/loan_calc_dialog.h"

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
#include "qt/window_placement.h"
#include "res/resource.h"

namespace tovel::desktop {

namespace {

// Command identifiers of the buttons that end a dialog.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

}  // namespace

QString HelpFailedMessage() {
  return QStringLiteral("ﾍﾙﾌﾟの起動に失敗しました。");
}

int LineEditFields::GetFieldText(int id, char* buffer, int capacity) {
  if (capacity <= 0)
    return 0;
  QLineEdit* edit = edits_.value(id);
  const QByteArray text = edit ? edit->text().toUtf8() : QByteArray();
  const int length = static_cast<int>(std::min<qsizetype>(text.size(), capacity - 1));
  std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

void LineEditFields::SetFieldText(int id, const char* text) {
  if (QLineEdit* edit = edits_.value(id))
    edit->setText(QString::fromUtf8(text));
}

LoanCalcDialog::LoanCalcDialog(const res::DialogTemplate& dialog, int dotsPerInch,
                               const QIcon& icon, HelpTarget help, QWidget* parent)
    : QDialog(parent), help_(std::move(help)) {
  const DialogBuilder builder(dialog, dotsPerInch);
  const std::vector<BuiltControl> built = builder.Build(*this);
  setWindowIcon(icon);

  QWidget* firstTabStop = nullptr;
  for (const BuiltControl& control : built) {
    controls_.insert(control.id, control.widget);
    if (auto* edit = qobject_cast<QLineEdit*>(control.widget))
      edits_.insert(control.id, edit);
    if (!firstTabStop && control.widget->focusPolicy() == Qt::StrongFocus &&
        control.widget->isEnabled()) {
      firstTabStop = control.widget;
    }
    auto* button = qobject_cast<QPushButton*>(control.widget);
    if (!button)
      continue;
    switch (control.id) {
      case IDC_CALC_PAYMENT:
        connect(button, &QPushButton::clicked, this, &LoanCalcDialog::OnCalcPayment);
        break;
      case IDC_CALC_PRINCIPAL:
        connect(button, &QPushButton::clicked, this, &LoanCalcDialog::OnCalcPrincipal);
        break;
      case kIdOk:
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
        break;
      case kIdCancel:
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
        break;
      default:
        break;
    }
  }
  if (firstTabStop)
    firstTabStop->setFocus(Qt::OtherFocusReason);

  auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
  helpKey->setContext(Qt::WindowShortcut);
  connect(helpKey, &QShortcut::activated, this, &LoanCalcDialog::OnHelp);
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
  if (!screen)
    return;
  // The native window is created hidden, so that the frame it will get can
  // be asked for before it is shown.
  create();
  QWindow* window = windowHandle();
  if (!window)
    return;
  const std::optional<QMargins> frame = ExpectedFrameMargins(*window);
  if (!frame)
    return;  // the compositor places the window
  // The client area is placed (move() would place the frame, which Qt does
  // not know yet on X11).
  setGeometry(QRect(CentredClientPosition(screen->availableGeometry(), size(), *frame), size()));
}

void LoanCalcDialog::OnCalcPayment() {
  CalcPayment(fields_);
}

void LoanCalcDialog::OnCalcPrincipal() {
  CalcPrincipal(fields_);
}

void LoanCalcDialog::OnHelp() {
  if (!help_.opener)
    return;
  QPointer<LoanCalcDialog> self(this);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  help_.opener->Open(help_.helpFile, kCalculatorHelpContext, [self] {
    if (!self)
      return;
    auto* box = new QMessageBox(QMessageBox::Warning, self->help_.applicationName,
                                HelpFailedMessage(), QMessageBox::Ok, self);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace tovel::desktop
