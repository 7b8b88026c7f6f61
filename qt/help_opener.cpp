#include "qt/help_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>
#include <vector>

namespace tovel::desktop {

namespace {

// How long an opener still running when the calculator ends gets to finish
// by itself: one that is still starting the viewer (handing the file to the
// desktop's launcher, say) is done by then.
constexpr int kOpenerGraceMs = 500;

// The executable a process runs, as the kernel tells it; empty when unknown.
QString ExecutableImage(qint64 pid) {
  return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// Openers left running when their owner went away. Destroying a QProcess
// that is still running would kill it, so these are never destroyed; they
// stay reachable from here until the program ends.
void KeepRunning(QProcess* process) {
  static auto* const kept = new std::vector<QProcess*>;
  process->setParent(nullptr);
  kept->push_back(process);
}

}  // namespace

DesktopHelpOpener::DesktopHelpOpener(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

DesktopHelpOpener::~DesktopHelpOpener() {
  // An opener that is still running once the grace is over has found the
  // viewer and done one of two things with it. It may have started it as a
  // child and be waiting for it (xdg-open without a desktop environment
  // does, to exit with the viewer's status): it is ended, and only its own
  // process is signalled, so the viewer stays open on its own. Or it may have
  // replaced itself with the viewer (exec): it has become the desktop's
  // viewer, showing the help, and is left running. Which of the two it is
  // tells the executable it runs now against the one it was started as; when
  // that is unknown it is left running, as a viewer would be. (Destroying a
  // QProcess that is still running would kill it.)
  if (!running_ || running_->state() == QProcess::NotRunning) {
    return;
  }
  QProcess* process = running_;
  process->disconnect();  // nothing is reported from here on
  if (process->waitForFinished(kOpenerGraceMs)) {
    return;
  }
  const QString image = ExecutableImage(process->processId());
  if (running_image_.isEmpty() || image != running_image_) {
    KeepRunning(process);
    return;
  }
  process->terminate();
  process->waitForFinished(kOpenerGraceMs);
  // Deleted with this object; a process that is still running then is killed.
}

void DesktopHelpOpener::Open(const QString& path, uint32_t /*context*/,
                             std::function<void()> failed) {
  if (running_ && running_->state() != QProcess::NotRunning) {
    return;
  }
  auto* process = new QProcess(this);
  process->setProgram(program_);
  process->setArguments({path});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  auto report = std::make_shared<std::function<void()>>(std::move(failed));

  // Only a failed start ends without a finished signal; crashes and exit
  // codes are judged when the process has finished. Queued, so that failure
  // is reported after Open has returned even when start() fails at once.
  connect(
      process, &QProcess::errorOccurred, this,
      [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) {
          return;
        }
        if (*report) {
          (*report)();
        }
        process->deleteLater();
      },
      Qt::QueuedConnection);
  connect(process, &QProcess::finished, this,
          [process, report](int exit_code, QProcess::ExitStatus status) {
            if ((status != QProcess::NormalExit || exit_code != 0) && *report) {
              (*report)();
            }
            process->deleteLater();
          });
  process->start();
  // The executable the opener runs, read as soon as it runs (a fork and an
  // exec: far less than a frame), before it can have exec'd a viewer.
  running_ = process;
  running_image_ = process->waitForStarted() ? ExecutableImage(process->processId()) : QString();
}

QString HelpFilePathFor(const QString& executable_path) {
  const QFileInfo file(executable_path);
  const QString name = file.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot < 0 ? name : name.left(dot);
  const QString directory = executable_path.left(executable_path.size() - name.size());
  return directory + stem + QStringLiteral(".HLP");
}

QString InstalledHelpPathFor(const QString& executable_path) {
  const QString folder = QFileInfo(executable_path).absolutePath();
  return QDir::cleanPath(folder + u'/' + QStringLiteral(TOVEL_HELP_FROM_PROGRAM));
}

}  // namespace tovel::desktop
