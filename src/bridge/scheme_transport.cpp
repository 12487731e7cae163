#include "bridge/scheme_transport.h"

#include "bridge/dispatcher.h"
#include "bridge/scheme_request_parser.h"
#include "shell/application.h"
#include "shell/webview.h"

namespace veltrane {

namespace {

HeaderList base_headers() {
  return {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "Shell-Response"}};
}

void respond_text(SchemeRequest& request, int status, std::string_view text) {
  HeaderList headers = base_headers();
  headers.emplace_back("Content-Type", "text/plain");
  request.respond(status, std::move(headers), Bytes(text.begin(), text.end()));
}

}  // namespace

void handle_scheme_request(SchemeRequest request, Application& app, Dispatcher& dispatcher) {
  if (request.method() == "OPTIONS") {
    HeaderList headers = base_headers();
    headers.emplace_back("Access-Control-Allow-Headers", "*");
    request.respond(200, std::move(headers), {});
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
  Headers headers;
  for (const auto& [name, value] : request.headers()) headers.add(name, value);
  if (request.body().size() > kKeyBeforeParseSize &&
      !dispatcher.admits_key(headers.get("Shell-Invoke-Key").value_or(""))) {
    request.fail();
    return;
  }
  auto call = parse_scheme_request(request.path(), headers, std::move(request.body()));
  if (!call) {
    respond_text(request, 500, call.error().message);
    return;
  }
  dispatcher.dispatch(std::move(call).value(), webview, [request](CommandReply reply) mutable {
    HeaderList headers = base_headers();
    switch (reply.kind) {
      case CommandReply::Kind::Json:
        headers.emplace_back("Content-Type", "application/json");
        headers.emplace_back("Shell-Response", "ok");
        request.respond(200, std::move(headers), Bytes(reply.json.begin(), reply.json.end()));
        break;
      case CommandReply::Kind::Bytes:
        headers.emplace_back("Content-Type", "application/octet-stream");
        headers.emplace_back("Shell-Response", "ok");
        request.respond(200, std::move(headers), std::move(reply.bytes));
        break;
      case CommandReply::Kind::Failure:
        headers.emplace_back("Content-Type", "application/json");
        headers.emplace_back("Shell-Response", "error");
        request.respond(200, std::move(headers), Bytes(reply.json.begin(), reply.json.end()));
        break;
    }
  });
}

}  // namespace veltrane
