#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <map>
#include <string_view>

#include "app/go_to_find/frm_edit.h"
#include "app/gui_fixture.h"
#include "app/services/dialogs.h"
#include "app/widgets/app_style.h"
#include "app/widgets/character_cell.h"
#include "hexview/hex_document.h"
#include "support/pe_builder.h"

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

// The colour most pixels of a rectangle have: the background the text stands on.
QRgb BackgroundOf(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y)];
  }
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

void ShowPage(const GuiFixture& gui, const char* control, const char* page) {
  QTabWidget& pages = gui.PageControl(control);
  pages.setCurrentWidget(pages.findChild<QWidget*>(QString::fromLatin1(page)));
}

// Lets pending layout requests and paints run.
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

class RenderingTest : public QObject {
  Q_OBJECT

 private slots:
  // The program's own boxes tell the window manager their frame: a title and a close button,
  // no minimise or maximise; and a message box is wider than its title.
  void BoxesHaveNoMinimiseOrMaximiseAndFitTheirTitle() {
    const Qt::WindowFlags resizeButtons =
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const auto framedAsABox = [&](Qt::WindowFlags flags) {
      return (flags & Qt::CustomizeWindowHint) && (flags & Qt::WindowCloseButtonHint) &&
             !(flags & resizeButtons);
    };
    GuiFixture gui;
    QVERIFY(framedAsABox(gui.Secondary<TFrmEdit>().windowFlags()));

    QtDialogs dialogs;
    const UserMessage message = {"Done.", "A caption much longer than the text under it",
                                 MessageIcon::Information, MessageButtons::Ok};
    Qt::WindowFlags flags;
    int width = 0;
    int titleWidth = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      flags = box->windowFlags();
      width = box->width();
      titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
      box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(dialogs.ShowMessage(nullptr, message), DialogAnswer::Ok);
    QVERIFY(titleWidth > 0);
    QVERIFY(framedAsABox(flags));
    QVERIFY2(width > titleWidth, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(titleWidth)));
  }

  void initTestCase() { ApplyApplicationStyle(); }

  // The hex view and the strings list place characters by a cell width, so every character they
  // draw (every byte's character and every hexadecimal digit) must have that one width.
  void EveryCharacterTheViewsDrawHasTheCellWidth() {
    const CharacterCell cell = FixedPitchCell();
    QVERIFY(QFontInfo(cell.Font).fixedPitch());
    const QFontMetricsF metrics(cell.Font);
    for (int byte = 0; byte < 256; ++byte) {
      const QChar shown = QLatin1Char(HexViewCharacter(static_cast<std::uint8_t>(byte)));
      QCOMPARE(metrics.horizontalAdvance(shown), cell.Width);
    }
    for (const char digit : std::string_view("0123456789ABCDEF")) {
      QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)), cell.Width);
    }
    QCOMPARE(QFontInfo(NumberFont()).fixedPitch(), true);
  }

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

  // With grid lines on, the lines add pixels only where the list showed background: no
  // underscore, descender or other glyph pixel is drawn over.
  void GridLinesNeverCoverText() {
    GuiFixture gui;
    ExportContent exportContent;
    exportContent.Functions = {0x1010, 0x1020};
    exportContent.Names = {{"_ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE_gjpqy", 0},
                           {"__cxx11_typeinfo_gjpqy", 1}};
    gui.OpenBytes(PeBuilder::Pe32()
                      .EntryPoint(0x1010)
                      .AddLaidOutSection(".text", 0x1000, 0x1000)
                      .AddLaidOutSection(".rdata", 0x1000, 0x1000, 0x40000040)
                      .Exports(0x2000, exportContent)
                      .Build());
    ShowPage(gui, "PageControl1", "TabPE");
    ShowPage(gui, "PageControl2", "TabOptHd");
    ShowPage(gui, "PageControlOption", "TabDataDirectory");
    auto& list = *gui.View->findChild<QTreeView*>(QStringLiteral("ListViewExp"));
    QCOMPARE(list.model()->rowCount(), 2);
    Settle();
    const QImage plain = list.viewport()->grab().toImage();
    gui.Trigger("MnuShowExportGrid");
    Settle();
    const QImage lined = list.viewport()->grab().toImage();
    QCOMPARE(lined.size(), plain.size());

    for (int row = 0; row < list.model()->rowCount(); ++row) {
      const QRect name = list.visualRect(list.model()->index(row, 0));
      const QRgb background = BackgroundOf(plain, name);
      int linePixels = 0;
      int textPixels = 0;
      for (int y = name.top(); y <= name.bottom(); ++y) {
        for (int x = name.left(); x <= name.right(); ++x) {
          const bool text = plain.pixel(x, y) != background;
          textPixels += text;
          if (lined.pixel(x, y) == plain.pixel(x, y)) continue;
          ++linePixels;
          QVERIFY2(!text,
                   qPrintable(QStringLiteral("row %1 covered at %2,%3").arg(row).arg(x).arg(y)));
        }
      }
      QVERIFY(linePixels > 0);
      QVERIFY(textPixels > 0);
    }
  }

  // The Characteristics group keeps its place while the date beside the time stamp changes
  // width, and from one file to the next.
  void TheCharacteristicsGroupDoesNotMove() {
    GuiFixture gui;
    const auto groupLeft = [&] {
      Settle();
      const auto& group = *gui.View->findChild<QGroupBox*>(QStringLiteral("GroupBox2"));
      return group.mapTo(gui.View.get(), QPoint(0, 0)).x();
    };
    const auto open = [&](std::uint16_t machine, std::uint32_t stamp) {
      gui.OpenBytes(PeBuilder::Pe32()
                        .Machine(machine)
                        .TimeDateStamp(stamp)
                        .AddLaidOutSection(".text", 0x1800, 0x1800)
                        .EntryPoint(0x1010)
                        .Build());
      ShowPage(gui, "PageControl1", "TabPE");
      ShowPage(gui, "PageControl2", "TabFileHd");
    };
    open(0x8664, 0);
    const int left = groupLeft();
    for (const char* stamp : {"1", "7FFFFFFF", "FFFFFFFF", "4A5B6C7D", "0"}) {
      gui.Type("EdDateStamp", QString::fromLatin1(stamp));
      QCOMPARE(groupLeft(), left);
    }
    // The typing may leave edits pending (on some systems the box loses the focus between
    // texts, which ends a stretch): they are dropped, not saved.
    gui.Dialogs.Answers = {DialogAnswer::Discard};
    gui.Trigger("MnuCloseFile");
    open(0x01C0, 0xFFFFFFFF);  // "ARM little endian", the longest name
    QCOMPARE(groupLeft(), left);
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::RenderingTest)
#include "rendering_test.moc"
