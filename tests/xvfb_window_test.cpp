// The window on a real X display (Xvfb): mapped, of the right client size, and drawn — panels,
// pictures and captions read back from the screen. Leaves a screenshot beside the test program.

#include "qt/MainWindow.h"
#include "tests/fixture/QtHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

namespace vendrel {
namespace {

using testing::application;
using testing::waitUntil;

bool isBlue(QColor colour) {
  return colour.blue() > colour.red() + 60 && colour.blue() > colour.green() + 30;
}

bool isDark(QColor colour) {
  return colour.red() < 110 && colour.green() < 110 && colour.blue() < 110;
}

class RealWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { application("xvfb_window_test"); }

  Form1& form() { return harness.form(); }
  // Where a control of the editing panel or the top strip lies in the window's own pixels.
  QRect placeInWindow(const Control& control) const {
    QWidget* drawn = window.widgetFor(control);
    return {drawn->mapTo(&window, QPoint(0, 0)), drawn->size()};
  }
  // What the X server shows of the window.
  QImage screenImage() const {
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  testing::EditorHarness harness;
  MainWindow window{*harness.editor};
};

TEST_F(RealWindowTest, TheShownWindowIsMappedSizedAndDrawn) {
  ASSERT_TRUE(harness.started);
  window.show();
  ASSERT_TRUE(waitUntil([this] {
    return window.windowHandle() != nullptr && window.windowHandle()->isExposed() &&
           window.testAttribute(Qt::WA_Mapped);
  }));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.centralWidget()->size(), QSize(670, 421));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());

  const QPoint client = window.centralWidget()->mapTo(&window, QPoint(0, 0));
  const QPoint panel = placeInWindow(form().Frame2).topLeft();
  const QPoint freePanelSpot = panel + QPoint(600, 210); // no picture, no control
  QImage shown;
  ASSERT_TRUE(waitUntil([&] {
    shown = screenImage();
    return shown.size() == window.size() &&
           shown.pixelColor(freePanelSpot) == QColor(239, 243, 254);
  })) << "the editing panel never appeared on the screen";

  const std::string screenshot =
      (QCoreApplication::applicationDirPath() + QStringLiteral("/xvfb_window_test.png"))
          .toStdString();
  EXPECT_TRUE(shown.save(QString::fromStdString(screenshot))) << screenshot;
  std::cout << "screenshot: " << screenshot << '\n';

  EXPECT_EQ(shown.pixelColor(client + QPoint(500, 20)), QColor(192, 192, 255)) << "top strip";
  EXPECT_EQ(shown.pixelColor(client + QPoint(500, 36)), QColor(239, 243, 254)) << "client area";

  // Every area picture shows the card's badge and left outline, pixel for pixel as in the JPEG.
  const QImage area = QImage(":/area.jpg").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(area.isNull());
  const QPoint badge(8, 16);
  const QPoint outline(1, 100);
  ASSERT_TRUE(isBlue(area.pixelColor(badge)));
  ASSERT_TRUE(isBlue(area.pixelColor(outline)));
  for (const Picture& picture : form().areaPictures) {
    const QPoint origin = placeInWindow(picture).topLeft();
    for (const QPoint& spot : {badge, outline})
      EXPECT_EQ(shown.pixelColor(origin + spot), area.pixelColor(spot))
          << picture.name() << " at " << spot.x() << "," << spot.y();
  }

  // Captions are drawn over the pictures and the panel in dark text; "OK" stays hidden.
  for (const Label* label : {&form().Label12, &form().headingBasicStats, &form().headingTmHm,
                             &form().Label1, &form().Label18, &form().Label25}) {
    const QRect place = placeInWindow(*label);
    int darkPixels = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x <= std::min(place.right(), client.x() + 669); ++x)
        darkPixels += isDark(shown.pixelColor(x, y)) ? 1 : 0;
    EXPECT_GE(darkPixels, 8) << label->name() << " draws no text";
  }
  const QRect ok = placeInWindow(form().Label15);
  for (int y = ok.top(); y <= ok.bottom(); ++y)
    for (int x = ok.left(); x <= ok.right(); ++x) {
      const QColor colour = shown.pixelColor(x, y);
      ASSERT_FALSE(colour.green() > colour.red() + 80 && colour.green() > colour.blue() + 80)
          << "the hidden \"OK\" is drawn at " << x << "," << y;
    }
}

} // namespace
} // namespace vendrel
