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
  void HelpFilePath_data();
  void HelpFilePath();
  void ReportsFailure_data();
  void ReportsFailure();
};

void HelpOpenerTest::HelpFilePath_data() {
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("help_file");
  QTest::addColumn<QString>("app_name");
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

void HelpOpenerTest::HelpFilePath() {
  QFETCH(QString, executable);
  QTEST(tovel::desktop::HelpFilePathFor(executable), "help_file");
  QTEST(tovel::desktop::ApplicationNameFor(executable), "app_name");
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

TOVEL_QTEST_MAIN_EMPTY_HOME(HelpOpenerTest)
#include "help_opener_test.moc"
