#pragma once

class QAbstractItemView;
class QWidget;

namespace zentara {

// Shows the user which field a message is about when the message names none: every tab page that
// holds the field comes to the front, and the field takes the focus with its text selected.
void PointOutField(QWidget& field);

// The same for a row of a list: its pages come to the front, and the list takes the focus with
// the row selected and scrolled into sight (the list too, when a page scrolls).
void PointOutRow(QAbstractItemView& list, int row);

}  // namespace zentara
