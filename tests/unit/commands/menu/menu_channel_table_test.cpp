/*
 * Checks a table from item id to shared page channel. Storing under an id already in use replaces
 * the channel. Removal names the channel as well as the id, so an item that has been replaced
 * can't take away its successor's entry.
 */
#include "commands/menu/menu_channel_table.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// Gives a PageChannel the target it needs. Scripts are dropped, because the test compares channel
// pointers and sends nothing.
class RecordingTarget : public ScriptTarget {
 public:
  const std::string& label() const override { return m_label; }
  void evaluate_script(std::string) override {}

 private:
  std::string m_label = "main";
};

std::shared_ptr<PageChannel> channel(CallbackId id, const std::shared_ptr<RecordingTarget>& target) {
  return std::make_shared<PageChannel>(id, target,
                                       ChannelContext{std::make_shared<ChannelDataQueue>(), nullptr});
}

TEST(MenuChannelTable, LastRegistrationWinsAndOnlyItsOwnerRemovesIt) {
  auto target = std::make_shared<RecordingTarget>();
  MenuChannelTable table;
  auto first = channel(1, target);
  auto second = channel(2, target);
  table.store("save", first);
  table.store("save", second);
  EXPECT_EQ(table.find("save"), second);

  // The first item goes away: the channel of the later item stays.
  table.remove("save", first.get());
  EXPECT_EQ(table.find("save"), second);

  table.remove("save", second.get());
  EXPECT_EQ(table.find("save"), nullptr);
  EXPECT_EQ(table.find("never"), nullptr);
  // Removing an id that was never stored is allowed.
  table.remove("never", second.get());
}

}  // namespace
}  // namespace veltrane
