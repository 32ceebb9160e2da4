/*
 * Defines the registry contract cases, which run against whichever registry the factory parameter
 * supplies. SetUp builds a new registry from the parameter before each case. TearDown deletes the
 * scratch keys afterwards. The cases cover creating missing parent keys, names that ignore case,
 * default values that read back with their terminating NUL, the buffer a query needs and the
 * refusal to delete a key that still has subkeys.
 */
#include "shell/registry_behaviour.h"

#include <string>

namespace zentara {
namespace {

// Read-write access in the 64-bit view, for the calls that name their options; the other calls
// leave the options out.
constexpr RegistryOptions kReadWrite64{RegistryAccess::ReadWrite, RegistryView::Wide64};

}  // namespace

void RegistryBehaviour::SetUp() { registry_ = GetParam()(); }

void RegistryBehaviour::TearDown() {
  // Deepest key first, because DeleteKey refuses a key that still has subkeys, as the last case
  // shows. Return values are ignored, because a case may not have created every key.
  for (const char* key : {"ZentaraRegistryTest\\A\\B", "ZentaraRegistryTest\\A",
                          "ZentaraRegistryTest\\Long", "ZentaraRegistryTest"}) {
    registry_->DeleteKey(RegistryKey::ClassesRoot, key);
  }
}

TEST_P(RegistryBehaviour, CreateMakesTheKeysAboveAndNamesIgnoreCase) {
  const auto key =
      registry().CreateKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A\\B", kReadWrite64);
  ASSERT_TRUE(key);
  registry().CloseKey(*key);

  const auto above = registry().OpenKey(RegistryKey::ClassesRoot, "zentararegistrytest\\a");
  ASSERT_TRUE(above);
  registry().CloseKey(*above);
  // Creating a key that already exists succeeds and returns a handle, even when the case of the
  // name differs.
  const auto again = registry().CreateKey(RegistryKey::ClassesRoot, "ZENTARAREGISTRYTEST\\A\\B");
  ASSERT_TRUE(again);  // an existing key opens
  registry().CloseKey(*again);
  EXPECT_FALSE(registry().OpenKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\None"));
}

TEST_P(RegistryBehaviour, DefaultValuesReadWithTheirSizeAndTerminatingNul) {
  const auto key =
      registry().CreateKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A\\B", kReadWrite64);
  ASSERT_TRUE(key);
  EXPECT_TRUE(registry().SetDefaultValue(*key, "text"));
  EXPECT_TRUE(registry().SetStringValue(*key, "ThreadingModel", "Apartment"));
  registry().CloseKey(*key);

  const auto text =
      registry().QueryDefaultValue(RegistryKey::ClassesRoot, "zentararegistrytest\\a\\b", 260);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text, "text");
  // Size counts the NUL: four letters plus one gives 5.
  EXPECT_EQ(text->Size, 5u);

  const auto unset =
      registry().QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A", 260);
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->Text, "");
  // An existing key with no default value still reads successfully, as empty text of size 1, the
  // NUL alone.
  EXPECT_EQ(unset->Size, 1u);
  EXPECT_FALSE(
      registry().QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\None", 260));
}

TEST_P(RegistryBehaviour, AValueLargerThanTheBufferCannotBeRead) {
  const auto key = registry().CreateKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\Long");
  ASSERT_TRUE(key);
  EXPECT_TRUE(registry().SetDefaultValue(*key, std::string(260, 'x')));
  registry().CloseKey(*key);
  // 260 characters need 261 bytes with the NUL, so a 260-byte buffer fails and a 261-byte buffer
  // reads the whole value.
  EXPECT_FALSE(
      registry().QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\Long", 260));
  const auto whole =
      registry().QueryDefaultValue(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\Long", 261);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Text, std::string(260, 'x'));
  EXPECT_EQ(whole->Size, 261u);
}

TEST_P(RegistryBehaviour, OnlyAKeyWithoutSubkeysIsDeleted) {
  const auto key = registry().CreateKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A\\B");
  ASSERT_TRUE(key);
  registry().CloseKey(*key);

  // A still has the subkey B, so A cannot be deleted until B is gone; after that, a second delete
  // of A fails because A no longer exists.
  EXPECT_FALSE(registry().DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A",
                                    RegistryView::Wide64));
  EXPECT_TRUE(registry().DeleteKey(RegistryKey::ClassesRoot, "zentararegistrytest\\a\\b",
                                   RegistryView::Wide64));
  EXPECT_TRUE(registry().DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A"));
  EXPECT_FALSE(registry().DeleteKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A"));
  EXPECT_FALSE(registry().OpenKey(RegistryKey::ClassesRoot, "ZentaraRegistryTest\\A"));
}

}  // namespace zentara
