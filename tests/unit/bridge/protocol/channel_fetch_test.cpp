/*
 * Tests fetch_channel_data, which reads an id from the `shell-channel-id` header and takes that
 * entry out of the queue for the given web view. An unreadable id and an id with nothing queued
 * give different errors.
 */
#include "bridge/channel_fetch.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

Headers channel_id_header(std::string value) {
  Headers headers;
  headers.add("shell-channel-id", std::move(value));
  return headers;
}

TEST(ChannelFetch, RefusesAMissingOrMalformedHeader) {
  ChannelDataQueue queue;
  // Queued under id 0, so that a value wrongly read as 0, such as "-0" or "0x0", would find data
  // and fail the test.
  queue.push("main", JsonText{"[]"});
  auto absent = fetch_channel_data(queue, "main", Headers{});
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message, "missing channel id header");
  for (const char* value : {"", "-0", "0x0", "zero", "4294967296", "0\x01", "+"}) {
    auto fetched = fetch_channel_data(queue, "main", channel_id_header(value));
    ASSERT_FALSE(fetched) << value;
    EXPECT_EQ(fetched.error().message, "missing channel id header") << value;
  }
}

TEST(ChannelFetch, AnswersOnceForTheQueuingWebview) {
  ChannelDataQueue queue;
  auto json_id = queue.push("main", JsonText{"{\"big\":true}"});
  auto bytes_id = queue.push("main", Bytes{9, 8});

  // A request under another label must not consume the entry: the fetch for "main" below still
  // finds it.
  auto elsewhere = fetch_channel_data(queue, "other", channel_id_header(std::to_string(json_id)));
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message, "data not found");

  // A leading plus sign is accepted, so "+0" names the same entry as "0".
  auto json = fetch_channel_data(queue, "main", channel_id_header("+" + std::to_string(json_id)));
  ASSERT_TRUE(json) << json.error().message;
  EXPECT_EQ(std::get<JsonText>(*json).text, "{\"big\":true}");
  auto again = fetch_channel_data(queue, "main", channel_id_header(std::to_string(json_id)));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "data not found");

  auto bytes = fetch_channel_data(queue, "main", channel_id_header(std::to_string(bytes_id)));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<Bytes>(*bytes), (Bytes{9, 8}));
}

}  // namespace
}  // namespace veltrane
