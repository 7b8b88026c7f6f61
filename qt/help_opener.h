// The help engine: what F1 hands the help file to. On the desktop that is the
// desktop's opener for the file, started as a separate program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace tovel::desktop {

class HelpOpener {
 public:
  virtual ~HelpOpener() = default;

  // Asks for help on context in the help file at path. Returns at once;
  // failed runs later, on the caller's thread, if the engine could not be
  // started or reported failure, and is never run on success.
  virtual void Open(const QString& path, uint32_t context, std::function<void()> failed) = 0;
};

// Starts program with the file's path as its only argument (no shell is
// involved, so the path needs no quoting), and reports failure when the
// program cannot be started, crashes or exits with a status other than 0.
// The help context has no counterpart on the command line and is dropped.
//
// One opener at a time: while the program started by an earlier Open is
// still running (starting the viewer, or waiting for it), Open starts no
// other and reports nothing; the help asked for is on its way or open.
class DesktopHelpOpener final : public QObject, public HelpOpener {
  Q_OBJECT

 public:
  explicit DesktopHelpOpener(QString program = QStringLiteral("xdg-open"),
                             QObject* parent = nullptr);
  // When the calculator ends, an opener still running after a short grace
  // is ended, unless it has become the viewer itself; see the definition.
  ~DesktopHelpOpener() override;

  void Open(const QString& path, uint32_t context, std::function<void()> failed) override;

 private:
  QString program_;
  QPointer<QProcess> running_;  // the latest opener, until it has finished
  QString running_image_;       // the executable it was started as
};

// The help file that belongs to the executable at executable_path: the same
// path with the file name's extension, if any, replaced by ".HLP".
QString HelpFilePathFor(const QString& executable_path);

// The help installed with the executable at executable_path, at the place the
// install rules give it relative to the program's folder: for /usr/bin/tovel,
// /usr/share/help/C/tovel/index.html. A build tree has it there too.
QString InstalledHelpPathFor(const QString& executable_path);

}  // namespace tovel::desktop
