#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace veltrane::testing {

// Removes a test's own folder on the way out. The web engine's processes may go on writing or
// pruning inside it for a moment after the web view has gone, so an entry that vanishes or appears
// during the walk is no error: the walk is tried again for a while, and then what is left stays.
inline void remove_tree(const std::filesystem::path& root) {
  using namespace std::chrono_literals;
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(root, error);
    if (!error) return;
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace veltrane::testing
