// The calculator window: the dialog template turned into widgets, the two
// calculation buttons bound to their commands, F1 bound to the help engine.
// Enter in a field presses the default button "終了" and ends the dialog;
// Enter or Space on a focused button presses that button; Escape and the
// window's close button end the dialog too.
#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>
#include <cstdint>

#include "dialog/calc_commands.h"
#include "resfile/res_file.h"

class QLineEdit;

namespace tovel::desktop {

class HelpOpener;

// The help context of the calculator dialog: 0x20000 plus its template
// number.
constexpr uint32_t kCalculatorHelpContext = 0x20066;

// The text the help failure message box shows.
QString HelpFailedMessage();

// FieldAccess over line edits keyed by control id. Text crosses as UTF-8,
// which stands here for the system's ANSI code page: every byte of a
// non-ASCII character is 0x80 or above, as with double-byte characters.
class LineEditFields final : public FieldAccess {
 public:
  explicit LineEditFields(const QHash<int, QLineEdit*>& edits) : edits_(edits) {}

  int GetFieldText(int id, char* buffer, int capacity) override;
  void SetFieldText(int id, const char* text) override;

 private:
  const QHash<int, QLineEdit*>& edits_;
};

class LoanCalcDialog final : public QDialog {
  Q_OBJECT

 public:
  struct HelpTarget {
    HelpOpener* opener = nullptr;
    QString helpFile;         // the path handed to the opener
    QString applicationName;  // caption of the failure message box
  };

  // Builds the window from dialog (controls in template order, focus on the
  // first tab stop) at dotsPerInch, with icon as its window icon.
  LoanCalcDialog(const res::DialogTemplate& dialog, int dotsPerInch, const QIcon& icon,
                 HelpTarget help, QWidget* parent = nullptr);

  // The widget of control id, or nullptr.
  QWidget* control(int id) const { return controls_.value(id); }

  void setVisible(bool visible) override;

 public slots:
  void OnCalcPayment();
  void OnCalcPrincipal();
  void OnHelp();

 private:
  void CenterOnPrimaryScreen();

  QHash<int, QWidget*> controls_;
  QHash<int, QLineEdit*> edits_;
  LineEditFields fields_{edits_};
  HelpTarget help_;
  bool centred_ = false;
};

}  // namespace tovel::desktop
