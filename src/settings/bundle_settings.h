/*
 * Plain value types for packaging metadata, grouped by platform and package format and gathered in
 * BundleSettings. They hold data only: nothing here checks a path, a version or a combination of
 * fields. Optional fields keep "not set" apart from an empty value, and the defaulted comparisons
 * work member by member through the nested structs, so whole settings can be compared with one
 * `==`.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veltrane {

enum class PackageFormat { Deb, Rpm, AppImage, Msi, Nsis, App, Dmg };

// Every format the packager supports on the build platform.
struct AllPackageFormats {
  // With no members, two values are always equal; the variant in BundleTargets needs this operator
  // to be comparable itself.
  bool operator==(const AllPackageFormats&) const = default;
};

using BundleTargets = std::variant<AllPackageFormats, std::vector<PackageFormat>>;

// Extra files placed in a package: destination inside the package to source path.
using PackageFiles = std::map<std::filesystem::path, std::filesystem::path>;

struct FileAssociation {
  // A plain list that may be empty, while the texts below can be left unset.
  std::vector<std::string> extensions;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
  bool operator==(const FileAssociation&) const = default;
};

// Scripts a package manager runs around installation and removal.
struct MaintainerScripts {
  // Each script is optional by itself. Debian and RPM settings share this type, so a field added
  // here reaches both.
  std::optional<std::filesystem::path> pre_install;
  std::optional<std::filesystem::path> post_install;
  std::optional<std::filesystem::path> pre_remove;
  std::optional<std::filesystem::path> post_remove;
  bool operator==(const MaintainerScripts&) const = default;
};

struct DebSettings {
  // Unset and an empty list are different values and compare unequal.
  std::optional<std::vector<std::string>> depends;
  // A map keyed by destination holds one source for each destination. Keys compare by path
  // component without being normalised, so `a/b` and `a/./b` are two entries.
  PackageFiles files;
  std::optional<std::string> section;
  std::optional<std::string> priority;
  std::optional<std::filesystem::path> changelog;
  std::optional<std::filesystem::path> desktop_template;
  MaintainerScripts scripts;
  bool operator==(const DebSettings&) const = default;
};

struct RpmSettings {
  std::string release = "1";
  std::uint32_t epoch = 0;
  std::optional<std::vector<std::string>> depends;
  PackageFiles files;
  std::optional<std::filesystem::path> desktop_template;
  MaintainerScripts scripts;
  bool operator==(const RpmSettings&) const = default;
};

struct AppImageSettings {
  bool bundle_media_framework = false;
  PackageFiles files;
  bool operator==(const AppImageSettings&) const = default;
};

struct ArchSettings {
  std::optional<std::vector<std::string>> depends;
  PackageFiles files;
  bool operator==(const ArchSettings&) const = default;
};

struct LinuxBundleSettings {
  DebSettings deb;
  RpmSettings rpm;
  AppImageSettings appimage;
  ArchSettings arch;
  bool operator==(const LinuxBundleSettings&) const = default;
};

// One Windows installer kind; unset here, so the packager's defaults apply.
struct WindowsInstallerSettings {
  std::optional<std::filesystem::path> template_file;
  std::vector<std::string> languages;
  bool operator==(const WindowsInstallerSettings&) const = default;
};

struct WindowsBundleSettings {
  std::optional<std::string> certificate_thumbprint;
  std::optional<std::string> timestamp_url;
  // Both installers use the same struct. An unset optional differs from a present one whose fields
  // are all empty.
  std::optional<WindowsInstallerSettings> msi;
  std::optional<WindowsInstallerSettings> nsis;
  bool operator==(const WindowsBundleSettings&) const = default;
};

struct DiskImageSettings {
  std::optional<std::filesystem::path> background;
  bool operator==(const DiskImageSettings&) const = default;
};

struct MacOsBundleSettings {
  // Kept as text, so `10.9` and `10.13` are not read as decimal fractions.
  std::optional<std::string> minimum_system_version;
  std::optional<std::vector<std::string>> frameworks;
  PackageFiles files;
  std::optional<std::string> signing_identity;
  std::optional<std::filesystem::path> entitlements;
  DiskImageSettings dmg;
  bool operator==(const MacOsBundleSettings&) const = default;
};

struct IosBundleSettings {
  std::optional<std::string> development_team;
  std::optional<std::string> minimum_system_version;
  bool operator==(const IosBundleSettings&) const = default;
};

struct AndroidBundleSettings {
  std::uint32_t min_sdk_version = 24;
  std::optional<std::uint32_t> version_code;
  bool operator==(const AndroidBundleSettings&) const = default;
};

// Packaging metadata. The running program never acts on it.
struct BundleSettings {
  bool active = false;
  // Starts as all formats. An empty PackageFormat list is the variant's other alternative and does
  // not compare equal to that.
  BundleTargets targets = AllPackageFormats{};
  bool create_updater_artifacts = false;
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  std::vector<std::string> icons;
  std::optional<std::vector<std::string>> resources;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::filesystem::path> license_file;
  std::optional<std::string> category;
  std::optional<std::vector<FileAssociation>> file_associations;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  bool use_local_tools_dir = false;
  std::optional<std::vector<std::string>> external_binaries;
  LinuxBundleSettings linux_bundle;
  WindowsBundleSettings windows_bundle;
  MacOsBundleSettings macos_bundle;
  IosBundleSettings ios_bundle;
  AndroidBundleSettings android_bundle;
  // New fields join the comparison by themselves, but a field whose type has no `==` makes this
  // operator deleted, and with it the defaulted one of a struct that holds this type.
  bool operator==(const BundleSettings&) const = default;
};

// The packaging metadata of this program.
BundleSettings bundle_settings();

}  // namespace veltrane
