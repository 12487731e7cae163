#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/channel_payload.h"
#include "bridge/resolver.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

class Invocation;
class Webview;
class Window;

// What a handler answers: a JSON value, JSON text it rendered itself, or raw bytes.
using Reply = std::variant<Json, JsonText, Bytes>;
using Handler = std::function<Result<Reply>(const Invocation&)>;

// Runs on the thread that delivered the call (the main thread) and answers when it returns.
struct AtOnce {
  Handler handler;
};

// Runs on the thread that delivered the call (the main thread) and is handed the resolver, for a
// command whose answer must leave after work it queued there.
struct AtOnceAnsweringLater {
  std::function<void(const Invocation&, Resolver)> handler;
};

// Runs as a task on the shell's pool and answers when it returns.
struct AsTask {
  Handler handler;
};

// Runs as a pool task that answers later, when an outside source (the desktop portal) does.
struct AsTaskAnsweringLater {
  std::function<void(const Invocation&, Resolver)> handler;
};

// Main-thread work against one found target, held weakly until the work runs.
template <typename Target>
struct Aimed {
  std::weak_ptr<Target> target;
  std::function<Result<Reply>(Target&)> work;
};

// Where a main-thread command reads its arguments and finds its target.
enum class FindOn { DeliveringThread, Pool };

// Finds a target, then runs work against it on the main thread: at once when the finding already
// ran there, else posted. A target gone by then answers `target_gone()`.
template <typename Target>
struct OnMainThread {
  FindOn find_on;
  std::function<Result<Aimed<Target>>(const Invocation&)> find;
};

using HowItRuns = std::variant<AtOnce, AtOnceAnsweringLater, AsTask, AsTaskAnsweringLater,
                               OnMainThread<Window>, OnMainThread<Webview>>;

// Whether the page must send an argument.
enum class Presence { Required, Optional };

// One argument as the page sends it, for the command reference and the explorer's list. Families
// never write these themselves: `required_argument`/`optional_argument` (bridge/parameters.h)
// make them together with the decoding of the argument.
struct ArgumentDeclaration {
  std::string_view name;
  // The JSON type, in words.
  std::string_view type;
  Presence presence = Presence::Required;
  // What leaving an optional argument out (or sending null) means; empty when it means nothing.
  std::string_view when_absent = {};
  // JSON text the explorer offers to edit; empty leaves the argument out of its example.
  std::string_view example = {};
};

// One command of a family: its name without the plug-in part, the arguments it decodes in the
// order it decodes them, what it answers, and how it runs. Built by `command` (bridge/declared_command.h).
struct Command {
  std::string_view name;
  std::vector<ArgumentDeclaration> arguments;
  std::string answer;
  HowItRuns run;
};

using CommandTable = std::vector<Command>;

// A reply of JSON text the handler rendered itself.
Result<Reply> text_reply(std::string text);

// Resolves with the reply or rejects with the error.
void answer(Resolver& resolver, Result<Reply> result);

// The one text a page hears when the window or web view a command works on went away first.
Error target_gone();

}  // namespace veltrane
