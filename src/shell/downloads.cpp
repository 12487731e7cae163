#include "shell/downloads.h"

#include <memory>
#include <optional>
#include <string>

#include "settings/directories.h"
#include "shell/download_bar.h"
#include "shell/download_gate.h"
#include "shell/gobject_ptr.h"
#include "shell/toolkit_objects.h"
#include "support/download_file.h"
#include "support/download_name.h"

namespace veltrane {

namespace {

constexpr char kRecordKey[] = "veltrane-download";

// What the shell knows of one download it let go on.
struct Record {
  std::optional<ReservedFile> file;
  // The engine's file that it writes into before it moves it over `file`.
  std::optional<ReservedFile> partial;
  GtkWidget* line = nullptr;  // weak: cleared when the line is finalized
  bool failed = false;

  ~Record() {
    if (line) g_object_remove_weak_pointer(G_OBJECT(line), reinterpret_cast<gpointer*>(&line));
  }
};

// Read when asked, so a changed user-dirs file counts from the next download on.
std::string download_directory() {
  static const Directories directories(DirectoryEnvironment::of_process(), ApplicationNames{});
  if (auto folder = directories.find(DirectoryBase::Download)) return *folder;
  return directories.find(DirectoryBase::Home).value_or(g_get_home_dir());
}

GtkBox* content_box_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto webview = view ? webview_of(view) : nullptr;
  auto window = webview ? webview->window() : nullptr;
  return window && window->alive() ? window->impl().box : nullptr;
}

void show_line(Record& record, WebKitDownload* download, const std::string& name) {
  GtkBox* box = content_box_of(download);
  if (!box) return;
  record.line = add_download_line(box, download, name);
  g_object_add_weak_pointer(G_OBJECT(record.line), reinterpret_cast<gpointer*>(&record.line));
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  auto& record = *static_cast<Record*>(data);
  std::string name = plain_file_name(suggested ? suggested : "");
  std::string folder = download_directory();
  g_mkdir_with_parents(folder.c_str(), 0700);
  auto file = reserve_download_file(folder, name);
  if (!file) {
    show_line(record, download, name);
    if (record.line) show_download_failed(record.line, "could not save in " + folder + ": " + file.error().message);
    record.failed = true;
    webkit_download_cancel(download);
    return TRUE;
  }
  record.file = std::move(file).value();
  // The engine may only write over the empty file just made for it.
  webkit_download_set_allow_overwrite(download, TRUE);
  GCharPtr uri(g_filename_to_uri(record.file->path.c_str(), nullptr, nullptr));
  webkit_download_set_destination(download, uri.get());
  GCharPtr shown(g_filename_display_basename(record.file->path.c_str()));
  show_line(record, download, shown.get());
  return TRUE;
}

// The engine puts a file of its own in the place of the reserved one, and writes into a
// partial file beside it: both belong to this download from now on.
void on_created_destination(WebKitDownload*, const char*, gpointer data) {
  auto& record = *static_cast<Record*>(data);
  if (!record.file) return;
  if (auto placed = file_at(record.file->path)) record.file = *placed;
  if (auto partial = file_at(record.file->path + std::string(kPartialDownloadSuffix))) record.partial = *partial;
}

// Takes away what this download wrote, where it is still the download's own.
void discard(Record& record) {
  record.failed = true;
  if (record.file) remove_reserved_file(*record.file);
  if (record.partial) remove_reserved_file(*record.partial);
}

void on_progress(WebKitDownload* download, GParamSpec*, gpointer data) {
  auto& record = *static_cast<Record*>(data);
  if (!record.line) return;
  WebKitURIResponse* response = webkit_download_get_response(download);
  show_download_progress(record.line, webkit_download_get_estimated_progress(download),
                         webkit_download_get_received_data_length(download),
                         response ? webkit_uri_response_get_content_length(response) : 0);
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto& record = *static_cast<Record*>(data);
  if (record.failed) return;
  discard(record);
  bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  if (record.line) show_download_failed(record.line, cancelled ? "cancelled" : error->message);
}

// The engine reports a body that ends before its announced length as finished. The length is
// only compared for bodies sent as they are: a compressed one announces its compressed size.
bool broke_off(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return false;
  guint64 announced = webkit_uri_response_get_content_length(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (announced == 0 || (encoding && g_ascii_strcasecmp(encoding, "identity") != 0)) return false;
  return webkit_download_get_received_data_length(download) < announced;
}

void on_finished(WebKitDownload* download, gpointer data) {
  auto& record = *static_cast<Record*>(data);
  if (record.failed || !record.file) return;
  if (broke_off(download)) {
    record.failed = true;
    if (auto written = file_at(record.file->path)) remove_reserved_file(*written);
    if (record.line) show_download_failed(record.line, "the connection ended before the whole file arrived");
    return;
  }
  if (record.line) show_download_saved(record.line, record.file->path);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view || !download_allowed(view, download)) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    g_warning("Refused a download of %s: a frame of another origin started it without a click",
              request ? webkit_uri_request_get_uri(request) : "(no address)");
    webkit_download_cancel(download);
    return;
  }
  auto* record = attach(download, kRecordKey, std::make_unique<Record>());
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), record);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), record);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), record);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), record);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), record);
}

}  // namespace

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace veltrane
