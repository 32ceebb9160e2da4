#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zentara {

// The resources that the running program carries in its own file.
class ProgramResources {
 public:
  virtual ~ProgramResources() = default;

  // The bytes of the resource of that type and name; nothing when the program has none.
  virtual std::optional<std::vector<std::uint8_t>> Find(std::string_view type,
                                                        std::string_view name) = 0;
};

}  // namespace zentara
