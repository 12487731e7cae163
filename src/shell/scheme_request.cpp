/*
 * Copies an engine request into plain values and later carries one answer back to it. respond and
 * fail do the engine's part directly on the main thread and post it there from any other.
 * Whichever path finishes the request first takes the reference out of Impl, and a later one finds
 * nothing to do. Copies of a SchemeRequest and posted answers share the Impl, so its destructor,
 * which fails a request still held, runs only after the last of them is gone.
 */
#include "shell/scheme_request_impl.h"

#include "shell/main_thread.h"

namespace veltrane {

const std::string& SchemeRequest::method() const { return m_impl->method; }
const std::string& SchemeRequest::path() const { return m_impl->path; }
HeaderList& SchemeRequest::headers() { return m_impl->headers; }
Bytes& SchemeRequest::body() { return m_impl->body; }
const std::string& SchemeRequest::webview_label() const { return m_impl->webview_label; }

namespace {

// One response header; the content type also goes where the engine reads it.
void add_header(WebKitURISchemeResponse* response, SoupMessageHeaders* headers, const char* name,
                const char* value) {
  // Header names compare without regard to case, so "content-type" is recognised too. The header
  // is still appended to the list below.
  if (g_ascii_strcasecmp(name, "Content-Type") == 0)
    webkit_uri_scheme_response_set_content_type(response, value);
  soup_message_headers_append(headers, name, value);
}

void add_headers(WebKitURISchemeResponse* response, SoupMessageHeaders* soup_headers,
                 const HeaderList& headers) {
  for (const auto& [name, value] : headers) add_header(response, soup_headers, name.c_str(), value.c_str());
}

void add_headers(WebKitURISchemeResponse* response, SoupMessageHeaders* soup_headers,
                 std::span<const ConstantHeader> headers) {
  for (const auto& header : headers) add_header(response, soup_headers, header.name, header.value);
}

template <typename Headers>
void finish(const std::shared_ptr<SchemeRequest::Impl>& impl, int status, const Headers& headers,
            Bytes body) {
  // Taking the reference out of the shared Impl is what makes an answer final: a second call gets
  // null here and returns.
  GObjectPtr<WebKitURISchemeRequest> request(impl->request.release());
  if (!request) return;
  // The body moves to the heap so that the engine can read it without a copy. The stream may
  // outlive this function; the bytes are deleted when the last reference to them goes.
  auto* owned = new Bytes(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<Bytes*>(data); }, owned));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  gint64 length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  add_headers(response.get(), soup_headers, headers);
  // The response takes ownership of the header list here, so it is not freed in this function.
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);
  webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
}

void fail_load(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "load failed"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void fail_on_main_thread(GObjectPtr<WebKitURISchemeRequest> request) {
  if (!request) return;
  if (main_thread::is_current()) {
    fail_load(request.get());
    return;
  }
  // The reference moves into a shared pointer, which keeps the closure copyable and holds the
  // request until the task has run.
  main_thread::post([pending = std::shared_ptr<WebKitURISchemeRequest>(request.release(), GObjectUnref())] {
    fail_load(pending.get());
  });
}

}  // namespace

// After an answer the reference is already null and this does nothing.
SchemeRequest::Impl::~Impl() { fail_on_main_thread(std::move(request)); }

void SchemeRequest::fail() { fail_on_main_thread(std::move(m_impl->request)); }

void SchemeRequest::respond(int status, HeaderList headers, Bytes body) {
  if (main_thread::is_current()) {
    finish(m_impl, status, headers, std::move(body));
    return;
  }
  // Holding the Impl keeps its destructor from failing the request before the posted answer runs,
  // even if the caller drops its last copy at once.
  main_thread::post([impl = m_impl, status, headers = std::move(headers), body = std::move(body)]() mutable {
    finish(impl, status, headers, std::move(body));
  });
}

void SchemeRequest::respond(int status, std::span<const ConstantHeader> headers, Bytes body) {
  if (main_thread::is_current()) {
    finish(m_impl, status, headers, std::move(body));
    return;
  }
  // The span copies only a pointer and a length, so the array itself, and not just its texts, must
  // last until the task runs.
  main_thread::post([impl = m_impl, status, headers, body = std::move(body)]() mutable {
    finish(impl, status, headers, std::move(body));
  });
}

std::shared_ptr<SchemeRequest::Impl> make_scheme_request(WebKitURISchemeRequest* request) {
  auto impl = std::make_shared<SchemeRequest::Impl>();
  // A reference of its own, because the answer may come long after the engine's callback has
  // returned.
  impl->request = retain(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  impl->method = method ? method : "GET";
  impl->path = webkit_uri_scheme_request_get_path(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name;
    const char* value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) impl->headers.emplace_back(name, value);
  }
  if (GObjectPtr<GInputStream> body{webkit_uri_scheme_request_get_http_body(request)}) {
    std::uint8_t chunk[65536];
    while (true) {
      // A read may return less than a full chunk, so the loop goes on until zero (the end) or a
      // negative count (an error). With full chunks, a body of 150000 bytes arrives as 65536,
      // 65536 and 18928.
      gssize n = g_input_stream_read(body.get(), chunk, sizeof chunk, nullptr, nullptr);
      if (n <= 0) break;
      impl->body.insert(impl->body.end(), chunk, chunk + n);
    }
  }
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    // The label is copied now, so a handler can read it without touching the web view; it stays
    // empty if no view is found.
    if (auto webview = webview_of(view)) impl->webview_label = webview->label();
  }
  return impl;
}

}  // namespace veltrane
