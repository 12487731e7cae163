/*
 * Builds the whole HTML page for a failure as one string. recovery_page_html takes the sentence
 * and the button's label from the reason, embeds the icon as a data address and fills one
 * template, so the page loads nothing further to show itself. Names and addresses go through
 * escaped on their way into the markup, while the style and the image tag go in as they are.
 */
#include "shell/recovery_page.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

// Escapes quotes as well as angle brackets and ampersands, so the result fits both element text
// and a quoted attribute such as the button's href.
std::string escaped(std::string_view text) {
  GCharPtr out(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
  return out.get();
}

// The window icon as a PNG data address, or empty without an icon.
std::string icon_address(const ApplicationContext& context) {
  if (!context.default_window_icon) return {};
  const auto& icon = *context.default_window_icon;
  // The pixbuf reads the pixels with no length of its own to check, so the buffer must hold
  // exactly four bytes a pixel: a 32 by 32 icon needs 4096.
  if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return {};
  // Borrows the icon's pixels without copying them, hence no free function; the pixbuf is gone
  // before this function returns.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
  gchar* png = nullptr;
  gsize size = 0;
  if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf.get(), &png, &size, "png", nullptr, nullptr)) return {};
  GCharPtr owned(png);
  GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(png), size));
  return fmt::format("data:image/png;base64,{}", encoded.get());
}

std::string_view sentence(RecoveryReason reason) {
  switch (reason) {
    case RecoveryReason::Unreachable:
      return "Veltrane could not connect to its service and will keep trying on its own.";
    case RecoveryReason::ElsewhereUnreachable:
      return "The page could not be opened. Veltrane will go back to its service on its own.";
    case RecoveryReason::KeepsStopping:
      return "Veltrane stopped working several times in a row and will try again on its own.";
  }
  return {};
}

constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:0;height:100vh;display:flex;align-items:center;justify-content:"
    "center;"
    "background:#f5f6f8;color:#1d2330}"
    "main{max-width:34em;text-align:center;padding:2em}"
    "img{width:64px;height:64px}"
    "h1{font-size:1.6em;margin:.4em 0}"
    "a.button{display:inline-block;margin:1.2em 0;padding:.6em 1.6em;border-radius:6px;background:#2b5fd9;"
    "color:#fff;text-decoration:none;font-weight:bold}"
    ".address{color:#5b6270;font-size:.9em;word-break:break-all}";

}  // namespace

std::string recovery_page_html(const ApplicationContext& context, RecoveryReason reason,
                               std::string_view tried, std::string_view retry) {
  // Encoded on the first call and kept for the rest of the process, so the icon of a later call's
  // context is not looked at.
  static const std::string icon = icon_address(context);
  const std::string& name = context.settings.product_name;
  std::string image = icon.empty() ? "" : fmt::format("<img src=\"{}\" alt=\"\">", icon);
  std::string button =
      reason == RecoveryReason::ElsewhereUnreachable ? fmt::format("Back to {}", name) : "Try again";
  // The style is an argument and not part of the format string, so its braces need no doubling.
  // The label is escaped after the name was put into it, which escapes the name once.
  return fmt::format(
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>{0}</title><style>{1}</style></head>"
      "<body><main>{2}<h1>{0}</h1><p class=\"sentence\">{3}</p>"
      "<a class=\"button\" id=\"try-again\" href=\"{4}\">{5}</a>"
      "<p class=\"address\">{6}</p></main></body></html>",
      escaped(name), kStyle, image, sentence(reason), escaped(retry), escaped(button), escaped(tried));
}

}  // namespace veltrane
