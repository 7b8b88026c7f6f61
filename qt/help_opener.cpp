#include "qt/help_opener.h"

#include <QFileInfo>
#include <QProcess>
#include <memory>

namespace tovel::desktop {

DesktopHelpOpener::DesktopHelpOpener(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

DesktopHelpOpener::~DesktopHelpOpener() {
  // QProcess kills a child that is still running when it is destroyed; an
  // opener that has not exited yet (some wait for the viewer they start) is
  // released instead, so that help stays open after the calculator ends.
  for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    process->disconnect();
    if (process->state() != QProcess::NotRunning)
      process->setParent(nullptr);
  }
}

void DesktopHelpOpener::Open(const QString& path, uint32_t /*context*/,
                             std::function<void()> failed) {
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
        if (error != QProcess::FailedToStart)
          return;
        if (*report)
          (*report)();
        process->deleteLater();
      },
      Qt::QueuedConnection);
  connect(process, &QProcess::finished, this,
          [process, report](int exit_code, QProcess::ExitStatus status) {
            if ((status != QProcess::NormalExit || exit_code != 0) && *report)
              (*report)();
            process->deleteLater();
          });
  process->start();
}

QString HelpFilePathFor(const QString& executable_path) {
  const QFileInfo file(executable_path);
  const QString name = file.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot < 0 ? name : name.left(dot);
  const QString directory = executable_path.left(executable_path.size() - name.size());
  return directory + stem + QStringLiteral(".HLP");
}

QString ApplicationNameFor(const QString& executable_path) {
  const QString name = QFileInfo(executable_path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

}  // namespace tovel::desktop
