/*
 * Builds the Section Header tab. It holds a SectionTabWidget whose own tab bar draws each caption
 * from the tab's data. Each SectionPage is placed by fixed pixel positions: a label and a
 * FieldEdit per section field, and a check box per characteristics flag in a group. AddSectionPage
 * stores the raw caption as tab data and an escaped copy as the tab text. The bar measures and
 * paints only from the data, so the doubled ampersands never show.
 */
#include "app/main_window/section_pages.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/main_window/field_edit.h"
#include "app/main_window/flag_check_box.h"
#include "app/widgets/app_style.h"
#include "fields/characteristics.h"
#include "fields/field_table.h"

namespace zentara {
namespace {

// Placement of the page's controls, in pixels.
constexpr int kFirstRowTop = 24;
constexpr int kRowStep = 26;
constexpr int kLabelLeft = 16;
constexpr int kLabelWidth = 170;
// With these values, the labels start at x 16, the boxes at 186, and the group at 346 (186 + 130 +
// 30).
constexpr int kBoxLeft = kLabelLeft + kLabelWidth;
constexpr int kBoxWidth = 130;
constexpr int kBoxHeight = 22;
constexpr int kGroupLeft = kBoxLeft + kBoxWidth + 30;
constexpr int kGroupWidth = 300;
constexpr int kFlagTop = 24;
// Flag rows sit 20 pixels apart, starting 24 pixels below the top of the group.
constexpr int kFlagStep = 20;
// Where the caption of a tab is written, from the tab's top-left corner.
constexpr QPoint kCaptionOffset{8, 3};

class SectionTabBar final : public QTabBar {
 public:
  explicit SectionTabBar(QWidget* parent) : QTabBar(parent) {}

 protected:
  // The tab is widened to fit the unescaped caption, plus the offset on both sides. A caption 60
  // pixels wide asks for at least 76.
  QSize tabSizeHint(int index) const override {
    const QSize size = QTabBar::tabSizeHint(index);
    const int textWidth = fontMetrics().horizontalAdvance(CaptionAt(index));
    return {std::max(size.width(), textWidth + 2 * kCaptionOffset.x()), size.height()};
  }

  // Each tab's frame is drawn with its text cleared, so the escaped text never appears. The
  // caption from the data is then drawn over it, the current tab in the active colour and the
  // others in black.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab option;
      initStyleOption(&option, i);
      option.text.clear();
      painter.drawControl(QStyle::CE_TabBarTab, option);
      painter.setPen(i == currentIndex() ? kActiveTabColor : QColor(Qt::black));
      const QRect rect = tabRect(i);
      painter.drawText(rect.adjusted(kCaptionOffset.x(), kCaptionOffset.y(), 0, 0),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, CaptionAt(i));
    }
  }

 private:
  // The tab data holds the caption as given, without the escaping.
  QString CaptionAt(int index) const { return tabData(index).toString(); }
};

}  // namespace

SectionPage::SectionPage(QWidget* parent) : QWidget(parent) {
  const QFont pageFont = SectionPageFont();
  const auto fields = SectionFieldTable();
  for (std::size_t k = 0; k < kSectionBoxCount; ++k) {
    // Row k sits at 24 + 26k, so k = 2 is at y 76.
    const int top = kFirstRowTop + static_cast<int>(k) * kRowStep;
    auto* label = new QLabel(QString::fromLatin1(fields[k].Caption), this);
    label->setFont(pageFont);
    SetTextColor(*label, kCaptionColor);
    label->setGeometry(kLabelLeft, top, kLabelWidth, kBoxHeight);
    auto* box = new FieldEdit(kSectionFieldMaxLength, this);
    box->setFont(NumberFont());
    box->setGeometry(kBoxLeft, top, kBoxWidth, kBoxHeight);
    // Boxes keeps the order of the section field table.
    Boxes[k] = box;
  }

  auto* group = new QGroupBox(QStringLiteral("C&haracteristics"), this);
  const auto flags = SectionCharacteristicFlags();
  for (std::size_t m = 0; m < kSectionFlagCount; ++m) {
    auto* box = new FlagCheckBox(QString::fromLatin1(flags[m].Caption), group);
    box->setFont(pageFont);
    SetTextColor(*box, kFlagColor);
    // Each check box is inset 12 pixels on both sides of the group, so it is 276 wide.
    box->setGeometry(12, kFlagTop + static_cast<int>(m) * kFlagStep, kGroupWidth - 24, kFlagStep);
    Flags[m] = box;
  }
  // The group's height fits every flag row plus 10. With 13 flags, that is 24 + 13×20 + 10 = 294.
  group->setGeometry(kGroupLeft, 8, kGroupWidth,
                     kFlagTop + static_cast<int>(kSectionFlagCount) * kFlagStep + 10);
  // The minimum width reaches past the group: 346 + 300 + 16 = 662.
  setMinimumSize(kGroupLeft + kGroupWidth + 16, group->geometry().bottom() + 12);
}

SectionTabWidget::SectionTabWidget(QWidget* parent) : QTabWidget(parent) {
  // The custom bar is installed in the constructor, before any tab is added.
  setTabBar(new SectionTabBar(this));
  setUsesScrollButtons(true);
}

void SectionTabWidget::AddSectionPage(SectionPage* page, const QString& caption) {
  // The bar shows the caption as given; "&" in a name from the file must not become a mnemonic.
  QString escaped = caption;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  const int index = addTab(page, escaped);
  // The data keeps the unescaped caption, which both the painting and Caption read.
  tabBar()->setTabData(index, caption);
}

// Reads the tab data, so it returns the name without the doubled ampersands.
QString SectionTabWidget::Caption(int index) const { return tabBar()->tabData(index).toString(); }

QWidget* BuildSectionHeaderPage(SectionHeaderWidgets& out) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  out.PageControl3 = new SectionTabWidget(page);
  out.PageControl3->setObjectName(QStringLiteral("PageControl3"));
  // The tabs take all the spare height; the button keeps its natural size on the left.
  layout->addWidget(out.PageControl3, 1);
  // The menus keep their letters: Alt+W is the Show menu's, Alt+S the Shell menu's.
  out.ButView = new QPushButton(QStringLiteral("&View"), page);
  out.ButView->setObjectName(QStringLiteral("ButView"));
  out.ButView->setToolTip(QStringLiteral("View Section Body"));
  layout->addWidget(out.ButView, 0, Qt::AlignLeft);
  return page;
}

}  // namespace zentara
