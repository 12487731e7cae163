/*
 * Turns committed loads of a watched web view into numbered commits for the shell's hooks. The
 * load handler raises the web view's document number, gathers the current history entry and the
 * rest of the back/forward list under stable numbers, and passes both on. It runs on the main
 * thread, which the unlocked entry counter relies on.
 */
#include "shell/document_commits.h"

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/shell_hooks.h"
#include "shell/toolkit_objects.h"
#include "shell/webview.h"
#include "support/glib_ptr.h"

namespace veltrane {

namespace {

constexpr const char* kEntryKey = "veltrane-history-entry";

// The engine keeps one item object per entry while the entry is in the history; its number is
// given on first sight and never reused, where the object's address could be.
std::uint64_t entry_of(WebKitBackForwardListItem* item) {
  // One count serves all web views. The first entry gets 1, so 0 can stand for no item.
  static std::uint64_t last = 0;
  if (!item) return 0;
  auto* number = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(item), kEntryKey));
  if (!number) {
    number = new std::uint64_t(++last);
    g_object_set_data_full(G_OBJECT(item), kEntryKey, number,
                           [](gpointer data) { delete static_cast<std::uint64_t*>(data); });
  }
  return *number;
}

DocumentCommit commit_of(WebKitWebView* view, std::uint64_t document) {
  DocumentCommit commit;
  commit.document = document;
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  commit.entry = entry_of(webkit_back_forward_list_get_current_item(list));
  // The current entry comes first, then the back part, then the forward part. Numbers follow first
  // sight, not age: with the count at 0 and one older page, the current entry gets 1 and the older
  // one 2.
  commit.history.push_back(commit.entry);
  for (GList* (*part)(WebKitBackForwardList*) :
       {webkit_back_forward_list_get_back_list, webkit_back_forward_list_get_forward_list}) {
    GListPtr items(part(list));
    for (GList* item = items.get(); item; item = item->next)
      commit.history.push_back(entry_of(WEBKIT_BACK_FORWARD_LIST_ITEM(item->data)));
  }
  return commit;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto webview = static_cast<std::weak_ptr<Webview>*>(data)->lock();
  Application* app = Application::current();
  if (!webview || !webview->alive() || !app) return;
  const auto document = ++webview->impl().document;
  app->hooks().on_document_committed(*webview, commit_of(view, document));
}

}  // namespace

void watch_document_commits(const std::shared_ptr<Webview>& webview) {
  main_thread::assert_current();
  // The closure owns only a weak pointer, so the connection does not keep the web view alive.
  g_signal_connect_data(
      webview->native_handle(), "load-changed", G_CALLBACK(on_load_changed),
      new std::weak_ptr<Webview>(webview),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Webview>*>(data); }, GConnectFlags{});
}

}  // namespace veltrane
