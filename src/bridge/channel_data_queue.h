#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/channel_payload.h"

namespace veltrane {

using ChannelDataId = std::uint32_t;

// The first id from `candidate` on, wrapping past the largest, for which `in_use` is false.
// Callers guarantee that some id is free.
ChannelDataId next_free_data_id(ChannelDataId candidate, const std::function<bool(ChannelDataId)>& in_use);

// Large channel payloads waiting for the page to fetch them, per web-view label. Every method is
// safe from any thread; the one lock is held for one map operation only.
class ChannelDataQueue {
 public:
  // Stores `payload` under the label's next free data id and returns that id.
  ChannelDataId push(const std::string& label, ChannelPayload payload);
  // Removes and returns the entry; nullopt when the label has no such entry.
  std::optional<ChannelPayload> take(std::string_view label, ChannelDataId id);
  // Drops everything queued for the label (its web view is gone).
  void discard(std::string_view label);
  // How many payloads wait for the label; for diagnostics and tests.
  std::size_t size(std::string_view label) const {
    std::lock_guard lock(m_mutex);
    auto entries = m_by_label.find(label);
    return entries == m_by_label.end() ? 0 : entries->second.payloads.size();
  }

 private:
  struct Entries {
    std::unordered_map<ChannelDataId, ChannelPayload> payloads;
    ChannelDataId next_id = 0;
  };

  mutable std::mutex m_mutex;
  std::map<std::string, Entries, std::less<>> m_by_label;
};

}  // namespace veltrane
