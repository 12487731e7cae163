#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace veltrane::testing {

// An XSETTINGS manager on the test's X server, on a connection of its own as a desktop's settings
// daemon would be: owns the screen's settings selection and publishes one integer setting.
class XSettingsManager {
 public:
  XSettingsManager();
  ~XSettingsManager();
  XSettingsManager(const XSettingsManager&) = delete;
  XSettingsManager& operator=(const XSettingsManager&) = delete;

  bool connected() const;
  // Publishes the window scaling factor; the first call takes the selection and announces it.
  void set_window_scale(std::int32_t scale);
  // Publishes the font resolution in 1024ths of a dot per inch, as a desktop's text scale (its
  // large-text setting) makes it, in place of the window scale.
  void set_font_resolution(std::int32_t dpi_1024);

 private:
  void publish(const std::string& name, std::int32_t value);

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace veltrane::testing
