// The desktop help opener with real processes, and the help file's name.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "isolated_home.h"
#include "qt/help_opener.h"

using tovel::desktop::DesktopHelpOpener;

class HelpOpenerTest : public QObject {
  Q_OBJECT

 private slots:
  void helpFilePath_data();
  void helpFilePath();
  void reportsFailure_data();
  void reportsFailure();
};

void HelpOpenerTest::helpFilePath_data() {
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("helpFile");
  QTest::addColumn<QString>("appName");
  QTest::newRow("no_extension") << "/usr/bin/tovel"
                                << "/usr/bin/tovel.HLP"
                                << "tovel";
  QTest::newRow("extension_replaced") << "/opt/Tovel.exe"
                                      << "/opt/Tovel.HLP"
                                      << "Tovel";
  QTest::newRow("only_last_extension") << "/opt/tovel.1.bin"
                                       << "/opt/tovel.1.HLP"
                                       << "tovel.1";
  QTest::newRow("dot_in_folder_is_no_extension") << "/home/u/.local/bin/tovel"
                                                 << "/home/u/.local/bin/tovel.HLP"
                                                 << "tovel";
}

void HelpOpenerTest::helpFilePath() {
  QFETCH(QString, executable);
  QTEST(tovel::desktop::HelpFilePathFor(executable), "helpFile");
  QTEST(tovel::desktop::ApplicationNameFor(executable), "appName");
}

void HelpOpenerTest::reportsFailure_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<bool>("existingFile");
  QTest::addColumn<bool>("failed");
  // ls succeeds only when it gets the path, blanks and quotes and all, as one
  // argument naming the file; a shell in between would split or run it.
  QTest::newRow("opener_succeeds") << "ls" << true << false;
  QTest::newRow("opener_exits_non_zero") << "ls" << false << true;
  QTest::newRow("opener_missing") << "/nonexistent/tovel-opener" << true << true;
}

void HelpOpenerTest::reportsFailure() {
  QFETCH(QString, program);
  QFETCH(bool, existingFile);
  QFETCH(bool, failed);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("my help; $(touch pwned) 'x'.HLP"));
  if (existingFile) {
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

TOVEL_QTEST_MAIN_EMPTY_HOME(HelpOpenerTest)
#include "help_opener_test.moc"
