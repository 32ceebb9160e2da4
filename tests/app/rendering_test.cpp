#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <algorithm>

#include "app/app_style.h"
#include "app/gui_fixture.h"

namespace zentara::testing {
namespace {

// What the window draws, looked at pixel by pixel in the program's own style. The checks compare
// pixels with each other, never with a picture, so they hold whatever fonts the machine has.

int Lightness(QRgb pixel) { return QColor(pixel).lightness(); }

// The darkest pixel inside a rectangle of an image.
int DarkestIn(const QImage& image, const QRect& rect) {
  int darkest = 255;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      darkest = std::min(darkest, Lightness(image.pixel(x, y)));
    }
  }
  return darkest;
}

class RenderingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ApplyApplicationStyle(); }

  // A disabled menu item is drawn lighter than an enabled one.
  void DisabledMenuItemsLookDisabled() {
    GuiFixture gui;
    QMenu& file = *gui.View->findChild<QMenu*>(QStringLiteral("MnuFile"));
    const QImage menu = file.grab().toImage();
    const auto darkest = [&](const char* item) {
      return DarkestIn(menu, file.actionGeometry(&gui.Action(item)));
    };
    QVERIFY(gui.Action("MnuOpen").isEnabled());
    QVERIFY(!gui.Action("MnuCloseFile").isEnabled());
    QVERIFY(!gui.Action("MnuSave").isEnabled());
    const int enabledText = std::max(darkest("MnuOpen"), darkest("MnuExit"));
    QVERIFY2(enabledText < 100, qPrintable(QString::number(enabledText)));
    for (const char* item : {"MnuCloseFile", "MnuSave"}) {
      QVERIFY2(darkest(item) > enabledText + 60, item);
    }
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::RenderingTest)
#include "rendering_test.moc"
