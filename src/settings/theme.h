#pragma once

namespace veltrane {

// A window's colour scheme: a definition may fix one, otherwise the desktop's is followed.
enum class Theme { Light, Dark };

}  // namespace veltrane
