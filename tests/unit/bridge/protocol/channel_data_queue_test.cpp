/*
 * Exercises ChannelDataQueue, where a payload pushed under a label gets an id, and take() with
 * that label and id hands it back once. The tests cover numbering and removal per label, byte
 * payloads, the choice of a free id at the top of the range, and pushes from several threads. That
 * choice is tested through next_free_data_id alone, so reaching the wrap does not take billions of
 * pushes.
 */
#include "bridge/channel_data_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace veltrane {
namespace {

ChannelPayload json_payload(std::string text) {
  return JsonText{std::move(text)};
}

std::string text_of(const std::optional<ChannelPayload>& payload) {
  return payload ? std::get<JsonText>(*payload).text : "<none>";
}

TEST(ChannelDataQueue, IdsIncreasePerLabelAndEntriesLeaveWhenTaken) {
  ChannelDataQueue queue;
  EXPECT_EQ(queue.push("main", json_payload("0")), 0u);
  EXPECT_EQ(queue.push("main", json_payload("1")), 1u);
  EXPECT_EQ(queue.push("other", json_payload("other 0")), 0u);

  EXPECT_EQ(text_of(queue.take("main", 0)), "0");
  EXPECT_EQ(text_of(queue.take("main", 0)), "<none>");    // taken twice
  EXPECT_EQ(text_of(queue.take("other", 1)), "<none>");   // the id belongs to another label
  EXPECT_EQ(text_of(queue.take("nobody", 1)), "<none>");  // a label that never queued
  EXPECT_EQ(queue.push("main", json_payload("2")), 2u);   // a freed id is not reused at once
  EXPECT_EQ(text_of(queue.take("other", 0)), "other 0");

  // Discarding drops the entries still queued, here ids 1 and 2, and starts the label's numbering
  // at 0 again. A label without entries is accepted.
  queue.discard("main");
  EXPECT_EQ(text_of(queue.take("main", 1)), "<none>");
  EXPECT_EQ(text_of(queue.take("main", 2)), "<none>");
  EXPECT_EQ(queue.push("main", json_payload("again")), 0u);
  queue.discard("never seen");
}

TEST(ChannelDataQueue, BytesComeBackUnchanged) {
  ChannelDataQueue queue;
  auto id = queue.push("main", Bytes{0, 1, 255});
  auto payload = queue.take("main", id);
  ASSERT_TRUE(payload);
  EXPECT_EQ(std::get<Bytes>(*payload), (Bytes{0, 1, 255}));
}

TEST(ChannelDataQueue, NextFreeIdWrapsAndSkipsIdsInUse) {
  constexpr ChannelDataId kMax = 4294967295u;
  struct Case {
    ChannelDataId candidate;
    std::set<ChannelDataId> in_use;
    ChannelDataId expected;
  };
  // From 5 with 5, 6 and 8 in use, the first free id is 7. From kMax - 1 with kMax - 1, kMax, 0
  // and 1 in use, the search wraps past 4294967295 to 0 and ends at 2.
  const Case cases[] = {
      {0, {}, 0},
      {5, {5, 6, 8}, 7},
      {kMax, {}, kMax},
      {kMax, {kMax}, 0},
      {kMax - 1, {kMax - 1, kMax, 0, 1}, 2},
  };
  for (const auto& c : cases) {
    auto id =
        next_free_data_id(c.candidate, [&](ChannelDataId candidate) { return c.in_use.contains(candidate); });
    EXPECT_EQ(id, c.expected) << c.candidate;
  }
}

TEST(ChannelDataQueue, ConcurrentPushesGetDistinctIds) {
  ChannelDataQueue queue;
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::vector<ChannelDataId>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread appends to its own inner list, and the outer vector has its full size before
      // any thread starts, so the queue is the only object they contend for.
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(queue.push("main", Bytes{}));
    });
  for (auto& thread : threads) thread.join();
  std::set<ChannelDataId> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), std::size_t{kThreads * kPerThread});
  // 2000 distinct ids with 1999 as the highest leave no gap: they are exactly 0 to 1999.
  EXPECT_EQ(*all.rbegin(), ChannelDataId{kThreads * kPerThread - 1});
}

}  // namespace
}  // namespace veltrane
