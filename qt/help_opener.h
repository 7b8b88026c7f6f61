// The help engine: what F1 hands the help file to. On the desktop that is the
// desktop's opener for the file, started as a separate program.
#pragma once

#include <QObject>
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
class DesktopHelpOpener final : public QObject, public HelpOpener {
  Q_OBJECT

 public:
  explicit DesktopHelpOpener(QString program = QStringLiteral("xdg-open"),
                             QObject* parent = nullptr);
  // An opener still running when the program ends is left to finish on its
  // own instead of being killed with the program.
  ~DesktopHelpOpener() override;

  void Open(const QString& path, uint32_t context, std::function<void()> failed) override;

 private:
  QString program_;
};

// The help file that belongs to the executable at executable_path: the same
// path with the file name's extension, if any, replaced by ".HLP".
QString HelpFilePathFor(const QString& executable_path);

// The application's name as message boxes show it: the executable's file
// name without its extension.
QString ApplicationNameFor(const QString& executable_path);

}  // namespace tovel::desktop
