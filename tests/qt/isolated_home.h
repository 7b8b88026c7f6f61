// A QtTest main() that runs the tests with a fresh, empty home directory (and
// XDG directories inside it), and fails when anything was written there.
// Qt uses the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#pragma once

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

namespace tovel::test {

// Every file and folder below dir, relative to it.
inline QStringList EntriesBelow(const QString& dir) {
  QStringList entries;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    entries << QDir(dir).relativeFilePath(it.next());
  }
  return entries;
}

template <typename TestObject>
int RunWithEmptyHome(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) {
    return 2;
  }
  const QString home = root.filePath(QStringLiteral("home"));
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  QDir().mkpath(home);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setenv("HOME", home.toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit().constData(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit().constData(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  int status = 0;
  {
    QApplication app(argc, argv);
    TestObject test;
    status = QTest::qExec(&test, argc, argv);
  }
  const QStringList written = EntriesBelow(home);
  if (!written.isEmpty()) {
    std::fprintf(stderr, "FAIL: files were written to the home directory: %s\n",
                 qPrintable(written.join(QStringLiteral(", "))));
    return status == 0 ? 1 : status;
  }
  return status;
}

}  // namespace tovel::test

#define TOVEL_QTEST_MAIN_EMPTY_HOME(TestObject)                   \
  int main(int argc, char** argv) {                               \
    return tovel::test::RunWithEmptyHome<TestObject>(argc, argv); \
  }
