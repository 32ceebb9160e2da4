/*
 * Tests SwitchContextMenu against a WindowsContextMenuRegistration built on an in-memory registry,
 * file system, system info and resources. Switching on must leave the same keys as a click on the
 * menu item. Switching to a state already reached must change nothing. Failures must come back as
 * the item's messages, with Reached set to false.
 */
#include "shell/context_menu_switch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell_layers.h"
#include "shell/windows_context_menu.h"

namespace zentara {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The switch that installers call, on the verb way of x64 Windows with the registry in memory.
class ContextMenuSwitchTest : public ::testing::Test {
 protected:
  // The system offers the extended key delete function, which switching off needs; the last test
  // removes it to make that step fail.
  void SetUp() override {
    system_.Path = "C:\\Program Files\\Zentara\\zentara.exe";
    system_.Functions = {"kernel32!GetNativeSystemInfo",
                         "advapi32!" + std::string(kExtendedKeyDelete)};
    system_.Architecture = kProcessorArchitectureAmd64;
  }

  // What a click on the item writes, for comparison with what the switch writes.
  std::vector<std::string> KeysAfterAClick() {
    MemoryRegistry registry;
    MemoryFileSystem files;
    MemoryProgramResources resources;
    // A separate registration with its own registry but the same system_, so the click starts from
    // an empty registry.
    WindowsContextMenuRegistration clicked{{registry, files, system_, resources}};
    clicked.MnuContextMenuClick();
    return registry.Dump();
  }

  MemoryRegistry registry_;
  MemoryFileSystem files_;
  MemorySystemInfo system_;
  MemoryProgramResources resources_;
  // Declared after the members it refers to, so those are constructed first.
  WindowsContextMenuRegistration registration_{{registry_, files_, system_, resources_}};
};

TEST_F(ContextMenuSwitchTest, WritesWhatTheItemWritesAndLeavesAReachedStateAlone) {
  // Switching off while nothing is registered counts as already reached and writes nothing.
  const ContextMenuSwitchResult alreadyOff = SwitchContextMenu(registration_, false);
  EXPECT_TRUE(alreadyOff.Reached);
  EXPECT_THAT(registry_.Dump(), IsEmpty());

  const ContextMenuSwitchResult on = SwitchContextMenu(registration_, true);
  EXPECT_TRUE(on.Reached);
  EXPECT_THAT(on.Messages, IsEmpty());
  const std::vector<std::string> keys = registry_.Dump();
  EXPECT_EQ(keys, KeysAfterAClick());

  // On again: the entry stays as it is instead of being switched off.
  EXPECT_TRUE(SwitchContextMenu(registration_, true).Reached);
  EXPECT_EQ(registry_.Dump(), keys);

  const ContextMenuSwitchResult off = SwitchContextMenu(registration_, false);
  EXPECT_TRUE(off.Reached);
  EXPECT_FALSE(registry_.HasKey("HKCR\\*\\shell\\Zentara"));
}

TEST_F(ContextMenuSwitchTest, ASwitchOnThatFailsGivesTheItemsMessage) {
  // Creating the item's key fails, so the switch reports that it was not reached and returns the
  // message the item shows.
  registry_.Fail(RegistryOperation::CreateKey, "HKCR\\*\\shell\\Zentara");
  const ContextMenuSwitchResult on = SwitchContextMenu(registration_, true);
  EXPECT_FALSE(on.Reached);
  EXPECT_THAT(on.Messages,
              ElementsAre(UserMessage{"Unable to create reg key *\\shell\\Zentara. You may need to "
                                      "run this program as Administrator",
                                      "Error", MessageIcon::Error, MessageButtons::Ok}));
}

TEST_F(ContextMenuSwitchTest, ASwitchOffThatFailsGivesTheItemsMessage) {
  SwitchContextMenu(registration_, true);
  // system_ is held by reference, so removing the function here is seen by registration_.
  system_.Functions.erase("advapi32!" + std::string(kExtendedKeyDelete));
  const ContextMenuSwitchResult off = SwitchContextMenu(registration_, false);
  EXPECT_FALSE(off.Reached);
  EXPECT_THAT(off.Messages, ElementsAre(UserMessage{"Unable to get address of RegDeleteKeyEx",
                                                    "Error", MessageIcon::Error,
                                                    MessageButtons::Ok}));
  // The failed switch leaves in place the key that the earlier switch on created.
  EXPECT_TRUE(registry_.HasKey("HKCR\\*\\shell\\Zentara"));
}

}  // namespace
}  // namespace zentara
