/*
 * Starts from the struct's defaults and overrides only the main window's placement, size, minimum
 * size and title.
 */
#include "settings/window_definition.h"

namespace veltrane {

WindowDefinition main_window_definition() {
  WindowDefinition definition;
  definition.center = true;
  definition.width = 1280;
  definition.height = 850;
  definition.min_width = 900;
  definition.min_height = 650;
  definition.title = "Veltrane - AI Protection";
  return definition;
}

}  // namespace veltrane
