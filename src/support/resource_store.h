#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace veltrane {

using ResourceId = std::uint32_t;

// A native object that a page names by resource id (an image, a menu, a menu item).
class Resource {
 public:
  virtual ~Resource() = default;
  // Runs when the page closes the table entry; the object itself lives on while others share it.
  virtual void on_closed() {}
};

// Random 32-bit ids to shared native objects; one table per web view, window and application.
// Safe from any thread.
class ResourceStore {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> get(ResourceId id) const;

  template <typename T>
  std::shared_ptr<T> get_as(ResourceId id) const {
    return std::dynamic_pointer_cast<T>(get(id));
  }

  // Removes the entry and runs its close action; false when the id is not here.
  bool close(ResourceId id);
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex m_mutex;
  std::map<ResourceId, std::shared_ptr<Resource>> m_entries;
};

}  // namespace veltrane
