#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zentara {

// Runs a handler whenever a page becomes visible, however it came to be shown: what a page shows
// is built when the user first looks at it.
class ShowHook final : public QObject {
 public:
  ShowHook(QWidget& page, std::function<void()> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> handler_;
};

}  // namespace zentara
