/*
 * Exercises reserving, identifying and removing a download's file on the real file system, in a
 * new temporary directory for each test. reserve_download_file claims a free name by creating an
 * empty file and returns a record of it. remove_reserved_file deletes what is at that path only
 * while it is still the recorded file, and file_at makes such a record for whatever is there now.
 */
#include "support/download_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane {
namespace {

namespace fs = std::filesystem;

class DownloadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/veltrane-download-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  void write(const std::string& name, const std::string& contents) {
    // Truncates a file that already exists rather than replacing it, and the temporary stream
    // closes at the end of the statement, so the contents can be read back at once.
    std::ofstream(m_dir / name, std::ios::binary) << contents;
  }
  std::string read(const std::string& name) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(m_dir / name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

  fs::path m_dir;
};

TEST_F(DownloadFile, TakesTheFirstNameNeitherTakenNorBeingWritten) {
  struct Case {
    std::vector<std::string> existing;
    std::string reserved;
  };
  // A name is also taken while its ".wkdownload" partner exists: with "report.pdf" and "report
  // (1).pdf.wkdownload" present, numbers 0 and 1 are out and 2 is used.
  const Case cases[] = {
      {{}, "report.pdf"},
      {{"report.pdf"}, "report (1).pdf"},
      {{"report.pdf", "report (1).pdf"}, "report (2).pdf"},
      {{"report.pdf.wkdownload"}, "report (1).pdf"},
      {{"report.pdf", "report (1).pdf.wkdownload"}, "report (2).pdf"},
  };
  for (const auto& c : cases) {
    // Starts each case from an empty directory, or the file reserved by the case before would
    // shift the numbers.
    fs::remove_all(m_dir);
    fs::create_directory(m_dir);
    for (const auto& name : c.existing) write(name, "kept " + name);
    auto file = reserve_download_file(m_dir.string(), "report.pdf");
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(file->path, (m_dir / c.reserved).string());
    EXPECT_EQ(fs::file_size(file->path), 0u);
    for (const auto& name : c.existing) EXPECT_EQ(read(name), "kept " + name);
  }
}

TEST_F(DownloadFile, NeverFollowsALinkInTheWay) {
  write("target", "secret");
  fs::create_symlink(m_dir / "target", m_dir / "report.pdf");
  // This link dangles, so a check that follows links would find the name free and create "missing"
  // through it.
  fs::create_symlink(m_dir / "missing", m_dir / "report (1).pdf");
  auto file = reserve_download_file(m_dir.string(), "report.pdf");
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(file->path, (m_dir / "report (2).pdf").string());
  EXPECT_EQ(read("target"), "secret");
  EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(DownloadFile, FailsWithTheReasonWhenTheDirectoryRefuses) {
  auto missing = reserve_download_file((m_dir / "missing").string(), "report.pdf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory");
  write("plain", "a file where the folder should be");
  auto not_a_folder = reserve_download_file((m_dir / "plain").string(), "report.pdf");
  ASSERT_FALSE(not_a_folder);
  EXPECT_EQ(not_a_folder.error().message, "Not a directory");
  EXPECT_EQ(read("plain"), "a file where the folder should be");
  // Root is not held back by permission bits, so only the checks above apply to it.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  auto refused = reserve_download_file(m_dir.string(), "report.pdf");
  // Restored before the assertion, which returns from the test on failure and would leave TearDown
  // a directory it cannot empty.
  fs::permissions(m_dir, fs::perms::owner_all);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Permission denied");
}

TEST_F(DownloadFile, RemovesOnlyTheFileItReserved) {
  auto file = reserve_download_file(m_dir.string(), "notes.txt");
  ASSERT_TRUE(file) << file.error().message;
  write("notes.txt", "partial");  // written in place: still the reserved file
  EXPECT_TRUE(remove_reserved_file(*file));
  EXPECT_FALSE(fs::exists(file->path));
  EXPECT_FALSE(remove_reserved_file(*file));

  auto again = reserve_download_file(m_dir.string(), "notes.txt");
  ASSERT_TRUE(again) << again.error().message;
  // Someone else's file moved over the name meanwhile.
  write("other", "theirs");
  // The rename puts a different file under the reserved path, so the path alone no longer
  // identifies the reservation.
  fs::rename(m_dir / "other", again->path);
  EXPECT_FALSE(remove_reserved_file(*again));
  EXPECT_EQ(read("notes.txt"), "theirs");

  // What is at the path now is known as it is now.
  auto now = file_at(again->path);
  ASSERT_TRUE(now) << now.error().message;
  EXPECT_TRUE(remove_reserved_file(*now));
  EXPECT_FALSE(fs::exists(again->path));
  EXPECT_FALSE(file_at(again->path));
}

}  // namespace
}  // namespace veltrane
