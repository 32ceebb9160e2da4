/*
 * Runs the shared registry behaviour cases against the in-memory registry, then checks two things
 * only the double offers. A key handle stops taking writes once it is closed. A key can be marked
 * so that it opens only for reading.
 */
#include "platform/memory/memory_registry.h"

#include <gtest/gtest.h>

#include "shell/registry_behaviour.h"

namespace zentara {
namespace {

// The factory is called once per case from SetUp, so every case gets a fresh, empty
// MemoryRegistry.
INSTANTIATE_TEST_SUITE_P(Memory, RegistryBehaviour, ::testing::Values([] {
                           return std::unique_ptr<Registry>(std::make_unique<MemoryRegistry>());
                         }));

// What the double adds for the tests of the logic: a closed key stays closed, and keys can be
// made read-only as for a user without write rights.
TEST(MemoryRegistry, AClosedKeyTakesNoWrites) {
  MemoryRegistry registry;
  const auto key = registry.CreateKey(RegistryKey::ClassesRoot, "A\\B\\C");
  ASSERT_TRUE(key);
  EXPECT_TRUE(registry.SetDefaultValue(*key, "text"));
  // The stored default value keeps its terminating NUL, 5 bytes for "text", and the lower-case
  // lookup path still finds the key created as A\B\C.
  EXPECT_EQ(registry.Value("HKCR\\a\\b\\c", ""), std::string("text\0", 5));
  registry.CloseKey(*key);
  EXPECT_EQ(registry.OpenKeyCount(), 0u);
  EXPECT_FALSE(registry.SetDefaultValue(*key, "closed"));
  EXPECT_EQ(registry.Value("HKCR\\a\\b\\c", ""), std::string("text\0", 5));
}

TEST(MemoryRegistry, KeysWithoutWriteAccessOpenOnlyForReading) {
  MemoryRegistry registry;
  registry.AddKey("HKCR\\Locked");
  registry.DenyWriteAccess("HKCR\\Locked");
  const auto readable = registry.OpenKey(RegistryKey::ClassesRoot, "Locked");
  ASSERT_TRUE(readable);
  EXPECT_FALSE(registry.SetDefaultValue(*readable, "x"));
  registry.CloseKey(*readable);
  // The plain open above succeeded, so the denial applies only to a read-write open, and create
  // and delete fail the same way.
  EXPECT_FALSE(registry.OpenKey(RegistryKey::ClassesRoot, "Locked",
                                {RegistryAccess::ReadWrite, RegistryView::Wide64}));
  EXPECT_FALSE(registry.CreateKey(RegistryKey::ClassesRoot, "Locked"));
  EXPECT_FALSE(registry.DeleteKey(RegistryKey::ClassesRoot, "Locked"));
  EXPECT_EQ(registry.Calls().back(), "DeleteKey HKCR\\Locked -> failed");
}

}  // namespace
}  // namespace zentara
