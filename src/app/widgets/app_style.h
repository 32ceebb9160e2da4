#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace zentara {

// The colours the pages use to tell captions, derived words and flags apart.
inline const QColor kCaptionColor{0x00, 0x00, 0xFF};  // field captions
inline const QColor kDerivedColor{0x00, 0x80, 0x00};  // machine, magic, date, managed-code labels
inline const QColor kFlagColor{0x80, 0x00, 0x00};     // section check boxes
inline const QColor kActiveTabColor{0x00, 0x80, 0x00};
inline const QColor kValueColor{0x00, 0x00, 0x00};  // numbers, the file offset and size labels
inline const QColor kStopColor{0xC0, 0x00, 0x00};   // where and why a report's walk stopped

// The widget's text colour while it is enabled; disabled, it is grey as every disabled control.
void SetTextColor(QWidget& widget, const QColor& color);
// A font whose characters all have one width wherever the program runs: the system's fixed font
// when what it matches is fixed pitch, else the first installed fixed-pitch family.
QFont FixedPitchFont();
// Numbers line up in a fixed-pitch font.
QFont NumberFont();
// The face of the section pages' labels and check boxes.
QFont SectionPageFont();

// The program's look: one style and palette on every platform.
void ApplyApplicationStyle();

}  // namespace zentara
