/*
 * Holds payloads per web-view label until they are taken once or discarded with the label. Each
 * operation takes the same lock, so choosing an id and storing under it can't interleave with
 * another push.
 */
#include "bridge/channel_data_queue.h"

namespace veltrane {

// Loops forever if every id is in use.
ChannelDataId next_free_data_id(ChannelDataId candidate, const std::function<bool(ChannelDataId)>& in_use) {
  while (in_use(candidate)) ++candidate;  // unsigned: wraps to 0 after the largest id
  return candidate;
}

ChannelDataId ChannelDataQueue::push(const std::string& label, ChannelPayload payload) {
  std::lock_guard lock(m_mutex);
  auto& entries = m_by_label[label];
  ChannelDataId id = next_free_data_id(
      entries.next_id, [&](ChannelDataId candidate) { return entries.payloads.contains(candidate); });
  entries.payloads.emplace(id, std::move(payload));
  // After id 4294967295 this wraps to 0; if 0 is still waiting, the next push tries 1.
  entries.next_id = id + 1;
  return id;
}

std::optional<ChannelPayload> ChannelDataQueue::take(std::string_view label, ChannelDataId id) {
  std::lock_guard lock(m_mutex);
  auto entries = m_by_label.find(label);
  if (entries == m_by_label.end()) return std::nullopt;
  auto node = entries->second.payloads.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

void ChannelDataQueue::discard(std::string_view label) {
  std::lock_guard lock(m_mutex);
  // The id counter goes too, so a reused label starts again at 0.
  if (auto entries = m_by_label.find(label); entries != m_by_label.end()) m_by_label.erase(entries);
}

}  // namespace veltrane
