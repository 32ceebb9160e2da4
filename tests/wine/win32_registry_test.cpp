/*
 * Runs the shared RegistryBehaviour tests against Win32Registry, passing a factory that builds a
 * new Win32Registry on each call.
 */
#include "platform/win32/win32_registry.h"

#include <gtest/gtest.h>

#include "shell/registry_behaviour.h"

namespace zentara {
namespace {

INSTANTIATE_TEST_SUITE_P(Win32, RegistryBehaviour, ::testing::Values([] {
                           return std::unique_ptr<Registry>(std::make_unique<Win32Registry>());
                         }));

}  // namespace
}  // namespace zentara
