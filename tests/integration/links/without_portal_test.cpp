// Without a desktop portal on the bus, what leaves the app goes to the program the desktop's
// default applications name for it: here a recorder, set up as the default for web and mail
// addresses in folders of this test's own.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glib.h>

#include "links/link_test.h"
#include "remove_tree.h"

namespace veltrane::testing {
namespace {

// The test's desktop: its data and configuration folders, set before anything reads them, with a
// recorder program that notes each address it is started with.
struct RecordingDesktop {
  std::filesystem::path root;
  std::filesystem::path record;

  RecordingDesktop() {
    char pattern[] = "/tmp/veltrane-links-XXXXXX";
    root = mkdtemp(pattern);
    record = root / "opened";
    std::filesystem::create_directories(root / "data/applications");
    std::filesystem::create_directories(root / "config");
    auto recorder = root / "recorder";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    std::ofstream(root / "data/applications/veltrane-test-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/mailto;\n";
    std::ofstream(root / "config/mimeapps.list") << "[Default Applications]\n"
                                                    "x-scheme-handler/http=veltrane-test-recorder.desktop\n"
                                                    "x-scheme-handler/mailto=veltrane-test-recorder.desktop\n";
    g_setenv("XDG_DATA_HOME", (root / "data").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (root / "config").c_str(), TRUE);
  }
  ~RecordingDesktop() { remove_tree(root); }

  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

const RecordingDesktop desktop;

using LinksWithoutPortal = LinkTest;

TEST_F(LinksWithoutPortal, TheDesktopsDefaultProgramOpensWhatLeavesTheApp) {
  VELTRANE_NEEDS_SEAT();
  m_other.add("/page", "<p>another site");
  struct Case {
    const char* what;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {"link to another origin", "<a id=target href='" + m_other.url("/page") + "'>away</a>", m_other.url("/page")},
      {"mail link", "<a id=target href='mailto:someone@example.com'>mail</a>", "mailto:someone@example.com"},
  };
  std::size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = "/case-" + std::to_string(n++);
    std::string mark = show(path, c.body);
    ASSERT_TRUE(click_on("#target"));
    ASSERT_TRUE(wait_until([&] { return desktop.opened().size() >= n; })) << "nothing was opened";
    EXPECT_EQ(desktop.opened().back(), c.expected);
    expect_app_unchanged(mark, server().url(path));
  }
  EXPECT_EQ(desktop.opened().size(), std::size(cases));
}

}  // namespace
}  // namespace veltrane::testing
