#pragma once

#include "shell/store_folders.h"

namespace veltrane {

// Readies the engine's store folders before the engine opens anything in them: both are made
// private to the user (created 0700, or stripped of group and other access with everything
// beneath), damaged SQLite stores are moved aside so the engine starts fresh ones, and a data
// folder that cannot take writes is named in one line on standard error. The program runs on
// whatever it finds.
void look_after_stores(const StoreFolders& folders);

}  // namespace veltrane
