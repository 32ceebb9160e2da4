#include "app/widgets/app_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace zentara {
namespace {

const QColor kDisabledTextColor{0x8C, 0x92, 0x9B};

}  // namespace

void SetTextColor(QWidget& widget, const QColor& color) {
  // The disabled group keeps the program's grey, so that a disabled control looks disabled.
  QPalette palette = widget.palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, color);
    palette.setColor(group, QPalette::Text, color);
  }
  widget.setPalette(palette);
}

QFont FixedPitchFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // The system's answer may be a family that is not there (Courier New on a bare Windows or under
  // Wine), and what stands in for it need not be fixed pitch: check what was matched.
  if (QFontInfo(font).fixedPitch()) return font;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isFixedPitch(family) || !QFontDatabase::isSmoothlyScalable(family)) continue;
    font.setFamily(family);
    if (QFontInfo(font).fixedPitch()) return font;
  }
  return font;
}

QFont NumberFont() { return FixedPitchFont(); }

QFont SectionPageFont() {
  QFont font(QStringLiteral("Times New Roman"), 8);
  font.setStyleHint(QFont::Serif);
  return font;
}

void ApplyApplicationStyle() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, QColor(0xF4, 0xF5, 0xF7));
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF1, 0xF5));
  palette.setColor(QPalette::Highlight, QColor(0x2F, 0x6F, 0xD6));
  palette.setColor(QPalette::Button, QColor(0xEC, 0xEE, 0xF1));
  // The backgrounds above are light whatever the desktop's theme, so the text must be dark too;
  // disabled text stays grey, or a disabled menu item would look like any other.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
    palette.setColor(QPalette::Active, role, kValueColor);
    palette.setColor(QPalette::Inactive, role, kValueColor);
    palette.setColor(QPalette::Disabled, role, kDisabledTextColor);
  }
  palette.setColor(QPalette::HighlightedText, Qt::white);
  QApplication::setPalette(palette);
  qApp->setStyleSheet(
      QStringLiteral("QLineEdit { padding: 2px 4px; border: 1px solid #C3C8D0; border-radius: 3px;"
                     "  background: white; selection-background-color: #2F6FD6; }"
                     "QLineEdit:focus { border: 1px solid #2F6FD6; }"
                     "QLineEdit:read-only { background: #F0F2F5; }"
                     "QLineEdit:disabled { background: #ECEEF1; color: #6A7280; }"
                     "QGroupBox { font-weight: 600; border: 1px solid #D3D7DE; border-radius: 5px;"
                     "  margin-top: 10px; padding-top: 6px; }"
                     "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
                     "QTabWidget::pane { border: 1px solid #D3D7DE; border-radius: 4px; top: -1px;"
                     "  background: #FBFBFC; }"
                     "QPushButton { padding: 4px 14px; }"));
}

}  // namespace zentara
