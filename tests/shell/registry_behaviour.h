#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "shell/registry.h"

namespace zentara {

using RegistryFactory = std::function<std::unique_ptr<Registry>()>;

// What the registration logic relies on the registry to do. The logic's tests run against the
// in-memory registry, so these cases run against it and against the system's registry (under
// Wine) alike: a double that drifts from the real one fails here. Every key lies below a scratch
// key of its own under HKEY_CLASSES_ROOT, removed again after each case.
class RegistryBehaviour : public ::testing::TestWithParam<RegistryFactory> {
 protected:
  void SetUp() override;
  void TearDown() override;

  Registry& registry() { return *registry_; }

 private:
  std::unique_ptr<Registry> registry_;
};

}  // namespace zentara
