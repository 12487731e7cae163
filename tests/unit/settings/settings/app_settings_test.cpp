/*
 * Pins the settings the application is built with, section by section: identity, windows, build,
 * security and bundle. The tests build a fresh AppSettings from a fixed loopback address, except
 * for the one that reads the compiled settings and the one that passes a bad address. Because each
 * test has its own value, they share no state and can run in any order. One test carries the main
 * window's address on through resolve_content_address, which ties the window definition to the
 * build section.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include "app/compiled_settings.h"
#include "settings/content_address.h"

namespace veltrane {
namespace {

// The address is known to parse, so the result is unwrapped without a check; tests about failure
// call make_app_settings themselves.
AppSettings loopback_settings() {
  return make_app_settings("http://127.0.0.1:8080/").value();
}

TEST(AppSettingsTest, Identity) {
  const AppSettings settings = loopback_settings();
  EXPECT_EQ(settings.product_name, "Veltrane");
  EXPECT_EQ(settings.version, "2.3.0");
  EXPECT_EQ(settings.identifier, "com.veltrane.desktop");
  EXPECT_FALSE(settings.main_binary_name.has_value());
  EXPECT_FALSE(settings.schema.has_value());
  EXPECT_TRUE(settings.plugins.empty());
}

TEST(AppSettingsTest, AppSectionHoldsOnlyTheMainWindow) {
  const AppSettings settings = loopback_settings();
  // Has to stop the test on failure, since the next line indexes the first window.
  ASSERT_EQ(settings.app.windows.size(), 1u);
  EXPECT_EQ(settings.app.windows[0], main_window_definition());
  EXPECT_FALSE(settings.app.tray_icon.has_value());
  EXPECT_FALSE(settings.app.directories.has_value());
  EXPECT_FALSE(settings.app.private_platform_api);
  EXPECT_FALSE(settings.app.inject_global_api);
  EXPECT_FALSE(settings.app.identifier_as_toolkit_app_id);
}

TEST(AppSettingsTest, MainWindowLoadsTheFrontendAddressUnchanged) {
  const AppSettings settings = loopback_settings();
  auto address = resolve_content_address(settings.app.windows[0].url, settings.build);
  ASSERT_TRUE(address.ok()) << address.error().message;
  EXPECT_EQ(address->str(), "http://127.0.0.1:8080/");
  // With no dev_url present, the address above has come from the frontend entry.
  EXPECT_FALSE(settings.build.dev_url.has_value());
  EXPECT_FALSE(settings.build.before_dev_command.has_value());
  EXPECT_FALSE(settings.build.features.has_value());
  EXPECT_TRUE(settings.build.additional_watch_folders.empty());
}

TEST(AppSettingsTest, UnparsableFrontendAddressFails) {
  // Text that does not parse comes back as a failed result that the caller has to look at, not as
  // settings with an empty address.
  EXPECT_FALSE(make_app_settings("not an address").ok());
}

TEST(AppSettingsTest, CompiledSettingsUseAnHttpAddress) {
  auto settings = compiled_app_settings();
  ASSERT_TRUE(settings.ok()) << settings.error().message;
  ASSERT_TRUE(settings->build.frontend.has_value());
  // The frontend is an optional around a variant, hence the &* to reach the variant. std::get_if
  // gives null when it holds something other than a Url, such as a folder, and the assertion below
  // stops the test before that pointer is used.
  const Url* frontend = std::get_if<Url>(&*settings->build.frontend);
  ASSERT_NE(frontend, nullptr);
  // Only the scheme is checked, so the compiled address may change without touching this test.
  EXPECT_TRUE(frontend->scheme() == "https" || frontend->scheme() == "http") << frontend->str();
}

TEST(AppSettingsTest, SecurityIsAtItsLeastIntrusive) {
  // Binding the reference to a member of the temporary keeps the whole AppSettings alive until the
  // test ends. Fetching the section through a function that returns a reference would leave it
  // dangling.
  const SecuritySettings& security = loopback_settings().app.security;
  EXPECT_FALSE(security.csp.has_value());
  EXPECT_FALSE(security.dev_csp.has_value());
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_EQ(security.disable_csp_modification, CspModificationGuard{CspModification::Allowed});
  EXPECT_FALSE(security.asset_scheme.enabled);
  // The expected scope is spelled out as a list of paths with nothing in it, so a scope of another
  // form would not compare equal.
  EXPECT_EQ(security.asset_scheme.scope, FsScope{std::vector<std::filesystem::path>{}});
  EXPECT_EQ(pattern_name(security.pattern), "brownfield");
  EXPECT_TRUE(security.capabilities.empty());
  EXPECT_FALSE(security.headers.has_value());
}

TEST(AppSettingsTest, BundleListsFiveIconsInOrder) {
  const BundleSettings bundle = loopback_settings().bundle;
  const std::vector<std::string> expected{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                          "icons/icon.icns", "icons/icon.ico"};
  // Vectors compare element by element, so a reordered list fails just as a missing icon does.
  EXPECT_EQ(bundle.icons, expected);
  EXPECT_TRUE(bundle.active);
  EXPECT_EQ(bundle.targets, BundleTargets{AllPackageFormats{}});
  EXPECT_FALSE(bundle.create_updater_artifacts);
  EXPECT_FALSE(bundle.use_local_tools_dir);
}

TEST(AppSettingsTest, BundleOptionalTextsAreAbsentNotEmpty) {
  const BundleSettings bundle = loopback_settings().bundle;
  // Pointers avoid copying the optionals and stay valid because bundle outlives the array. The
  // name beside each is there only to tell which text failed.
  const std::pair<std::string_view, const std::optional<std::string>*> texts[] = {
      {"publisher", &bundle.publisher},
      {"homepage", &bundle.homepage},
      {"copyright", &bundle.copyright},
      {"license", &bundle.license},
      {"category", &bundle.category},
      {"short_description", &bundle.short_description},
      {"long_description", &bundle.long_description},
  };
  // An optional holding an empty string is not equal to nullopt, so a text set to "" fails here.
  for (const auto& [name, text] : texts) EXPECT_EQ(*text, std::nullopt) << name;
  EXPECT_FALSE(bundle.license_file.has_value());
  EXPECT_FALSE(bundle.resources.has_value());
  EXPECT_FALSE(bundle.file_associations.has_value());
  EXPECT_FALSE(bundle.external_binaries.has_value());
}

TEST(AppSettingsTest, BundlePerFormatSections) {
  const BundleSettings bundle = loopback_settings().bundle;
  // Comparing with a default-constructed section covers its compared fields at once; the sections
  // with chosen values are checked field by field below.
  EXPECT_EQ(bundle.linux_bundle.deb, DebSettings{});
  EXPECT_EQ(bundle.linux_bundle.rpm.release, "1");
  EXPECT_EQ(bundle.linux_bundle.rpm.epoch, 0u);
  EXPECT_TRUE(bundle.linux_bundle.rpm.files.empty());
  EXPECT_EQ(bundle.linux_bundle.rpm.scripts, MaintainerScripts{});
  EXPECT_FALSE(bundle.linux_bundle.appimage.bundle_media_framework);
  EXPECT_EQ(bundle.linux_bundle.arch, ArchSettings{});
  EXPECT_FALSE(bundle.windows_bundle.msi.has_value());
  EXPECT_FALSE(bundle.windows_bundle.nsis.has_value());
  EXPECT_EQ(bundle.macos_bundle.minimum_system_version, "10.13");
  EXPECT_EQ(bundle.android_bundle.min_sdk_version, 24u);
  EXPECT_FALSE(bundle.android_bundle.version_code.has_value());
}

}  // namespace
}  // namespace veltrane
