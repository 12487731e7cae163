#include "bridge/page_channel.h"

#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "bridge/channel_fetch.h"
#include "bridge/json_text.h"
#include "bridge/script_message_parser.h"
#include "bridge/value_script.h"

namespace veltrane {

namespace {

// How the value reaches the page's callback: alone (reply channel) or with its index.
std::string channel_message(std::string_view value, std::optional<std::uint32_t> index) {
  if (!index) return std::string(value);
  return fmt::format("{{message: {}, index: {}}}", value, *index);
}

std::string byte_array_expression(const Bytes& bytes) {
  return fmt::format("new Uint8Array([{}]).buffer", fmt::join(bytes, ","));
}

std::string fetch_script(CallbackId id, ChannelDataId data_id, std::optional<std::uint32_t> index) {
  return fmt::format(
      "window.__SHELL_INTERNALS__.invoke({}, null, {{headers: {{{}: {}}}}}).then((value) => {}, (error) => "
      "console.error(error))",
      json_string_literal(kChannelFetchCommand), json_string_literal(kChannelIdHeader),
      json_string_literal(std::to_string(data_id)), run_callback_script(id, channel_message("value", index)));
}

// The inline script, or nullopt when the payload is too large to embed.
std::optional<std::string> inline_script(CallbackId id, const ChannelPayload& payload,
                                         std::optional<std::uint32_t> index) {
  if (const auto* json = std::get_if<JsonText>(&payload)) {
    if (json->text.size() >= kInlineJsonLimit) return std::nullopt;
    // Only JSON is ever placed into the page's script; anything else is reported, not pasted.
    auto value = value_script(json->text);
    if (!value)
      return console_error_script(fmt::format("invalid channel message: {}", value.error().message));
    return run_callback_script(id, channel_message(*value, index));
  }
  const auto& bytes = std::get<Bytes>(payload);
  if (bytes.size() >= kInlineBytesLimit) return std::nullopt;
  return run_callback_script(id, channel_message(byte_array_expression(bytes), index));
}

void send_payload(const ChannelContext& context, const std::string& label,
                  const std::shared_ptr<ScriptTarget>& target, CallbackId id, ChannelPayload payload,
                  std::optional<std::uint32_t> index) {
  if (!target) return;
  if (auto script = inline_script(id, payload, index)) {
    target->evaluate_script(std::move(*script));
    return;
  }
  if (context.find_target(label) != target) return;
  ChannelDataId data_id = context.queue->push(label, std::move(payload));
  // The web view may have gone between the check and the push, after its entries were
  // discarded: then nobody would ever fetch or discard this one.
  if (context.find_target(label) != target) {
    context.queue->take(label, data_id);
    return;
  }
  target->evaluate_script(fetch_script(id, data_id, index));
}

}  // namespace

PageChannel::PageChannel(CallbackId id, const std::shared_ptr<ScriptTarget>& target, ChannelContext context)
    : m_id(id),
      m_label(target ? target->label() : std::string()),
      m_target(target),
      m_context(std::move(context)) {}

PageChannel::~PageChannel() {
  if (auto target = m_target.lock())
    target->evaluate_script(
        run_callback_script(m_id, fmt::format("{{end: true, index: {}}}", m_count.load())));
}

void PageChannel::send(ChannelPayload payload) {
  std::uint32_t index = m_count.fetch_add(1);
  send_payload(m_context, m_label, m_target.lock(), m_id, std::move(payload), index);
}

void send_on_reply_channel(const ChannelContext& context, const std::shared_ptr<ScriptTarget>& target,
                           CallbackId id, ChannelPayload payload) {
  if (!target) return;
  send_payload(context, target->label(), target, id, std::move(payload), std::nullopt);
}

}  // namespace veltrane
