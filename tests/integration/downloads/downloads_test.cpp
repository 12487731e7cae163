/*
 * Drives downloads from start to end in a running shell: servers on loopback offer files, a click
 * or a page script asks for one, and the outcome is judged by the status text in the bar, the
 * files on disk and the shell's refusal warnings. Files are registered with a server before the
 * page that leads to them is used, and waits for a download run up to kDownloadDeadline. The tests
 * that click as a user ask for a seat first; the two in which pages act by themselves do not.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "download_fixture.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;

std::string attachment(const std::string& name) { return "attachment; filename=\"" + name + "\""; }

// A link the user clicks, covering a fixed place of the page.
std::string link_html(const std::string& id, const std::string& href) {
  return "<a id='" + id + "' href='" + href +
         "' style='display:block;width:240px;height:40px;background:#ccd'>download</a>";
}

bool saved(const std::string& status) { return status.starts_with("Saved"); }
bool failed(const std::string& status) { return status.starts_with("Failed"); }

// Counts over the whole list of warnings, so a test takes the number first and compares against it
// at the end.
std::size_t refusals() {
  const auto& warnings = toolkit_warnings();
  return static_cast<std::size_t>(std::count_if(warnings.begin(), warnings.end(), [](const std::string& line) {
    return line.starts_with("Refused a download of ");
  }));
}

// A clicked link saves into the download folder under the plain form of the suggested name, and
// next to a file of that name rather than over it; the bar sits below the page, not on it.
TEST_F(DownloadTest, AClickedDownloadLandsUnderItsNameBesideWhatIsThere) {
  VELTRANE_NEEDS_SEAT();
  struct Case {
    std::string suggested;
    std::vector<std::pair<std::string, std::string>> existing;
    std::string saved_as;
  };
  // The second case's 11 bytes are given with their length because they hold a zero byte, and show
  // that the old file stays the same to the byte. In the third, report.txt and report (1).txt are
  // taken and report (2).txt is held by its .wkdownload file alone, which is enough to move on to
  // 3. In the last, the folders and the leading dot go, which leaves bashrc.
  const Case cases[] = {
      {"report.txt", {}, "report.txt"},
      {"report.txt", {{"report.txt", std::string("mine\0\xff kept", 11)}}, "report (1).txt"},
      {"report.txt",
       {{"report.txt", "first"}, {"report (1).txt", "second"}, {"report (2).txt.wkdownload", "third"}},
       "report (3).txt"},
      {"../../.bashrc", {}, "bashrc"},
  };
  std::size_t refused = refusals();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each case has its own body and path, so the file of another case cannot pass for this one.
    std::string body = "body of download " + std::to_string(i) + "\n";
    server().add("/file-" + std::to_string(i), body, "text/plain",
                 {{"Content-Disposition", attachment(cases[i].suggested)}});
  }
  start("<!doctype html><title>downloads</title><div id=links></div>");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.saved_as);
    fs::remove_all(downloads());
    fs::create_directories(downloads());
    Names before;
    for (const auto& [name, contents] : c.existing) {
      write(downloads() / name, contents);
      before.push_back(name);
    }
    auto shown = run_js("document.querySelector('#links').innerHTML = " +
                        Json(link_html("get", "/file-" + std::to_string(i))).dump() + "; return null;");
    ASSERT_TRUE(shown.ok) << shown.error;
    click_element("#get");
    fs::path file = downloads() / c.saved_as;
    // Neither half is enough. The line of the case before may still read Saved, and the target
    // name is on disk while a download still runs, as the test of broken-off downloads checks.
    ASSERT_TRUE(wait_until([&] { return saved(download_status()) && fs::exists(file); }, kDownloadDeadline))
        << "status: " << download_status();
    EXPECT_EQ(read(file), "body of download " + std::to_string(i) + "\n");
    for (const auto& [name, contents] : c.existing) EXPECT_EQ(read(downloads() / name), contents) << name;
    before.push_back(c.saved_as);
    std::sort(before.begin(), before.end());
    // The full list has to match, so a .wkdownload file left by this download or a second copy
    // fails too.
    EXPECT_EQ(names_in(downloads()), before);
    EXPECT_EQ(names_in(home()), Names{});
    GtkWidget* name = find_widget("download-name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(name)), c.saved_as);
  }

  GtkWidget* bar = find_widget("download-bar");
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  ASSERT_TRUE(bar && gtk_widget_get_mapped(bar));
  GtkAllocation bar_area, view_area;
  gtk_widget_get_allocation(bar, &bar_area);
  gtk_widget_get_allocation(view, &view_area);
  EXPECT_GE(bar_area.y, view_area.y + view_area.height) << "the bar covers the page";
  // Each line closes with its button; the bar leaves with the last.
  ASSERT_TRUE(close_download_lines());
  EXPECT_FALSE(gtk_widget_get_visible(bar));
  EXPECT_EQ(refusals(), refused);
}

// A frame of another origin cannot save anything by itself, whichever way it starts the
// download; the file of the same name already in the folder and at home stays as it was. The
// frames are in the page's markup: a frame a test script added would count as the user's doing.
TEST_F(DownloadTest, AForeignFrameCannotDownloadWithoutAClick) {
  // frame_path is what the iframe loads and download_path what the refusal names. They are the
  // same in the first case; in the last, the address of the blob is made at run time, so blob:
  // only marks the case.
  struct Case {
    std::string how;
    std::string frame_path;
    std::string download_path;
  };
  const Case cases[] = {
      {"the frame's own address is the download", "/important-1.txt", "/important-1.txt"},
      {"the frame navigates to it on load", "/navigates", "/important-2.txt"},
      {"the frame clicks a download link of its own in script", "/clicks", "/important-3.txt"},
      {"the frame saves a file it made in script", "/blob", "blob:"},
  };
  PageServer foreign;
  for (const auto& c : cases)
    if (c.download_path.starts_with("/")) foreign.add(c.download_path, "overwritten!", "text/plain", {{"Content-Disposition", attachment("important.txt")}});
  foreign.add("/navigates", "<!doctype html><script>location.href = '/important-2.txt';</script>");
  foreign.add("/clicks",
              "<!doctype html><body><script>const a = document.createElement('a'); a.href = '/important-3.txt';"
              " a.download = 'important.txt'; document.body.append(a); a.click();</script>");
  foreign.add("/blob",
              "<!doctype html><body><script>const a = document.createElement('a'); a.download = 'important.txt';"
              " a.href = URL.createObjectURL(new Blob(['overwritten!'])); document.body.append(a);"
              " a.click();</script>");
  write(home() / "important.txt", "precious at home");
  write(downloads() / "important.txt", "precious download");
  std::size_t refused = refusals();
  std::string frames;
  for (const auto& c : cases) frames += "<iframe src='" + foreign.url(c.frame_path) + "'></iframe>";
  start("<!doctype html><title>hosted</title><p>hosted app</p>" + frames);

  // Matches by the start of the line. The colon after a server address closes it, so a longer
  // address does not count; a blob is matched up to its origin, since what follows is made anew
  // for each blob.
  auto refusals_of = [&](const Case& c) {
    std::string line = c.download_path.starts_with("/")
                           ? "Refused a download of " + foreign.url(c.download_path) + ":"
                           : "Refused a download of blob:" + foreign.url("/");
    const auto& warnings = toolkit_warnings();
    return std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.starts_with(line); });
  };
  ASSERT_TRUE(wait_until(
      [&] { return std::all_of(std::begin(cases), std::end(cases), [&](const Case& c) { return refusals_of(c) > 0; }); },
      kDownloadDeadline))
      << "not every download was refused";
  // The wait ends once each case has its first line. Half a second more lets a second line or a
  // late file turn up before the exact counts below.
  pump_for(500ms);
  for (const auto& c : cases) EXPECT_EQ(refusals_of(c), 1) << c.how << ": one line per refusal";
  EXPECT_EQ(refusals(), refused + std::size(cases));
  EXPECT_EQ(names_in(downloads()), Names{"important.txt"});
  EXPECT_EQ(names_in(home()), Names{"important.txt"});
  EXPECT_EQ(read(home() / "important.txt"), "precious at home");
  EXPECT_EQ(read(downloads() / "important.txt"), "precious download");
  EXPECT_EQ(find_widget("download-name"), nullptr) << "a refused download shows no line";
}

// The hosted document itself may save without a click: a file it made in script, and a
// download it navigates to.
TEST_F(DownloadTest, TheHostedDocumentDownloadsWithoutAClick) {
  server().add("/report", "the report", "text/plain", {{"Content-Disposition", attachment("report.txt")}});
  std::size_t refused = refusals();
  // The page's own timers start both downloads. A click or run_js from the test could count as the
  // user's doing and prove nothing. The blob goes first and the navigation follows 200 ms later.
  start(
      "<!doctype html><body><script>"
      "const a = document.createElement('a'); a.download = 'export.csv';"
      " a.href = URL.createObjectURL(new Blob(['made by the page'])); document.body.append(a);"
      " setTimeout(() => { a.click(); setTimeout(() => { location.href = '/report'; }, 200); }, 0);"
      "</script>");
  ASSERT_TRUE(wait_until([&] { return names_in(downloads()) == Names{"export.csv", "report.txt"}; },
                         kDownloadDeadline))
      << ::testing::PrintToString(names_in(downloads()));
  // A target name can be listed while its download still runs, so the contents are waited for
  // rather than compared once.
  ASSERT_TRUE(wait_until([&] { return read(downloads() / "report.txt") == "the report"; }, kDownloadDeadline));
  ASSERT_TRUE(wait_until([&] { return read(downloads() / "export.csv") == "made by the page"; }, kDownloadDeadline));
  EXPECT_EQ(refusals(), refused);
}

// The same frame's download does go ahead when the user clicks its link there.
TEST_F(DownloadTest, AForeignFrameDownloadsWhatTheUserClicksInIt) {
  VELTRANE_NEEDS_SEAT();
  PageServer foreign;
  foreign.add("/important.txt", "asked for", "text/plain", {{"Content-Disposition", attachment("important.txt")}});
  foreign.add("/frame", "<!doctype html><body style='margin:0'>" + link_html("get", "/important.txt"));
  start("<!doctype html><body style='margin:0'><iframe src='" + foreign.url("/frame") +
        "' style='position:absolute;left:0;top:100px;width:400px;height:200px;border:0'></iframe>");
  write(downloads() / "important.txt", "precious download");
  // The link fills x 0 to 240 and y 100 to 140: the frame starts at top 100 without margins and
  // the link is 240 by 40. Its middle is 120, 120. click_element() cannot find it, since the
  // page's script has no access to another origin's document.
  click_page(120, 120);
  fs::path file = downloads() / "important (1).txt";
  ASSERT_TRUE(wait_until([&] { return saved(download_status()) && fs::exists(file); }, kDownloadDeadline))
      << "status: " << download_status();
  EXPECT_EQ(read(file), "asked for");
  EXPECT_EQ(read(downloads() / "important.txt"), "precious download");
}

// A download that breaks off, or that the user closes while it runs, takes its own file away
// again, and only that: the file of the same name that was there before stays.
TEST_F(DownloadTest, AFailedOrCancelledDownloadLeavesNothingBehind) {
  VELTRANE_NEEDS_SEAT();
  enum class End { ConnectionCut, CloseButton };
  const End ends[] = {End::CloseButton, End::ConnectionCut};
  start("<!doctype html><title>downloads</title><div id=links></div>");
  for (End end : ends) {
    SCOPED_TRACE(end == End::ConnectionCut ? "connection cut" : "close button");
    fs::remove_all(downloads());
    fs::create_directories(downloads());
    write(downloads() / "broken.bin", "precious");
    // The head promises 10000000 bytes and 262144 come, so the download stays under way until the
    // test ends it. Each round has its own server, which closes what is left when the round is
    // over.
    CuttingServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Disposition: attachment; filename=\"broken.bin\"\r\nContent-Length: 10000000\r\n"
        "Connection: close\r\n",
        std::string(256 * 1024, 'x'));
    ASSERT_TRUE(run_js("document.querySelector('#links').innerHTML = " +
                       Json(link_html("get", server.url("/broken.bin"))).dump() + "; return null;")
                    .ok);
    click_element("#get");
    // The status is expected to hold " of " while bytes are still due, so this waits for a
    // download that is really running.
    ASSERT_TRUE(wait_until([&] { return download_status().find(" of ") != std::string::npos; }, kDownloadDeadline))
        << "status: " << download_status() << ", files: " << ::testing::PrintToString(names_in(downloads()));
    // Both names exist at this point and both have to be gone at the end: the one picked for the
    // file and its .wkdownload companion.
    EXPECT_TRUE(fs::exists(downloads() / "broken (1).bin"));
    EXPECT_TRUE(fs::exists(downloads() / "broken (1).bin.wkdownload"));
    if (end == End::ConnectionCut) {
      server.cut();
      ASSERT_TRUE(wait_until([&] { return failed(download_status()); }, kDownloadDeadline))
          << "status: " << download_status();
    } else {
      GtkWidget* close = find_widget("download-close");
      ASSERT_NE(close, nullptr);
      ASSERT_TRUE(click(close));
      ASSERT_TRUE(wait_until([&] { return find_widget("download-close") == nullptr; }, kDownloadDeadline));
    }
    ASSERT_TRUE(wait_until([&] { return names_in(downloads()) == Names{"broken.bin"}; }, kDownloadDeadline))
        << ::testing::PrintToString(names_in(downloads()));
    EXPECT_EQ(read(downloads() / "broken.bin"), "precious");
    EXPECT_EQ(names_in(home()), Names{});
    // A failed line stays in the bar and would be found by the next round. After the close button
    // nothing is left and the call returns true at once.
    ASSERT_TRUE(close_download_lines());
  }
}

// Without a download folder in the user-dirs file the home folder takes the file; a download
// folder that cannot hold it gets nothing, and the bar says why.
TEST_F(DownloadTest, TheFolderIsTheHomeWithoutADownloadFolderAndAFolderThatRefusesSaysSo) {
  VELTRANE_NEEDS_SEAT();
  server().add("/notes", "some notes\n", "text/plain", {{"Content-Disposition", attachment("notes.txt")}});
  start("<!doctype html><title>downloads</title>" + link_html("get", "/notes"));

  // Taken away while the shell runs: the test holds only when the folder is looked up for the
  // download and not kept from the start.
  fs::remove(user_dirs_file());
  click_element("#get");
  ASSERT_TRUE(wait_until([&] { return saved(download_status()) && fs::exists(home() / "notes.txt"); },
                         kDownloadDeadline))
      << "status: " << download_status();
  EXPECT_EQ(read(home() / "notes.txt"), "some notes\n");
  ASSERT_TRUE(close_download_lines());

  // A plain file at the folder's path makes creating a file inside it fail with the system's
  // ENOTDIR, whose text is looked for in the status below.
  fs::remove_all(downloads());
  write(downloads(), "a file where the folder should be");
  write(user_dirs_file(), "XDG_DOWNLOAD_DIR=\"$HOME/" + downloads().filename().string() + "\"\n");
  click_element("#get");
  ASSERT_TRUE(wait_until([&] { return failed(download_status()); }, kDownloadDeadline))
      << "status: " << download_status();
  EXPECT_NE(download_status().find("Not a directory"), std::string::npos) << download_status();
  EXPECT_EQ(read(downloads()), "a file where the folder should be");
  // The download path is now a plain file, so names_in() lists it, and its capital D sorts before
  // n. The parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(names_in(home()), (Names{downloads().filename().string(), "notes.txt"}));
}

// "Open" hands the file to the default application; "Show in folder" asks the file manager to
// show it, or opens its folder when no file manager answers.
TEST_F(DownloadTest, TheBarOpensTheFileAndShowsItInItsFolder) {
  VELTRANE_NEEDS_SEAT();
  server().add("/notes", "some notes\n", "text/plain", {{"Content-Disposition", attachment("notes.txt")}});
  start("<!doctype html><title>downloads</title>" + link_html("get", "/notes"));
  auto file_manager = std::make_unique<FakeFileManager>();
  // The name is granted through the loop. Clicking before that could take the way without a file
  // manager.
  ASSERT_TRUE(wait_until([&] { return file_manager->owns_name(); }));
  click_element("#get");
  fs::path file = downloads() / "notes.txt";
  ASSERT_TRUE(wait_until([&] { return saved(download_status()) && fs::exists(file); }, kDownloadDeadline))
      << "status: " << download_status();

  GtkWidget* open = find_widget("download-open");
  ASSERT_TRUE(open && gtk_widget_get_mapped(open));
  ASSERT_TRUE(click(open));
  ASSERT_TRUE(wait_until([&] { return opened() == Names{file.string()}; }, kDownloadDeadline))
      << ::testing::PrintToString(opened());

  GtkWidget* show = find_widget("download-show-in-folder");
  ASSERT_TRUE(show && gtk_widget_get_mapped(show));
  ASSERT_TRUE(click(show));
  char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::string file_uri = uri;
  g_free(uri);
  ASSERT_TRUE(wait_until([&] { return !file_manager->shown().empty(); }, kDownloadDeadline));
  EXPECT_EQ(file_manager->shown(), Names{file_uri});

  // Dropping the object gives up the bus name, and the pause leaves time for that to be noticed
  // before the next click.
  file_manager.reset();
  pump_for(200ms);
  ASSERT_TRUE(click(show));
  // The first line is from the click on Open above; the second has to be the folder, not the file.
  ASSERT_TRUE(wait_until([&] { return opened().size() == 2; }, kDownloadDeadline)) << ::testing::PrintToString(opened());
  EXPECT_EQ(opened().back(), downloads().string());
}

}  // namespace
}  // namespace veltrane::testing
