#include "bridge/message_transport.h"

#include "bridge/dispatcher.h"
#include "bridge/json_text.h"
#include "bridge/script_message_parser.h"
#include "bridge/value_script.h"
#include "permissions/access_decision.h"
#include "shell/webview.h"
#include "support/last_parsed_url.h"

namespace veltrane {

namespace {

struct ReplyRoute {
  std::weak_ptr<Webview> webview;
  CallbackId callback;
  CallbackId error;
  bool channels_allowed;
  ChannelContext channels;
};

void call_back(Webview& webview, CallbackId id, std::string_view json_text, CallbackId error) {
  auto script = run_callback_value_script(id, json_text);
  if (script) {
    webview.evaluate_script(std::move(script).value());
  } else {
    webview.evaluate_script(run_callback_script(error, json_string_literal(script.error().message)));
  }
}

void deliver(const ReplyRoute& route, CommandReply reply) {
  auto webview = route.webview.lock();
  if (!webview || !webview->alive()) return;
  switch (reply.kind) {
    case CommandReply::Kind::Json: {
      bool structured = !reply.json.empty() && (reply.json.front() == '{' || reply.json.front() == '[');
      if (route.channels_allowed && structured) {
        send_on_reply_channel(route.channels, webview, route.callback, JsonText{std::move(reply.json)});
      } else {
        call_back(*webview, route.callback, reply.json, route.error);
      }
      break;
    }
    case CommandReply::Kind::Bytes:
      if (route.channels_allowed) {
        send_on_reply_channel(route.channels, webview, route.callback, std::move(reply.bytes));
      } else {
        webview->evaluate_script(run_callback_script(route.callback, Json(reply.bytes).dump()));
      }
      break;
    case CommandReply::Kind::Failure:
      call_back(*webview, route.error, reply.json, route.error);
      break;
  }
}

}  // namespace

void handle_script_message(const std::shared_ptr<Webview>& webview, std::string_view text, Dispatcher& dispatcher,
                           const ChannelContext& channels) {
  if (!webview || !webview->alive()) return;
  // Frames without the bridge can post here too; a large message with a wrong key is dropped
  // unread, so it neither stalls the main thread nor reaches the page's console.
  if (text.size() > kKeyBeforeParseSize && !dispatcher.admits_key(written_invoke_key(text))) return;
  auto message = parse_script_message(text);
  if (!message) {
    webview->evaluate_script(console_error_script("JSON error: " + message.error().message));
    return;
  }
  CommandCall call;
  call.command = std::move(message->cmd);
  call.callback = message->callback;
  call.error = message->error;
  // A document address that does not parse is no origin at all, which the decision treats as remote.
  // Calls come from one document after another, so each document's address is parsed once.
  thread_local LastParsedUrl document_addresses;
  if (auto origin = document_addresses.parse(webview->document_address()))
    call.origin = std::move(origin).value();
  call.body = std::move(message->payload);
  call.headers = std::move(message->headers);
  call.invoke_key = std::move(message->invoke_key);
  call.custom_protocol_ipc_blocked = message->custom_protocol_ipc_blocked;
  call.body_size = text.size();

  ReplyRoute route{webview, call.callback, call.error,
                   call.command != kChannelFetchCommand && !call.custom_protocol_ipc_blocked, channels};
  dispatcher.dispatch(std::move(call), webview,
                      [route = std::move(route)](CommandReply reply) { deliver(route, std::move(reply)); });
}

}  // namespace veltrane
