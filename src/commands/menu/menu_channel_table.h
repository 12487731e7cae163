#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/page_channel.h"

namespace veltrane {

// Menu id to the page channel that hears its activations, shared by all web views. The last
// registration under an id wins. Safe from any thread.
class MenuChannelTable {
 public:
  void store(const std::string& id, std::shared_ptr<PageChannel> channel);
  std::shared_ptr<PageChannel> find(const std::string& id) const;
  // Drops the entry under `id` only while it is still `channel`: an item that goes away must not
  // take the channel of a later item with the same id with it.
  void remove(const std::string& id, const PageChannel* channel);

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<PageChannel>, std::less<>> m_channels;
};

}  // namespace veltrane
