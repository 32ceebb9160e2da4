/*
 * Checks the main window's context-menu item in three ways. Its caption follows what the
 * registration reports each time the window is activated. A click shows the messages the click
 * returns, in order, and takes the caption it reports. With a freedesktop registration over
 * in-memory files, the item writes and removes a desktop entry. The first two tests steer
 * gui.ContextMenu directly through Registered and NextClick; the third hands a
 * FreedesktopContextMenuRegistration to the GuiFixture constructor instead.
 */
#include <QTest>

#include "app/gui_fixture.h"
#include "app/message_printing.h"
#include "platform/memory/memory_shell_layers.h"
#include "shell/freedesktop_context_menu.h"

namespace zentara::testing {
namespace {

class ContextMenuGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryActivationAsksTheSystemForTheCaption() {
    GuiFixture gui;
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
    // Nothing in the window changes here, so the new caption after the next activation can only
    // come from asking the registration again.
    gui.ContextMenu.Registered = true;  // switched from outside
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
  }

  void AClickShowsItsMessagesInOrderAndTakesTheCaption() {
    GuiFixture gui;
    gui.View->FormActivate();

    const UserMessage first{"first", "Warning", MessageIcon::None, MessageButtons::Ok};
    const UserMessage second{"second", "Error", MessageIcon::Error, MessageButtons::Ok};
    // The next click returns these two messages and "Turn Off" as its caption; a nullopt in place
    // of the caption, as below, stands for a switch that returned none.
    gui.ContextMenu.NextClick = {{first, second}, std::string("Turn Off Context Menu")};
    gui.Trigger("MnuContextMenu");
    QCOMPARE(gui.ContextMenu.Clicks, 1);
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{first, second}));
    // The first message is shown over the main window itself.
    QCOMPARE(gui.Dialogs.Shown[0].Owner, gui.View.get());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));

    // A switch that stopped early leaves the caption as it was.
    gui.ContextMenu.NextClick = {{second}, std::nullopt};
    gui.Trigger("MnuContextMenu");
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
  }

  void TheItemSwitchesTheFreedesktopEntries() {
    MemoryFileSystem files;
    MemorySystemInfo system;
    system.Path = "/opt/zentara/zentara";
    // Entries are written under the data directory given here, into the in-memory files, so the
    // test can see what a switch created or removed.
    FreedesktopContextMenuRegistration registration("/home/u/.local/share", files, system);
    const std::string desktopEntry = "/home/u/.local/share/applications/zentara.desktop";
    GuiFixture gui(registration);
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
    gui.Trigger("MnuContextMenu");
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
    QVERIFY(files.Files().contains(desktopEntry));
    gui.Trigger("MnuContextMenu");
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
    // Turning the item off removes the entry and leaves no other file behind.
    QVERIFY(files.Files().empty());
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::ContextMenuGuiTest)
#include "context_menu_gui_test.moc"
