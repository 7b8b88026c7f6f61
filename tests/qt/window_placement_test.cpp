// The position that centres the calculator window with its frame.

#include <QtTest>

#include "isolated_home.h"
#include "qt/window_placement.h"

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void CentredClientPosition_data();
  void CentredClientPosition();
};

void WindowPlacementTest::CentredClientPosition_data() {
  QTest::addColumn<QRect>("area");
  QTest::addColumn<QSize>("client");
  QTest::addColumn<QMargins>("frame");   // left, top, right, bottom
  QTest::addColumn<QPoint>("expected");  // the client area's top-left corner

  const QRect screen(0, 0, 1280, 800);
  const QSize calculator(509, 236);
  const QMargins openbox(1, 20, 1, 1);
  // Without a frame the client area itself is centred.
  QTest::newRow("no_frame") << screen << calculator << QMargins() << QPoint(386, 282);
  // The frame 511 x 257 is centred: its top-left at (385, 272).
  QTest::newRow("openbox_frame") << screen << calculator << openbox << QPoint(386, 292);
  QTest::newRow("thick_asymmetric_frame")
      << screen << calculator << QMargins(8, 30, 8, 8) << QPoint(386, 293);
  // A panel of 32 pixels at the top: the work area's centre is lower.
  QTest::newRow("work_area_below_panel")
      << QRect(0, 32, 1280, 768) << calculator << openbox << QPoint(386, 308);
  QTest::newRow("primary_screen_right_of_another")
      << QRect(1280, 0, 1024, 768) << calculator << openbox << QPoint(1538, 276);
  // A frame taller or wider than the area keeps its top-left corner, and so
  // the caption, on the area.
  QTest::newRow("frame_taller_than_area")
      << QRect(0, 0, 640, 200) << calculator << openbox << QPoint(66, 20);
  QTest::newRow("frame_wider_than_area")
      << QRect(0, 0, 400, 800) << calculator << openbox << QPoint(1, 292);
}

void WindowPlacementTest::CentredClientPosition() {
  QFETCH(QRect, area);
  QFETCH(QSize, client);
  QFETCH(QMargins, frame);
  const QPoint position = tovel::desktop::CentredClientPosition(area, client, frame);
  QTEST(position, "expected");

  // Checked another way: a frame that fits lies inside the area, its centre
  // at most half a pixel from the area's in each direction (sums of the two
  // edges compared, to stay in whole numbers).
  const QRect outer = QRect(position, client).marginsAdded(frame);
  if (outer.width() <= area.width() && outer.height() <= area.height()) {
    QVERIFY(area.contains(outer));
    QVERIFY(qAbs(outer.left() + outer.right() - area.left() - area.right()) <= 1);
    QVERIFY(qAbs(outer.top() + outer.bottom() - area.top() - area.bottom()) <= 1);
  }
}

TOVEL_QTEST_MAIN_EMPTY_HOME(WindowPlacementTest)
#include "window_placement_test.moc"
