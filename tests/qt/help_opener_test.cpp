// The desktop help opener with real processes, and the help file's name.

#include <signal.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "isolated_home.h"
#include "qt/help_opener.h"

using tovel::desktop::DesktopHelpOpener;

class HelpOpenerTest : public QObject {
  Q_OBJECT

 private slots:
  void HelpFilePath_data();
  void HelpFilePath();
  void ReportsFailure_data();
  void ReportsFailure();
  void OneOpenerAtATime();
  void OpenersAtTheEnd_data();
  void OpenersAtTheEnd();
};

namespace {

// Writes a stand-in opener, a shell script, into dir and returns its path.
QString WriteOpener(const QTemporaryDir& dir, const QByteArray& body) {
  const QString path = dir.filePath(QStringLiteral("opener"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return QString();
  }
  file.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + body);
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

bool Alive(qint64 pid) {
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace

void HelpOpenerTest::HelpFilePath_data() {
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("help_file");
  QTest::newRow("no_extension") << "/usr/bin/tovel"
                                << "/usr/bin/tovel.HLP";
  QTest::newRow("extension_replaced") << "/opt/Tovel.exe"
                                      << "/opt/Tovel.HLP";
  QTest::newRow("only_last_extension") << "/opt/tovel.1.bin"
                                       << "/opt/tovel.1.HLP";
  QTest::newRow("dot_in_folder_is_no_extension") << "/home/u/.local/bin/tovel"
                                                 << "/home/u/.local/bin/tovel.HLP";
}

void HelpOpenerTest::HelpFilePath() {
  QFETCH(QString, executable);
  QTEST(tovel::desktop::HelpFilePathFor(executable), "help_file");
}

void HelpOpenerTest::ReportsFailure_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<bool>("existing_file");
  QTest::addColumn<bool>("failed");
  // ls succeeds only when it gets the path, blanks and quotes and all, as one
  // argument naming the file; a shell in between would split or run it.
  QTest::newRow("opener_succeeds") << "ls" << true << false;
  QTest::newRow("opener_exits_non_zero") << "ls" << false << true;
  QTest::newRow("opener_missing") << "/nonexistent/tovel-opener" << true << true;
}

void HelpOpenerTest::ReportsFailure() {
  QFETCH(QString, program);
  QFETCH(bool, existing_file);
  QFETCH(bool, failed);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("my help; $(touch pwned) 'x'.HLP"));
  if (existing_file) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }

  DesktopHelpOpener opener(program);
  int failures = 0;
  opener.Open(path, 0x20066, [&failures] { ++failures; });
  QCOMPARE(failures, 0);  // never reported before Open has returned
  // The opener's process is gone once it has been reported or cleaned up.
  QTRY_VERIFY(opener.findChildren<QProcess*>().isEmpty());
  QCOMPARE(failures, failed ? 1 : 0);
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

void HelpOpenerTest::OneOpenerAtATime() {
  // The stand-in counts its starts and runs until it is released, as an
  // opener that waits for the viewer it started.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString program = WriteOpener(dir,
                                      "echo started >> starts\n"
                                      "while [ ! -e release ]; do sleep 0.01; done\n");
  DesktopHelpOpener opener(program);
  int failures = 0;
  auto press = [&] { opener.Open(dir.filePath("help.HLP"), 0x20066, [&failures] { ++failures; }); };

  press();
  QTRY_COMPARE(ReadFile(dir.filePath("starts")), QByteArray("started"));
  press();
  press();
  QTest::qWait(100);
  QCOMPARE(ReadFile(dir.filePath("starts")), QByteArray("started"));
  QCOMPARE(opener.findChildren<QProcess*>().size(), qsizetype{1});

  // Once it has ended, the next press starts an opener again.
  QFile(dir.filePath("release")).open(QIODevice::WriteOnly);
  QTRY_VERIFY(opener.findChildren<QProcess*>().isEmpty());
  press();
  QTRY_COMPARE(ReadFile(dir.filePath("starts")), QByteArray("started\nstarted"));
  QTRY_VERIFY(opener.findChildren<QProcess*>().isEmpty());
  QCOMPARE(failures, 0);
}

void HelpOpenerTest::OpenersAtTheEnd_data() {
  QTest::addColumn<QByteArray>("script");
  QTest::addColumn<bool>("opener_left");
  // Each stand-in writes its process id to "opener" and, where it starts a
  // viewer as a child, the viewer's to "viewer"; it goes on only once "go"
  // exists, after Open has returned.
  const QByteArray prologue =
      "echo $$ > opener\n"
      "while [ ! -e go ]; do sleep 0.01; done\n";
  // As xdg-open without a desktop environment: the viewer is a child that
  // the opener waits for. The opener is ended; the viewer stays open.
  QTest::newRow("opener_waiting_for_viewer") << prologue + "sleep 60 &\necho $! > viewer\nwait\n"
                                             << false;
  // The opener has replaced itself with the viewer: it stays open.
  QTest::newRow("opener_became_viewer") << prologue + "exec sleep 60\n" << true;
}

void HelpOpenerTest::OpenersAtTheEnd() {
  QFETCH(QByteArray, script);
  QFETCH(bool, opener_left);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString program = WriteOpener(dir, script);
  qint64 opener_pid = 0;
  qint64 viewer_pid = 0;
  {
    DesktopHelpOpener opener(program);
    opener.Open(dir.filePath("help.HLP"), 0x20066, [] {});
    QFile(dir.filePath("go")).open(QIODevice::WriteOnly);
    QTRY_VERIFY(ReadFile(dir.filePath("opener")).toLongLong() > 0);
    opener_pid = ReadFile(dir.filePath("opener")).toLongLong();
    if (!opener_left) {
      QTRY_VERIFY(ReadFile(dir.filePath("viewer")).toLongLong() > 0);
      viewer_pid = ReadFile(dir.filePath("viewer")).toLongLong();
    } else {
      QTRY_COMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(opener_pid)),
                   QStandardPaths::findExecutable(QStringLiteral("sleep")));
    }
  }
  const bool opener_alive = Alive(opener_pid);
  const bool viewer_alive = Alive(viewer_pid);
  for (qint64 pid : {opener_pid, viewer_pid}) {
    if (Alive(pid)) {
      kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }
  QCOMPARE(opener_alive, opener_left);
  if (!opener_left) {
    QVERIFY2(viewer_alive, "the viewer that the opener started was closed with it");
  }
}

TOVEL_QTEST_MAIN_EMPTY_HOME(HelpOpenerTest)
#include "help_opener_test.moc"
