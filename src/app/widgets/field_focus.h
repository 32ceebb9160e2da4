#pragma once

class QWidget;

namespace zentara {

// Shows the user which field a message is about when the message names none: every tab page that
// holds the field comes to the front, and the field takes the focus with its text selected.
void PointOutField(QWidget& field);

}  // namespace zentara
