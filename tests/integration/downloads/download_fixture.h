#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "harness.h"

namespace veltrane::testing {

// An HTTP server on loopback that answers every request with the same head and the start of a
// body, and keeps the connections open until told to cut them, as a network that drops.
class CuttingServer {
 public:
  CuttingServer(std::string head, std::string partial_body);
  ~CuttingServer();
  std::string url(const std::string& path) const;
  // Closes every connection it answered.
  void cut();

 private:
  void read_request(void* connection, std::shared_ptr<std::string> request);

  void* m_service = nullptr;      // GSocketService
  void* m_cancellable = nullptr;  // GCancellable of the reads
  int m_port = 0;
  std::string m_answer;
  std::vector<void*> m_connections;  // GSocketConnection, owned
};

// A file manager on the session bus that notes the items it was asked to show.
class FakeFileManager {
 public:
  FakeFileManager();
  ~FakeFileManager();
  bool owns_name() const { return m_owned; }
  const std::vector<std::string>& shown() const { return m_shown; }

 private:
  void* m_bus = nullptr;  // GDBusConnection of its own
  unsigned m_registration = 0;
  unsigned m_name = 0;
  bool m_owned = false;
  std::vector<std::string> m_shown;
};

// The shell with the test's own home, a download folder named by the user-dirs file, and a
// default application for text files and folders that notes what it was asked to open. The
// process environment is set before anything reads it (the toolkit keeps it once read).
class DownloadTest : public ShellTest {
 protected:
  void SetUp() override;

  static std::filesystem::path home();
  std::filesystem::path downloads() const { return m_downloads; }
  static std::filesystem::path user_dirs_file();
  // The names in a folder, sorted.
  static std::vector<std::string> names_in(const std::filesystem::path& folder);
  static std::string read(const std::filesystem::path& file);
  static void write(const std::filesystem::path& file, const std::string& contents);
  // What the default application was asked to open, one path a line.
  static std::vector<std::string> opened();

  // The widget named `name` inside the main window (internal children too), or nullptr.
  GtkWidget* find_widget(const std::string& name);
  // The text of the status of the newest download line, or empty.
  std::string download_status();
  // Closes every download line with its close button, as the user would; false when one stays.
  bool close_download_lines();
  // Waits until the main window laid itself out and painted since this call.
  bool wait_for_layout();
  // Clicks the middle of the element `selector` of the page.
  void click_element(const std::string& selector);
  // Clicks the page at `x`, `y`.
  void click_page(int x, int y);

  static constexpr std::chrono::milliseconds kDownloadDeadline{60000};

 private:
  std::filesystem::path m_downloads;
};

}  // namespace veltrane::testing
