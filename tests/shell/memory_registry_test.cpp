#include "platform/memory/memory_registry.h"

#include <gtest/gtest.h>

namespace zentara {
namespace {

// The tests of the registration logic rely on the double behaving as the system's registry does.
TEST(MemoryRegistry, BehavesAsTheSystemRegistryWhereTheLogicReliesOnIt) {
  MemoryRegistry registry;
  const auto key = registry.CreateKey(RegistryKey::ClassesRoot, "A\\B\\C");
  ASSERT_TRUE(key);
  EXPECT_TRUE(registry.HasKey("hkcr\\a\\b"));  // intermediate keys, names without case
  EXPECT_TRUE(registry.SetDefaultValue(*key, "text"));
  EXPECT_EQ(registry.Value("HKCR\\a\\b\\c", ""), std::string("text\0", 5));
  registry.CloseKey(*key);
  EXPECT_EQ(registry.OpenKeyCount(), 0u);
  EXPECT_FALSE(registry.SetDefaultValue(*key, "closed"));

  EXPECT_FALSE(registry.DeleteKey(RegistryKey::ClassesRoot, "a\\b"));  // it has a subkey
  EXPECT_TRUE(registry.DeleteKey(RegistryKey::ClassesRoot, "a\\b\\c"));
  EXPECT_TRUE(registry.DeleteKey(RegistryKey::ClassesRoot, "a\\b"));
  EXPECT_FALSE(registry.DeleteKey(RegistryKey::ClassesRoot, "a\\b"));

  const auto unset = registry.QueryDefaultValue(RegistryKey::ClassesRoot, "A", 260);
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->Text, "");
  EXPECT_EQ(unset->Size, 1u);
  EXPECT_FALSE(registry.QueryDefaultValue(RegistryKey::ClassesRoot, "missing", 260));
  registry.PutValue("HKCR\\Long", "", std::string(260, 'x') + '\0');
  EXPECT_FALSE(registry.QueryDefaultValue(RegistryKey::ClassesRoot, "Long", 260));
  EXPECT_TRUE(registry.QueryDefaultValue(RegistryKey::ClassesRoot, "Long", 261));
}

TEST(MemoryRegistry, KeysWithoutWriteAccessOpenOnlyForReading) {
  MemoryRegistry registry;
  registry.AddKey("HKCR\\Locked");
  registry.DenyWriteAccess("HKCR\\Locked");
  const auto readable = registry.OpenKey(RegistryKey::ClassesRoot, "Locked");
  ASSERT_TRUE(readable);
  EXPECT_FALSE(registry.SetDefaultValue(*readable, "x"));
  registry.CloseKey(*readable);
  EXPECT_FALSE(registry.OpenKey(RegistryKey::ClassesRoot, "Locked",
                                {RegistryAccess::ReadWrite, RegistryView::Wide64}));
  EXPECT_FALSE(registry.CreateKey(RegistryKey::ClassesRoot, "Locked"));
  EXPECT_FALSE(registry.DeleteKey(RegistryKey::ClassesRoot, "Locked"));
  EXPECT_EQ(registry.Calls().back(), "DeleteKey HKCR\\Locked -> failed");
}

}  // namespace
}  // namespace zentara
