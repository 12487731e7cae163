/*
 * Keeps shared objects in a map under random ids, with one mutex held for each access to the map.
 * Entries leave through close, which also runs the object's close action, or through clear, which
 * only drops the references.
 */
#include "support/resource_store.h"

#include "support/random.h"

namespace veltrane {

ResourceId ResourceStore::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(m_mutex);
  ResourceId id;
  // Draws again while the id is taken, so an existing entry is not displaced.
  do id = random_u32();
  while (m_entries.contains(id));
  m_entries.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceStore::get(ResourceId id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(id);
  return it == m_entries.end() ? nullptr : it->second;
}

bool ResourceStore::close(ResourceId id) {
  std::shared_ptr<Resource> resource;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return false;
    resource = std::move(it->second);
    m_entries.erase(it);
  }
  // Outside the lock: a close action may release objects that take other locks.
  resource->on_closed();
  return true;
}

void ResourceStore::clear() {
  std::map<ResourceId, std::shared_ptr<Resource>> entries;
  {
    std::lock_guard lock(m_mutex);
    // The swapped-out map is destroyed after the lock is released, so destructors run outside it.
    entries.swap(m_entries);
  }
}

std::size_t ResourceStore::size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

}  // namespace veltrane
