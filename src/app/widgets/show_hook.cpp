/*
 * Parented to the page, the hook lives as long as the page, and it calls the handler on every Show
 * event without consuming it.
 */
#include "app/widgets/show_hook.h"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace zentara {

ShowHook::ShowHook(QWidget& page, std::function<void()> handler)
    : QObject(&page), handler_(std::move(handler)) {
  page.installEventFilter(this);
}

bool ShowHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) handler_();
  return QObject::eventFilter(watched, event);
}

}  // namespace zentara
