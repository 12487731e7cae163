#include "shell/termination_signals.h"

#include <csignal>

#include <glib-unix.h>

namespace veltrane {

TerminationSignals::TerminationSignals(std::function<void()> end) : m_end(std::move(end)) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i)
    m_sources[i] = g_unix_signal_add(
        signals[i],
        [](gpointer data) -> gboolean {
          static_cast<TerminationSignals*>(data)->m_end();
          return G_SOURCE_CONTINUE;
        },
        this);
}

TerminationSignals::~TerminationSignals() {
  for (unsigned source : m_sources)
    if (source) g_source_remove(source);
}

}  // namespace veltrane
