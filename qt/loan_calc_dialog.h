// The calculator window: the dialog template turned into widgets, the two
// calculation buttons bound to their commands, F1 bound to the help engine.
// Enter in a field presses the default button "終了" and ends the dialog;
// Enter or Space on a focused button presses that button; Escape and the
// window's close button end the dialog too. After each calculation a screen
// reader speaks the results, each with its field's name.
#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include "commands/calc_commands.h"
#include "resfile/res_file.h"

class QLineEdit;

namespace tovel::desktop {

class HelpOpener;
class SpokenNotice;

// The window is also the commands' access to the fields: the line edits,
// keyed by control id. Text crosses as UTF-8, which stands here for the
// system's ANSI code page: every byte of a non-ASCII character is 0x80 or
// above, as with double-byte characters.
class LoanCalcDialog final : public QDialog, private FieldAccess {
  Q_OBJECT

 public:
  // What F1 opens: the help file named after the program when it exists,
  // otherwise, or when it could not be opened, the installed help. Only when
  // neither can be opened does a message say that help failed.
  struct HelpTarget {
    HelpOpener* opener = nullptr;
    QString help_file;       // tovel.HLP beside the program
    QString installed_help;  // the help installed with the program
  };

  // Builds the window from dialog (controls in template order, focus on the
  // first tab stop) at dots_per_inch, with icon as its window icon.
  LoanCalcDialog(const resfile::DialogTemplate& dialog, int dots_per_inch, const QIcon& icon,
                 HelpTarget help, QWidget* parent = nullptr);

  // The widget of control id, or nullptr.
  QWidget* control(int id) const { return controls_.value(id); }

  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void OnCalcPayment();
  void OnCalcPrincipal();
  void OnHelp();

 private:
  // FieldAccess.
  int GetFieldText(int id, char* buffer, int capacity) override;
  void SetFieldText(int id, const char* text) override;

  void CenterOnPrimaryScreen();
  // Runs command over the fields, then has a screen reader speak what it
  // wrote: each field's accessible name (its label) and its new text.
  void Calculate(void (*command)(FieldAccess&));
  // Hands the first of files to the opener, and the rest in turn when it
  // reports failure; shows the failure message once none is left.
  void OpenHelp(QStringList files);

  QHash<int, QWidget*> controls_;
  QHash<int, QLineEdit*> edits_;
  QList<int> written_;  // the fields the running command wrote, in order
  SpokenNotice* notice_ = nullptr;
  HelpTarget help_;
  bool centred_ = false;
};

}  // namespace tovel::desktop
