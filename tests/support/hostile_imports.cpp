/*
 * Builds a PE32 file whose import directory holds many descriptors that all point at one module
 * name and one empty lookup table, so each extra module costs only its 20-byte descriptor.
 */
#include "support/hostile_imports.h"

#include "support/pe_builder.h"

namespace zentara::testing {

std::vector<std::uint8_t> ImportModuleFlood(std::uint32_t modules) {
  constexpr std::uint32_t kData = 0x2000;
  constexpr std::uint32_t kName = kData;            // 40 letters and a NUL
  constexpr std::uint32_t kTable = kData + 0x40;    // one zero entry: no function
  constexpr std::uint32_t kDescriptors = kData + 0x100;
  constexpr std::uint32_t kDescriptorSize = 20;
  // Covers the 0x100 bytes before the descriptors, plus one descriptor per module and one for the
  // closing zero descriptor; 2 modules give 0x100 + 60 = 316 bytes.
  const std::uint32_t size = 0x100 + kDescriptorSize * (modules + 1);
  // Only the module descriptors are filled here; space for the closing one comes from the section
  // size.
  std::vector<std::uint8_t> descriptors(std::size_t{kDescriptorSize} * modules);
  const auto store = [&](std::size_t at, std::uint32_t value) {
    // Stores the value little-endian, low byte first.
    for (int i = 0; i < 4; ++i) descriptors[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Every descriptor uses the same table for both thunk fields and the same name offset.
  for (std::size_t k = 0; k < modules; ++k) {
    store(kDescriptorSize * k, kTable);       // OriginalFirstThunk
    store(kDescriptorSize * k + 12, kName);   // Name
    store(kDescriptorSize * k + 16, kTable);  // FirstThunk
  }
  std::vector<std::uint8_t> name(40, 'M');
  name.push_back(0);
  return PeBuilder::Pe32()
      .AddLaidOutSection(".text", 0x1000, 0x1000)
      .AddLaidOutSection(".idata", size, size, 0xC0000040)
      .SetBytesAtRva(kName, name)
      .SetBytesAtRva(kDescriptors, std::move(descriptors))
      .Directory(1, kDescriptors, kDescriptorSize)
      .Build();
}

}  // namespace zentara::testing
