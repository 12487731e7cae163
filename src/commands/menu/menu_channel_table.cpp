/*
 * Maps menu ids to page channels under one mutex, letting go of replaced and removed channels only
 * after the lock is released.
 */
#include "commands/menu/menu_channel_table.h"

namespace veltrane {

void MenuChannelTable::store(const std::string& id, std::shared_ptr<PageChannel> channel) {
  std::shared_ptr<PageChannel> replaced;
  {
    std::lock_guard lock(m_mutex);
    replaced = std::exchange(m_channels[id], std::move(channel));
  }
  // The replaced channel's end notice is sent outside the lock.
}

std::shared_ptr<PageChannel> MenuChannelTable::find(const std::string& id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_channels.find(id);
  return it == m_channels.end() ? nullptr : it->second;
}

void MenuChannelTable::remove(const std::string& id, const PageChannel* channel) {
  std::shared_ptr<PageChannel> removed;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_channels.find(id);
    // The channel serves only for comparing addresses and is not dereferenced. The removed one
    // outlives the lock because its variable is declared before it.
    if (it == m_channels.end() || it->second.get() != channel) return;
    removed = std::move(it->second);
    m_channels.erase(it);
  }
}

}  // namespace veltrane
