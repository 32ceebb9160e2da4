/*
 * Makes the box of pictures shown below a row of the resources report's leaf table.
 * ResourcePictureRows gives a callback that creates a ResourcePicturesBox only for that table.
 * Each box starts a job that reads the resource tree, reads the pictures of one leaf, and decodes
 * each one into a ShownPicture. If the job ends within the quiet time, the tiles are built at
 * once. Otherwise a waiting label shows, and a timer polls until the job has finished. Show then
 * swaps the label for a grid of tiles, or hides the box when there is neither a picture nor a stop
 * reason.
 */
#include "app/main_window/resource_pictures/resource_pictures_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <vector>

#include "app/main_window/loaded_file.h"
#include "app/main_window/resource_pictures/picture_decoding.h"
#include "app/widgets/app_style.h"
#include "directories/resources/resource_pictures.h"
#include "jobs/job.h"

namespace zentara {
namespace {

// The resources report's list of leaves, one row per leaf in the order of the walk.
constexpr const char* kLeafTableKey = "entries";
// The pictures of a few icons are ready by then, and the box appears whole at once; the same
// quiet time as a report page's.
constexpr std::chrono::milliseconds kQuietDecodeTime{30};
// How often, in milliseconds, the box checks whether the job has finished, once the quiet time has
// passed without a result.
constexpr int kDecodePollMs = 20;
// Larger pictures are shown scaled down to this; their captions keep their own size.
constexpr int kShownSide = 256;
// With 8 tiles a row, tile 10 goes to row 1, column 2.
constexpr int kTilesPerRow = 8;

// What one tile shows: an image with its caption, or a problem instead of the image. Member may be
// set in either case.
struct ShownPicture {
  QString Caption;  // the size and depth; empty when Problem says why there is no picture
  QString Member;   // "RT_ICON 2" for a group's member
  QImage Image;
  QString Problem;
};

struct ShownPictures {
  std::vector<ShownPicture> Pictures;
  QString Stopped;
};

// Member is set before any problem is checked, so a group member that cannot be shown still names
// itself. A problem from reading the resource wins over decoding, and the picture is then not
// decoded at all. A picture wider or taller than 256 is scaled to fit: 512×256 becomes 256×128,
// while 48×48 stays as it is.
ShownPicture Decoded(const ResourcePicture& picture) {
  ShownPicture shown;
  if (picture.MemberId) {
    const std::uint32_t type =
        picture.File.Kind == PictureFile::Format::Cursor ? kResourceCursor : kResourceIcon;
    shown.Member = QStringLiteral("%1 %2")
                       .arg(QString::fromLatin1(StandardResourceTypeName(type)))
                       .arg(*picture.MemberId);
  }
  if (!picture.File.Problem.empty()) {
    shown.Problem = QString::fromStdString(picture.File.Problem);
    return shown;
  }
  QString error;
  const QImage image = DecodePicture(picture.File, error);
  if (image.isNull()) {
    shown.Problem = QStringLiteral("Not decoded: ") + error;
    return shown;
  }
  shown.Caption = QString::fromStdString(PictureCaption(picture.File));
  shown.Image =
      image.width() > kShownSide || image.height() > kShownSide
          ? image.scaled(kShownSide, kShownSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
          : image;
  return shown;
}

// Runs on the job's worker. When there is no resource tree, the result is empty, and Show hides
// the box. progress is called before each picture. When it returns false, the pictures decoded so
// far are returned without a stop reason.
ShownPictures ReadAndDecode(const LoadedImage& image, const ByteSource& file, std::size_t leaf,
                            const JobProgress& progress) {
  ShownPictures shown;
  const std::optional<ResourceTree> tree = ReadResourceTree(image, file);
  if (!tree) return shown;
  const ResourcePictures pictures = ReadResourcePictures(image, file, *tree, leaf);
  for (std::size_t i = 0; i < pictures.Pictures.size(); ++i) {
    if (!progress(i, pictures.Pictures.size())) return shown;
    shown.Pictures.push_back(Decoded(pictures.Pictures[i]));
  }
  if (pictures.Stopped) shown.Stopped = QString::fromStdString(*pictures.Stopped);
  return shown;
}

// Label text can be selected with the mouse, so captions and problems can be copied.
QLabel* NewLabel(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A picture with its caption below it, or what stands in for it.
QWidget* NewTile(const ShownPicture& picture, int index, QWidget* parent) {
  // The index makes the object names of each tile unique, for example Picture_3 and
  // PictureCaption_3.
  auto* tile = new QWidget(parent);
  auto* layout = new QVBoxLayout(tile);
  layout->setContentsMargins(4, 4, 4, 4);
  const QString number = QString::number(index);
  // A problem tile shows the text in the stop colour, word-wrapped, with the member's name in
  // front when there is one.
  if (!picture.Problem.isEmpty()) {
    auto* problem =
        NewLabel(picture.Member.isEmpty() ? picture.Problem
                                          : picture.Member + QStringLiteral(": ") + picture.Problem,
                 QStringLiteral("PictureProblem_") + number, tile);
    problem->setWordWrap(true);
    SetTextColor(*problem, kStopColor);
    layout->addWidget(problem);
    return tile;
  }
  // The image takes the stretch and sits at the bottom of its space, so the captions line up below
  // pictures of different heights.
  auto* image = NewLabel({}, QStringLiteral("Picture_") + number, tile);
  image->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  image->setPixmap(QPixmap::fromImage(picture.Image));
  layout->addWidget(image, 1);
  QString caption = picture.Caption;
  if (!picture.Member.isEmpty()) caption += QLatin1Char('\n') + picture.Member;
  layout->addWidget(NewLabel(caption, QStringLiteral("PictureCaption_") + number, tile));
  return tile;
}

// The box of one leaf's pictures, which says it is reading them until the worker has them, and
// hides when there are none.
class ResourcePicturesBox final : public QGroupBox {
 public:
  // The job's lambda captures its own copy of the image and the stream handle, not the LoadedFile.
  // A box for a file without an image or a stream stays hidden and starts no job.
  ResourcePicturesBox(const LoadedFile& file, std::size_t leaf, HandlerRunner run)
      : QGroupBox(QStringLiteral("Pictures")) {
    setObjectName(QStringLiteral("ResourcePictures"));
    if (!file.Image || !file.Stream) {
      hide();
      return;
    }
    job_ = std::make_unique<Job<ShownPictures>>(
        [image = *file.Image, stream = file.Stream, leaf](const JobProgress& progress) {
          return ReadAndDecode(image, *stream, leaf, progress);
        });
    // On this fast path no layout, label or timer exists yet when Show runs.
    if (job_->WaitFor(kQuietDecodeTime)) {
      Show();
      return;
    }
    waiting_ = new QLabel(QStringLiteral("Reading the pictures..."), this);
    waiting_->setObjectName(QStringLiteral("PicturesWaiting"));
    (new QVBoxLayout(this))->addWidget(waiting_);
    // The check runs through run, so an error from the worker's end (raised by Take in Show) is
    // reported there. Because job_ is null once Show has run, a timeout still in the queue after
    // that does nothing.
    QObject::connect(&poll_, &QTimer::timeout, this, [this, run] {
      run([&] {
        if (job_ && job_->Finished()) Show();
      });
    });
    poll_.start(kDecodePollMs);
  }

 private:
  void Show() {
    poll_.stop();
    // Moving the job out leaves job_ null. The job itself goes away when Show returns.
    const std::unique_ptr<Job<ShownPictures>> job = std::move(job_);
    const ShownPictures pictures = job->Take();
    delete waiting_;
    // A widget holds only one layout, so the waiting layout is deleted before the grid's layout is
    // set. On the fast path, both waiting_ and layout() are null.
    delete layout();
    // Nothing to show and no reason why: the box hides instead of standing empty.
    if (pictures.Pictures.empty() && pictures.Stopped.isEmpty()) {
      hide();
      return;
    }
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < pictures.Pictures.size(); ++i) {
      const int index = static_cast<int>(i);
      grid->addWidget(NewTile(pictures.Pictures[i], index, this), index / kTilesPerRow,
                      index % kTilesPerRow, Qt::AlignBottom);
    }
    // The stretch goes to the empty column after the last one, which keeps the tiles packed to the
    // left.
    grid->setColumnStretch(kTilesPerRow, 1);
    layout->addLayout(grid);
    if (!pictures.Stopped.isEmpty()) {
      auto* stopped = NewLabel(QStringLiteral("Stopped: ") + pictures.Stopped,
                               QStringLiteral("PicturesStopped"), this);
      stopped->setAlignment(Qt::AlignLeft);
      stopped->setWordWrap(true);
      SetTextColor(*stopped, kStopColor);
      layout->addWidget(stopped);
    }
  }

  // Null from the moment Show has taken the result.
  std::unique_ptr<Job<ShownPictures>> job_;
  QTimer poll_;
  QLabel* waiting_ = nullptr;
};

}  // namespace

// file is captured by reference, so it must outlive the callback and every box it makes.
std::function<QWidget*(const ReportTable& table, std::size_t reportRow)> ResourcePictureRows(
    const LoadedFile& file, HandlerRunner run) {
  return [&file, run](const ReportTable& table, std::size_t reportRow) -> QWidget* {
    // Only the leaf table gets a box. Its row number is the leaf's index, because that table has
    // one row per leaf in walk order.
    if (table.Key != kLeafTableKey) return nullptr;
    return new ResourcePicturesBox(file, reportRow, run);
  };
}

}  // namespace zentara
