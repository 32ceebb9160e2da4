// The Resources page shows icons, cursors and bitmaps as pictures below their rows, each size of a
// group with its caption, and what stands in for a member that cannot be shown; the toolkit's own
// readers decode every icon and cursor of Wine's DLLs.
#include "directories/resources/resource_pictures.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <stdexcept>

#include "app/gui_fixture.h"
#include "app/main_window/resource_pictures/picture_decoding.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/real_files.h"
#include "support/pe_builder.h"
#include "support/picture_resources.h"

namespace zentara::testing {
namespace {

constexpr std::uint32_t kRsrc = 0x2000;

std::vector<std::uint8_t> PngData(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(kPictureColour));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  return {bytes.begin(), bytes.end()};
}

// The rows of the page's list, in the order of the walk (grouped by type as the builder lays
// the tree out).
enum Row {
  kIcon16,
  kIcon32,
  kIconPng,
  kGroup,
  kGroupWithMissingMember,
  kCursor,
  kGroupCursor,
  kBitmap,
  kManifest,
};

std::vector<std::uint8_t> PictureResources() {
  PeBuilder pe = PeBuilder::Pe32();
  pe.EntryPoint(0x1010)
      .AddLaidOutSection(".text", 0x1000, 0x200)
      .AddLaidOutSection(".rsrc", 0x3000, 0x3000, 0x40000040);
  pe.Resources(kRsrc, {
                          {{3, {}}, {1, {}}, 0x0409, IconDib(16, 16, 4)},
                          {{3, {}}, {2, {}}, 0x0409, IconDib(32, 32, 32)},
                          {{3, {}}, {3, {}}, 0x0409, PngData(48)},
                          {{14, {}}, {100, {}}, 0x0409, GroupData(1, {{1}, {2}, {3}})},
                          {{14, {}}, {101, {}}, 0x0409, GroupData(1, {{1}, {9}})},
                          {{1, {}}, {5, {}}, 0x0409, CursorData(7, 9, IconDib(32, 32, 1))},
                          {{12, {}}, {1, {}}, 0x0409, GroupData(2, {{5}})},
                          {{2, {}}, {1, {}}, 0x0409, BitmapDib(20, 10, 8)},
                          {{24, {}}, {1, {}}, 0x0409, {'<', 'a', '/', '>'}},
                      });
  return pe.Build();
}

// Brings the leaf's row to the front and waits for its box of pictures to be ready.
QGroupBox& PicturesOf(const GuiFixture& gui, int row) {
  auto* list = gui.View->findChild<QTreeView*>(QStringLiteral("ReportTable_entries"));
  if (!list) throw std::runtime_error("no list of resources");
  list->setCurrentIndex(list->model()->index(row, 0));
  QGroupBox* box = nullptr;
  const auto ready = [&] {
    box = gui.View->findChild<QGroupBox*>(QStringLiteral("ResourcePictures"));
    return box && !box->findChild<QLabel*>(QStringLiteral("PicturesWaiting"));
  };
  if (!QTest::qWaitFor(ready)) throw std::runtime_error("the pictures were not read");
  QCoreApplication::processEvents();  // the box is shown once it stands in the page
  return *box;
}

struct Shown {
  QString Caption;
  QSize Size;
  QRgb Pixel = 0;
};

std::vector<Shown> ShownPictures(const QGroupBox& box) {
  std::vector<Shown> shown;
  for (int i = 0;; ++i) {
    const auto* picture = box.findChild<QLabel*>(QStringLiteral("Picture_%1").arg(i));
    const auto* caption = box.findChild<QLabel*>(QStringLiteral("PictureCaption_%1").arg(i));
    if (!picture || !caption) return shown;
    const QImage image = picture->pixmap().toImage();
    shown.push_back({caption->text(), image.size(), image.pixel(0, 0)});
  }
}

QString Problem(const QGroupBox& box, int index) {
  const auto* label = box.findChild<QLabel*>(QStringLiteral("PictureProblem_%1").arg(index));
  return label ? label->text() : QString();
}

class ResourcePicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void APicturesRowShowsEachOfItsPicturesWithItsSize() {
    GuiFixture gui;
    gui.OpenBytes(PictureResources());
    gui.PageControl("PageControl1")
        .setCurrentWidget(gui.View->findChild<QWidget*>(QStringLiteral("Report_resources")));
    QCoreApplication::processEvents();

    const struct {
      const char* What;
      int Row;
      std::vector<QString> Captions;
      std::vector<QSize> Sizes;
    } cases[] = {
        {"a group icon",
         kGroup,
         {"16×16, 4-bit\nRT_ICON 1", "32×32, 32-bit\nRT_ICON 2", "48×48, 32-bit\nRT_ICON 3"},
         {{16, 16}, {32, 32}, {48, 48}}},
        {"an icon", kIcon32, {"32×32, 32-bit"}, {{32, 32}}},
        {"a PNG icon", kIconPng, {"48×48, 32-bit"}, {{48, 48}}},
        {"a cursor", kCursor, {"32×32, 1-bit, hotspot 7,9"}, {{32, 32}}},
        {"a group cursor", kGroupCursor, {"32×32, 1-bit, hotspot 7,9\nRT_CURSOR 5"}, {{32, 32}}},
        {"a bitmap", kBitmap, {"20×10, 8-bit"}, {{20, 10}}},
    };
    for (const auto& test : cases) {
      QGroupBox& box = PicturesOf(gui, test.Row);
      QVERIFY2(box.isVisible(), test.What);
      const std::vector<Shown> shown = ShownPictures(box);
      QCOMPARE(shown.size(), test.Captions.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].Caption, test.Captions[i]);
        QCOMPARE(shown[i].Size, test.Sizes[i]);
        QCOMPARE(shown[i].Pixel, kPictureColour);
      }
    }

    // A missing member says so where its picture would be; the others still show.
    QGroupBox& missing = PicturesOf(gui, kGroupWithMissingMember);
    QCOMPARE(ShownPictures(missing).size(), std::size_t{1});
    QCOMPARE(Problem(missing, 1), QStringLiteral("RT_ICON 9: No RT_ICON resource has ID 9"));

    // Other leaves have no pictures, and their details stay as they were.
    QGroupBox& none = PicturesOf(gui, kManifest);
    QVERIFY(!none.isVisible());
    const QList<QGroupBox*> details =
        gui.View->findChild<QWidget*>(QStringLiteral("ReportDetails_entries"))
            ->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(std::any_of(details.begin(), details.end(), [](const QGroupBox* box) {
      return box->title() == QStringLiteral("Manifest") && box->isVisible();
    }));
  }

  // Every group's members, every cursor and every bitmap of the DLLs that carry Wine's own
  // pictures decode to the size their headers give.
  void EveryPictureOfWinesDllsDecodes() {
    const char* const kDlls[] = {"user32.dll", "comctl32.dll", "shell32.dll"};
    for (const RealFileGroup group : {RealFileGroup::Wine64, RealFileGroup::Wine32}) {
      const auto files = RealFiles(group);
      if (files.empty()) QSKIP(RealFilesMissing(group).c_str());
      for (const auto& path : files) {
        if (std::none_of(std::begin(kDlls), std::end(kDlls),
                         [&](const char* name) { return path.filename() == name; })) {
          continue;
        }
        const auto file = OpenFileReadOnly(path);
        QVERIFY(file);
        const LoadedImage image = ReadImage(*file).Image;
        const std::optional<ResourceTree> tree = ReadResourceTree(image, *file);
        QVERIFY(tree);
        int groupMembers = 0;
        for (std::size_t leaf = 0; leaf < tree->Leaves.size(); ++leaf) {
          const ResourceLeaf& at = tree->Leaves[leaf];
          // Icons and cursors are read as the members of their groups.
          if (at.Type.Is(kResourceIcon) || at.Type.Is(kResourceCursor)) continue;
          const ResourcePictures pictures = ReadResourcePictures(image, *file, *tree, leaf);
          const QString where =
              QString::fromStdString(path.string()) + QStringLiteral(" leaf %1").arg(leaf);
          QVERIFY2(!pictures.Stopped, qPrintable(where));
          for (const ResourcePicture& picture : pictures.Pictures) {
            QVERIFY2(picture.File.Problem.empty(),
                     qPrintable(where + QString::fromStdString(": " + picture.File.Problem)));
            QString error;
            const QImage decoded = DecodePicture(picture.File, error);
            QVERIFY2(!decoded.isNull(), qPrintable(where + QStringLiteral(": ") + error));
            QCOMPARE(decoded.size(), QSize(static_cast<int>(picture.File.Width),
                                           static_cast<int>(picture.File.Height)));
            if (picture.MemberId && picture.File.Kind == PictureFile::Format::Icon) ++groupMembers;
          }
        }
        QVERIFY2(groupMembers > 0, path.string().c_str());
      }
    }
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::ResourcePicturesTest)
#include "resource_pictures_test.moc"
