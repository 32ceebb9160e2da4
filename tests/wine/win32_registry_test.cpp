#include "platform/win32/win32_registry.h"

#include <gtest/gtest.h>

namespace zentara {
namespace {

// The registration logic's tests run against an in-memory registry that is meant to behave as
// this one does; these cases hold the real registry to the same behaviour.
class Win32RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* key : {"ZentaraRegistryTest\\A\\B", "ZentaraRegistryTest\\A",
                            "ZentaraRegistryTest\\Long", "ZentaraRegistryTest"}) {
      registry_.DeleteKey(RegistryKey::ClassesRoot, key);
    }
  }

  Win32Registry registry_;
};

TEST_F(Win32RegistryTest, BehavesAsTheInMemoryRegistryAssumes) {
  const RegistryOptions readWrite64{RegistryAccess::ReadWrite, RegistryView::Wide64};
  const auto key =
      registry_.CreateKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A\\B", readWrite64);
  ASSERT_TRUE(key);
  EXPECT_TRUE(registry_.SetDefaultValue(*key, "text"));
  EXPECT_TRUE(registry_.SetStringValue(*key, "ThreadingModel", "Apartment"));
  registry_.CloseKey(*key);

  const auto text =
      registry_.QueryDefaultValue(RegistryKey::ClassesRoot, "zentararegistrytest\\a\\b", 260);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text, "text");
  EXPECT_EQ(text->Size, 5u);

  const auto unset =
      registry_.QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A", 260);
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->Text, "");
  EXPECT_EQ(unset->Size, 1u);
  EXPECT_FALSE(
      registry_.QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\None", 260));

  const auto longKey = registry_.CreateKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\Long");
  ASSERT_TRUE(longKey);
  registry_.SetDefaultValue(*longKey, std::string(260, 'x'));
  registry_.CloseKey(*longKey);
  EXPECT_FALSE(
      registry_.QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\Long", 260));
  EXPECT_TRUE(
      registry_.QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\Long", 261));

  EXPECT_TRUE(registry_.OpenKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A", readWrite64)
                  .has_value());
  EXPECT_FALSE(registry_.OpenKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\None"));

  EXPECT_FALSE(registry_.DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A",
                                   RegistryView::Wide64));  // it has a subkey
  EXPECT_TRUE(registry_.DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A\\B",
                                  RegistryView::Wide64));
  EXPECT_TRUE(registry_.DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A"));
  EXPECT_FALSE(registry_.DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A"));
}

}  // namespace
}  // namespace zentara
