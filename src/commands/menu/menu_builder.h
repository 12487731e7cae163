#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "commands/menu/menu_container.h"
#include "commands/menu/menu_records.h"
#include "settings/package_info.h"

namespace veltrane {

// What building entries needs from the call: the calling web view's resource table (for item
// references and image ids), the channel table, and a maker of page channels bound to the caller.
struct MenuBuildContext {
  const ResourceStore& store;
  std::shared_ptr<MenuChannelTable> channels;
  std::function<std::shared_ptr<PageChannel>(const ChannelRef&)> make_channel;
};

// One new entry of `kind` from the options of `new`; the handler is the caller's to register.
Result<std::shared_ptr<MenuEntry>> build_entry(MenuKind kind, const NewItemOptions& options,
                                               const MenuBuildContext& context);

// The entry an element of an `items` array names or describes; a present handler is registered.
Result<std::shared_ptr<MenuEntry>> build_record(const MenuItemRecord& record,
                                                const MenuBuildContext& context);

// Builds each record and adds it at `position` onwards, one after the other, so that the array
// order holds; the first failure ends the work and the records before it stay added.
Result<void> add_records(MenuContainer& container, std::size_t position,
                         const std::vector<MenuItemRecord>& records, const MenuBuildContext& context);

inline constexpr std::string_view kWindowMenuId = "__shell_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__shell_help_menu__";

// Edit, Window and Help, the last with an about entry for the application.
std::shared_ptr<Menu> build_default_menu(const PackageInfo& package,
                                         std::shared_ptr<MenuChannelTable> channels);

}  // namespace veltrane
