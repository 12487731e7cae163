/*
 * Sends one GET and reports whether a response with a status below 500 came in time. The timeout
 * only cancels the request, so a missed deadline reaches the completion handler as an error and is
 * reported as false. Probe and request share the pending state, which lets the handler run after
 * cancel and find the callback emptied.
 */
#include "shell/arrival_probe.h"

#include <algorithm>
#include <utility>

#include <libsoup/soup.h>

#include "shell/gobject_ptr.h"

namespace veltrane {

struct ArrivalProbe::Session {
  GObjectPtr<SoupSession> soup{soup_session_new()};
};

struct ArrivalProbe::Pending {
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  GObjectPtr<SoupMessage> message;
  // Emptied once answered or no longer wanted.
  std::function<void(bool)> done;
  guint deadline = 0;

  void finish(bool answered) {
    // A timeout that fired has zeroed its id, so no source is removed twice. The callback is taken
    // out before the call, so it cannot run again if it starts another probe.
    if (deadline) g_source_remove(deadline);
    deadline = 0;
    if (auto call = std::exchange(done, nullptr)) call(answered);
  }
};

ArrivalProbe::ArrivalProbe() : m_session(std::make_unique<Session>()) {}

ArrivalProbe::~ArrivalProbe() { cancel(); }

void ArrivalProbe::cancel() {
  if (!m_pending) return;
  m_pending->done = nullptr;
  if (m_pending->deadline) g_source_remove(m_pending->deadline);
  m_pending->deadline = 0;
  g_cancellable_cancel(m_pending->cancellable.get());
  m_pending.reset();
}

void ArrivalProbe::start(const std::string& address, std::chrono::milliseconds deadline,
                         std::function<void(bool)> done) {
  cancel();
  auto pending = std::make_shared<Pending>();
  pending->message.reset(soup_message_new("GET", address.c_str()));
  // An address that cannot be parsed is answered at once, before start returns.
  if (!pending->message) {
    done(false);
    return;
  }
  pending->done = std::move(done);
  m_pending = pending;
  // Zero or negative deadlines become 1 ms, and oversized ones stop at the largest guint instead
  // of wrapping.
  auto interval = static_cast<guint>(std::clamp<std::chrono::milliseconds::rep>(deadline.count(), 1, G_MAXUINT));
  pending->deadline = g_timeout_add(
      interval,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Pending*>(data);
        self->deadline = 0;
        g_cancellable_cancel(self->cancellable.get());
        return G_SOURCE_REMOVE;
      },
      pending.get());
  // The request holds its own reference, so its answer arrives safely after the probe went.
  soup_session_send_async(
      m_session->soup.get(), pending->message.get(), G_PRIORITY_DEFAULT, pending->cancellable.get(),
      [](GObject* session, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Pending>> holder(static_cast<std::shared_ptr<Pending>*>(data));
        Pending& self = **holder;
        GError* error = nullptr;
        GObjectPtr<GInputStream> body(soup_session_send_finish(SOUP_SESSION(session), result, &error));
        GErrorPtr failure(error);
        // A 404 counts as answered, a 503 does not.
        bool answered = body && soup_message_get_status(self.message.get()) < 500;
        // Only the headers were wanted: the body is left unread and the connection dropped.
        g_cancellable_cancel(self.cancellable.get());
        self.finish(answered);
      },
      new std::shared_ptr<Pending>(pending));
}

}  // namespace veltrane
