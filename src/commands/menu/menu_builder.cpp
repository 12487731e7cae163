/*
 * Turns the options and records of menu calls into live menu entries. build_entry makes a single
 * entry of a given kind, while build_record picks a builder by the shape of a record. Submenus
 * close the loop: build_submenu calls add_records for its items, which calls build_record for
 * each, so nested records are built depth first. Errors travel up as Result values, and the
 * half-built containers on the way are dropped. build_default_menu puts its menu together
 * directly, without records.
 */
#include "commands/menu/menu_builder.h"

#include "commands/menu/menu_errors.h"
#include "commands/menu/menu_item.h"
#include "commands/menu/menu_widgets.h"
#include "commands/menu/predefined_menu_item.h"

namespace veltrane {

namespace {

// Only an absent id gets a generated one; an empty string counts as given and is kept.
std::string id_or_fresh(const std::optional<std::string>& id) {
  return id ? *id : next_menu_id();
}

Result<ItemSettings> item_settings(const std::optional<std::string>& id,
                                   const std::optional<std::string>& text, std::optional<bool> enabled,
                                   const std::optional<std::string>& accelerator) {
  // Parsed before the settings are put together, so a bad accelerator fails the item without using
  // up a generated id. The other fields cannot fail: missing text becomes empty and a missing
  // enabled flag becomes true.
  VELTRANE_TRY(parsed, parse_menu_accelerator(accelerator));
  return ItemSettings{id_or_fresh(id), text.value_or(std::string()), enabled.value_or(true),
                      std::move(parsed)};
}

Result<GObjectPtr<GdkPixbuf>> optional_icon(const std::optional<MenuIconValue>& icon,
                                            const ResourceStore& store) {
  // No icon is a success with a null pixbuf, which callers must tell apart from an icon that
  // failed to resolve.
  if (!icon) return GObjectPtr<GdkPixbuf>();
  return resolve_menu_icon(*icon, store);
}

// The icon of an about record is turned into a logo here, so an icon that does not resolve fails
// the building of the entry instead of showing up when the entry is used. Without an about record
// the entry gets an empty AboutContent, whatever its kind.
Result<std::shared_ptr<MenuEntry>> build_predefined(const PredefinedValue& value,
                                                    const std::optional<std::string>& text,
                                                    const MenuBuildContext& context) {
  AboutContent about;
  if (value.about) {
    about.record = *value.about;
    if (about.record.icon) {
      VELTRANE_TRY(image, resolve_image(*about.record.icon, context.store));
      VELTRANE_TRY(logo, logo_from_image(image));
      about.logo = std::move(logo);
    }
  }
  return std::shared_ptr<MenuEntry>(
      std::make_shared<PredefinedMenuItem>(value.item, text, std::move(about), context.channels));
}

Result<std::shared_ptr<Submenu>> build_submenu(const std::optional<std::string>& id,
                                               const std::optional<std::string>& text,
                                               std::optional<bool> enabled,
                                               const std::optional<MenuIconValue>& icon,
                                               const std::vector<MenuItemRecord>& items,
                                               const MenuBuildContext& context) {
  VELTRANE_TRY(picture, optional_icon(icon, context.store));
  auto submenu = std::make_shared<Submenu>(id_or_fresh(id), text.value_or(std::string()),
                                           enabled.value_or(true), std::move(picture), context.channels);
  // A failing item discards the whole submenu. The items added before it are released with it, and
  // an item that nobody else holds takes its registered channel out of the table in its
  // destructor.
  if (auto added = add_records(*submenu, 0, items, context); !added) return added.take_error();
  return submenu;
}

// Passes a failed entry through untouched, and then makes no channel. A given handler is
// registered under the entry's id at once, before the entry is in any container.
Result<std::shared_ptr<MenuEntry>> with_handler(Result<std::shared_ptr<MenuEntry>> entry,
                                                const std::optional<ChannelRef>& handler,
                                                const MenuBuildContext& context) {
  if (entry && handler) (*entry)->set_handler(context.make_channel(*handler));
  return entry;
}

Result<std::shared_ptr<MenuEntry>> build_item_ref(const MenuItemRef& ref, const MenuBuildContext& context) {
  // A top-level menu makes no widget, so it is refused as an item before the lookup. For the other
  // kinds the stored entry must have the kind the reference names; a mismatch fails just as an
  // unknown id does.
  if (ref.kind == MenuKind::Menu) return unexpected_menu_kind();
  return find_menu_entry(context.store, ref.rid, ref.kind);
}

// The visitor for the shape of a record, with one overload per record type. It keeps a reference
// to the context, so it may live only as long as the call that made it.
struct RecordBuilder {
  const MenuBuildContext& context;

  Result<std::shared_ptr<MenuEntry>> operator()(const MenuItemRef& ref) const {
    return build_item_ref(ref, context);
  }

  Result<std::shared_ptr<MenuEntry>> operator()(const PredefinedItemRecord& record) const {
    return build_predefined(record.item, record.text, context);
  }

  Result<std::shared_ptr<MenuEntry>> operator()(const CheckItemRecord& record) const {
    VELTRANE_TRY(settings, item_settings(record.id, record.text, record.enabled, record.accelerator));
    std::shared_ptr<MenuEntry> entry =
        std::make_shared<CheckMenuItem>(std::move(settings), record.checked, context.channels);
    return with_handler(entry, record.handler, context);
  }

  Result<std::shared_ptr<MenuEntry>> operator()(const IconItemRecord& record) const {
    VELTRANE_TRY(settings, item_settings(record.id, record.text, record.enabled, record.accelerator));
    // The icon is required in a record, unlike in build_entry, where a missing one gives an item
    // without a picture.
    VELTRANE_TRY(icon, resolve_menu_icon(record.icon, context.store));
    std::shared_ptr<MenuEntry> entry =
        std::make_shared<IconMenuItem>(std::move(settings), std::move(icon), context.channels);
    return with_handler(entry, record.handler, context);
  }

  Result<std::shared_ptr<MenuEntry>> operator()(const SubmenuRecord& record) const {
    VELTRANE_TRY(submenu,
                 build_submenu(record.id, record.text, record.enabled, record.icon, record.items, context));
    return std::shared_ptr<MenuEntry>(std::move(submenu));
  }

  Result<std::shared_ptr<MenuEntry>> operator()(const PlainItemRecord& record) const {
    VELTRANE_TRY(settings, item_settings(record.id, record.text, record.enabled, record.accelerator));
    std::shared_ptr<MenuEntry> entry = std::make_shared<MenuItem>(std::move(settings), context.channels);
    return with_handler(entry, record.handler, context);
  }
};

}  // namespace

Result<std::shared_ptr<MenuEntry>> build_entry(MenuKind kind, const NewItemOptions& options,
                                               const MenuBuildContext& context) {
  // An empty list to refer to when no items are given, so that items can be a plain reference in
  // both cases and the containers below need no special case.
  static const std::vector<MenuItemRecord> no_items;
  const auto& items = options.items ? *options.items : no_items;
  switch (kind) {
    case MenuKind::Menu: {
      auto menu = std::make_shared<Menu>(id_or_fresh(options.id), context.channels);
      // The menu is new and empty, so position 0 with rising positions keeps the order of the
      // array. The same holds in build_submenu.
      if (auto added = add_records(*menu, 0, items, context); !added) return added.take_error();
      return std::shared_ptr<MenuEntry>(std::move(menu));
    }
    case MenuKind::Submenu: {
      VELTRANE_TRY(submenu,
                   build_submenu(options.id, options.text, options.enabled, options.icon, items, context));
      return std::shared_ptr<MenuEntry>(std::move(submenu));
    }
    case MenuKind::MenuItem: {
      VELTRANE_TRY(settings, item_settings(options.id, options.text, options.enabled, options.accelerator));
      return std::shared_ptr<MenuEntry>(std::make_shared<MenuItem>(std::move(settings), context.channels));
    }
    case MenuKind::Predefined:
      // The predefined kind is the one kind here with a mandatory option; the others fall back to
      // defaults.
      if (!options.item) return predefined_item_required();
      return build_predefined(*options.item, options.text, context);
    case MenuKind::Check: {
      VELTRANE_TRY(settings, item_settings(options.id, options.text, options.enabled, options.accelerator));
      return std::shared_ptr<MenuEntry>(std::make_shared<CheckMenuItem>(
          std::move(settings), options.checked.value_or(false), context.channels));
    }
    case MenuKind::Icon: {
      VELTRANE_TRY(settings, item_settings(options.id, options.text, options.enabled, options.accelerator));
      VELTRANE_TRY(icon, optional_icon(options.icon, context.store));
      return std::shared_ptr<MenuEntry>(
          std::make_shared<IconMenuItem>(std::move(settings), std::move(icon), context.channels));
    }
  }
  // Reached only with a kind that none of the cases above handles.
  return unexpected_menu_kind();
}

Result<std::shared_ptr<MenuEntry>> build_record(const MenuItemRecord& record,
                                                const MenuBuildContext& context) {
  return std::visit(RecordBuilder{context}, record.shape);
}

// With position 2 and three records the entries land at 2, 3 and 4. A position past the end also
// keeps the order, since insert clamps it each time: in a container of one child, position 5 with
// two records gives 1 and then 2. A container can also refuse an entry that was built without
// trouble, when a record refers to a submenu that already holds the container; that ends the work
// like a failed build.
Result<void> add_records(MenuContainer& container, std::size_t position,
                         const std::vector<MenuItemRecord>& records, const MenuBuildContext& context) {
  for (const auto& record : records) {
    VELTRANE_TRY(entry, build_record(record, context));
    if (auto added = container.insert(position, std::move(entry)); !added) return added;
    ++position;
  }
  return {};
}

std::shared_ptr<Menu> build_default_menu(const PackageInfo& package,
                                         std::shared_ptr<MenuChannelTable> channels) {
  auto predefined = [&](PredefinedItem item) -> std::shared_ptr<MenuEntry> {
    return std::make_shared<PredefinedMenuItem>(item, std::nullopt, AboutContent{}, channels);
  };
  auto submenu = [&](std::string id, std::string text, std::vector<std::shared_ptr<MenuEntry>> items) {
    auto menu =
        std::make_shared<Submenu>(std::move(id), std::move(text), true, GObjectPtr<GdkPixbuf>(), channels);
    // The result can be dropped: insert fails only for a child that is, or holds, the container
    // itself, and nothing can hold a submenu made a moment ago.
    for (auto& item : items) (void)menu->append(std::move(item));
    return menu;
  };
  // Just the name and version are filled in; the other fields of the record and the logo keep
  // their defaults.
  AboutContent about;
  about.record.name = package.name;
  about.record.version = package.version.str();
  // The Window and Help submenus get fixed ids, so they can be found again by id, while this menu
  // and Edit take generated ones that differ from call to call.
  auto menu = std::make_shared<Menu>(next_menu_id(), channels);
  (void)menu->append(submenu(next_menu_id(), "Edit",
                             {predefined(PredefinedItem::Undo), predefined(PredefinedItem::Redo),
                              predefined(PredefinedItem::Separator), predefined(PredefinedItem::Cut),
                              predefined(PredefinedItem::Copy), predefined(PredefinedItem::Paste),
                              predefined(PredefinedItem::SelectAll)}));
  (void)menu->append(submenu(std::string(kWindowMenuId), "Window",
                             {predefined(PredefinedItem::Minimize), predefined(PredefinedItem::Maximize),
                              predefined(PredefinedItem::CloseWindow)}));
  (void)menu->append(submenu(std::string(kHelpMenuId), "Help",
                             {std::make_shared<PredefinedMenuItem>(PredefinedItem::About, std::nullopt,
                                                                   std::move(about), channels)}));
  return menu;
}

}  // namespace veltrane
