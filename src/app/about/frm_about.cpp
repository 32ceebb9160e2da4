/*
 * Builds the fixed-size About dialog. It lays out a grid with the application emblem on the left,
 * spanning the title and description rows, and a column of link labels below them. A bottom row
 * holds the version text and the Close button. The links come from a fixed table, and each becomes
 * a rich-text label that opens its target when clicked. The Close button goes through
 * ButCloseClick.
 */
#include "app/about/frm_about.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/app_icon.h"
#include "build_info/version.h"

namespace zentara {
namespace {

// The same size is fixed on the window and handed to AboutBackground, so the painted background
// matches the dialog exactly.
constexpr QSize kWindowSize{460, 300};

// Name becomes the label's object name, Caption its visible text, and Target the anchor's href.
struct DownloadLink {
  const char* Name;
  const char* Caption;
  const char* Target;
};

constexpr DownloadLink kLinks[] = {
    {"LinkLabel1", "Zentara home page", "https://zentara.example.org/"},
    {"LinkLabel2", "Latest release", "https://zentara.example.org/download"},
    {"LinkLabel3", "Source code", "https://zentara.example.org/source"},
};

// The label opens the anchor's target itself, so no click handler is connected. The pointing-hand
// cursor marks it as a link.
QLabel* NewLinkLabel(const DownloadLink& link, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(link.Name));
  label->setTextFormat(Qt::RichText);
  label->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000FF;\">%2</a>")
                     .arg(QString::fromLatin1(link.Target), QString::fromLatin1(link.Caption)));
  label->setOpenExternalLinks(true);
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

}  // namespace

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmAbout"));
  setWindowTitle(QStringLiteral("About Zentara"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // With the fixed-size hint and setFixedSize together, the user cannot resize the dialog.
  setFixedSize(kWindowSize);

  QPalette background = palette();
  background.setBrush(QPalette::Window, AboutBackground(kWindowSize));
  setPalette(background);
  // Makes the dialog fill itself with the palette's Window brush, the background image set just
  // above.
  setAutoFillBackground(true);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(22, 20, 22, 16);
  layout->setHorizontalSpacing(18);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("ImageIcon"));
  icon->setPixmap(ApplicationEmblem(72));
  // The emblem spans rows 0 and 1 of column 0 and is top-aligned, so it sits beside both the title
  // and the description.
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);

  auto* title = new QLabel(QStringLiteral("<b style=\"font-size:15pt\">Zentara</b>"), this);
  title->setObjectName(QStringLiteral("LabelInfo1"));
  layout->addWidget(title, 0, 1);
  auto* info = new QLabel(QStringLiteral("A viewer and editor of PE/COFF executable headers.\n"
                                         "Every field, every section, every flag."),
                          this);
  info->setObjectName(QStringLiteral("LabelInfo2"));
  info->setTextFormat(Qt::PlainText);
  layout->addWidget(info, 1, 1);

  auto* links = new QVBoxLayout;
  auto* heading = new QLabel(QStringLiteral("Latest Download Links:  "), this);
  heading->setObjectName(QStringLiteral("LabelLinks"));
  links->addWidget(heading);
  for (const DownloadLink& link : kLinks) links->addWidget(NewLinkLabel(link, this));
  layout->addLayout(links, 2, 1);

  auto* version = new QLabel(QStringLiteral("Version ") + QString::fromLatin1(kZentaraVersion), this);
  version->setObjectName(QStringLiteral("LabelVersion"));
  version->setTextFormat(Qt::PlainText);
  // The version label and the Close button share cell (3, 1). One is aligned left and the other
  // right, so both fit on the bottom line.
  layout->addWidget(version, 3, 1, Qt::AlignLeft | Qt::AlignBottom);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("ButClose"));
  connect(close, &QPushButton::clicked, this, &TFrmAbout::ButCloseClick);
  layout->addWidget(close, 3, 1, Qt::AlignRight | Qt::AlignBottom);
  // Row 3 takes all spare height, which pushes the version label and the Close button to the
  // bottom edge.
  layout->setRowStretch(3, 1);
}

// Closes the dialog the same way the title bar's close button does.
void TFrmAbout::ButCloseClick() { close(); }

}  // namespace zentara
