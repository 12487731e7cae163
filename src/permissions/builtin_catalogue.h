#pragma once

#include <span>

#include "permissions/permission_catalogue.h"

namespace veltrane {

// The compiled-in plug-in manifests, in the order of the umbrella set `core:default`.
std::span<const ManifestSource> builtin_manifests();

}  // namespace veltrane
