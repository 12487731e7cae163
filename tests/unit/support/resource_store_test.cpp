/*
 * Checks the life of a store entry: adding gives an id, and closing by that id runs the close
 * action and drops the store's reference.
 */
#include "support/resource_store.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct Counted : Resource {
  // Points at the test's own counter, so the count can still be read once the object is gone.
  int* closes;
  explicit Counted(int* c) : closes(c) {}
  void on_closed() override { ++*closes; }
};

TEST(ResourceStore, ClosingRunsTheCloseActionOnce) {
  ResourceStore store;
  int closes = 0;
  auto id = store.add(std::make_shared<Counted>(&closes));
  EXPECT_NE(store.get_as<Counted>(id), nullptr);
  EXPECT_TRUE(store.close(id));
  EXPECT_FALSE(store.close(id));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(store.get(id), nullptr);
}

TEST(ResourceStore, SharedObjectsOutliveTheirEntry) {
  ResourceStore store;
  int closes = 0;
  auto object = std::make_shared<Counted>(&closes);
  auto id = store.add(object);
  store.close(id);
  // Only the test's own pointer is left.
  EXPECT_EQ(object.use_count(), 1);
}

TEST(ResourceStore, IdsAreDistinct) {
  ResourceStore store;
  std::set<ResourceId> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(store.add(std::make_shared<Resource>()));
  EXPECT_EQ(ids.size(), 1000u);
}

}  // namespace
}  // namespace veltrane
