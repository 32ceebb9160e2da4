#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/gui_fixture.h"
#include "app/message_printing.h"
#include "shell/context_menu_registration.h"

namespace zentara::testing {
namespace {

class FakeRegistration final : public ContextMenuRegistration {
 public:
  bool Registered = false;
  ContextMenuClickResult NextClick;
  int Clicks = 0;

  bool IsContextMenuRegistered() override { return Registered; }
  ContextMenuClickResult MnuContextMenuClick() override {
    ++Clicks;
    return NextClick;
  }
};

class ContextMenuGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryActivationAsksTheSystemForTheCaption() {
    GuiFixture gui;
    auto fake = std::make_unique<FakeRegistration>();
    FakeRegistration& registration = *fake;
    gui.View->SetContextMenuRegistration(std::move(fake));
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
    registration.Registered = true;  // switched from outside
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
  }

  void AClickShowsItsMessagesInOrderAndTakesTheCaption() {
    GuiFixture gui;
    auto fake = std::make_unique<FakeRegistration>();
    FakeRegistration& registration = *fake;
    gui.View->SetContextMenuRegistration(std::move(fake));
    gui.View->FormActivate();

    const UserMessage first{"first", "Warning", MessageIcon::None, MessageButtons::Ok};
    const UserMessage second{"second", "Error", MessageIcon::Error, MessageButtons::Ok};
    registration.NextClick = {{first, second}, std::string("Turn Off Context Menu")};
    gui.Trigger("MnuContextMenu");
    QCOMPARE(registration.Clicks, 1);
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{first, second}));
    QCOMPARE(gui.Dialogs.Shown[0].Owner, gui.View.get());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));

    // A switch that stopped early leaves the caption as it was.
    registration.NextClick = {{second}, std::nullopt};
    gui.Trigger("MnuContextMenu");
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
  }

  void OnLinuxTheItemSwitchesTheDesktopEntry() {
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    {
      GuiFixture gui;
      gui.View->FormActivate();
      QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
      gui.Trigger("MnuContextMenu");
      QVERIFY(gui.Dialogs.Shown.empty());
      QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
      const std::filesystem::path applications =
          std::filesystem::path(dataHome.path().toStdString()) / "applications";
      QVERIFY(!std::filesystem::is_empty(applications));
      gui.Trigger("MnuContextMenu");
      QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
      QVERIFY(std::filesystem::is_empty(applications));
    }
    qunsetenv("XDG_DATA_HOME");
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::ContextMenuGuiTest)
#include "context_menu_gui_test.moc"
