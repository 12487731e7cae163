/*
 * Takes one request through the method check, webview lookup, parsing and dispatch, and writes the
 * response. Requests that never become a call get a plain text error or are failed outright; once
 * dispatched, the reply callback picks the headers and body by the kind of reply. Success and
 * failure of a command both have status 200 and differ in the Shell-Response header.
 */
#include "bridge/scheme_transport.h"

#include <array>

#include "bridge/dispatcher.h"
#include "bridge/scheme_request_parser.h"
#include "shell/application.h"
#include "shell/webview.h"

namespace veltrane {

namespace {

// Every answer's headers are one of these; the first two are on all of them.
constexpr ConstantHeader kAllowOrigin{"Access-Control-Allow-Origin", "*"};
// Without this, CORS would hide the custom Shell-Response header from page script on another
// origin.
constexpr ConstantHeader kExposeResponse{"Access-Control-Expose-Headers", "Shell-Response"};
constexpr std::array kPreflightHeaders{kAllowOrigin, kExposeResponse,
                                       ConstantHeader{"Access-Control-Allow-Headers", "*"}};
constexpr std::array kTextHeaders{kAllowOrigin, kExposeResponse,
                                  ConstantHeader{"Content-Type", "text/plain"}};
constexpr std::array kJsonHeaders{kAllowOrigin, kExposeResponse,
                                  ConstantHeader{"Content-Type", "application/json"},
                                  ConstantHeader{"Shell-Response", "ok"}};
constexpr std::array kBytesHeaders{kAllowOrigin, kExposeResponse,
                                   ConstantHeader{"Content-Type", "application/octet-stream"},
                                   ConstantHeader{"Shell-Response", "ok"}};
constexpr std::array kFailureHeaders{kAllowOrigin, kExposeResponse,
                                     ConstantHeader{"Content-Type", "application/json"},
                                     ConstantHeader{"Shell-Response", "error"}};

void respond_text(SchemeRequest& request, int status, std::string_view text) {
  request.respond(status, kTextHeaders, Bytes(text.begin(), text.end()));
}

}  // namespace

void handle_scheme_request(SchemeRequest request, Application& app, Dispatcher& dispatcher) {
  if (request.method() == "OPTIONS") {
    request.respond(200, kPreflightHeaders, {});
    return;
  }
  if (request.method() != "POST") {
    respond_text(request, 405, "only POST and OPTIONS are allowed");
    return;
  }
  auto webview = app.webview(request.webview_label());
  if (!webview) {
    respond_text(request, 500, "failed to acquire webview reference");
    return;
  }
  Headers headers(std::move(request.headers()));
  // Large bodies have the key checked before any parsing, so one with a key the dispatcher does
  // not admit costs no JSON work; a missing header is checked as an empty key.
  if (request.body().size() > kKeyBeforeParseSize &&
      !dispatcher.admits_key(headers.get("Shell-Invoke-Key").value_or(""))) {
    request.fail();
    return;
  }
  auto call = parse_scheme_request(request.path(), std::move(headers), std::move(request.body()));
  if (!call) {
    respond_text(request, 500, call.error().message);
    return;
  }
  // The callback keeps its own copy of the request because the reply may come after this function
  // has returned.
  dispatcher.dispatch(std::move(call).value(), webview, [request](CommandReply reply) mutable {
    switch (reply.kind) {
      case CommandReply::Kind::Json:
        request.respond(200, kJsonHeaders, Bytes(reply.json.begin(), reply.json.end()));
        break;
      case CommandReply::Kind::Bytes:
        request.respond(200, kBytesHeaders, std::move(reply.bytes));
        break;
      case CommandReply::Kind::Failure:
        // A failed command is still an answered request, so the 500 status stays with requests
        // that never reached dispatch.
        request.respond(200, kFailureHeaders, Bytes(reply.json.begin(), reply.json.end()));
        break;
    }
  });
}

}  // namespace veltrane
