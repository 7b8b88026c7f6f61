// The desktop calculator: one dialog, run modally, then the end. The command
// line is not read (Qt is given the program name only), and nothing is
// written anywhere.
#include <QApplication>
#include <QScreen>
#include <cmath>
#include <string>

#include "qt/calculator_form.h"
#include "qt/help_opener.h"
#include "qt/loan_calc_dialog.h"
#include "res/embedded_resources.h"

int main(int argc, char** argv) {
  char fallback_name[] = "tovel";
  char* program_name = argc > 0 && argv[0] ? argv[0] : fallback_name;
  int qt_argc = 1;
  char* qt_argv[] = {program_name, nullptr};
  QApplication app(qt_argc, qt_argv);
  // Desktops match the window to its launcher, org.tovel.Tovel.desktop, by
  // the Wayland app id (the desktop file name) and on X11 by WM_CLASS, whose
  // class part is the application name (StartupWMClass in the entry). Named
  // here rather than taken from the executable's name, so that it holds
  // however the program is started.
  QApplication::setApplicationName(QStringLiteral("Tovel"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tovel.Tovel"));

  tovel::desktop::CalculatorForm form;
  std::string error;
  // The resources are built into the program, so this fails only with a
  // broken build; like a dialog that cannot be created, it ends the program
  // without a window.
  if (!tovel::desktop::LoadCalculatorForm(tovel::form::EmbeddedResources(), form, error)) {
    return 1;
  }
  QApplication::setWindowIcon(form.icon);

  const QString executable = QCoreApplication::applicationFilePath();
  tovel::desktop::DesktopHelpOpener opener;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
  tovel::desktop::LoanCalcDialog dialog(form.dialog, dpi, form.icon,
                                        {&opener, tovel::desktop::HelpFilePathFor(executable),
                                         tovel::desktop::InstalledHelpPathFor(executable)});
  dialog.exec();
  return 0;
}
