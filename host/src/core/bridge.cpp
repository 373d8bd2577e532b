/*
 * Answers each JSON message from the page with a JSON reply. handleCommand wraps dispatch, which
 * bounds and parses the text and picks a runner by command name. The runner checks the fields,
 * then gives HostServices or its credential store a callback that builds the reply. The checks
 * report bad input by throwing CommandError, so they never touch the reply callback themselves.
 */
#include "bridge.hpp"

#include <array>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "open_check.hpp"

namespace halvora::host {

namespace {

using nlohmann::json;

// A message the host refuses; its text goes back to the page.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string okReply() { return json{{"ok", true}}.dump(); }

std::string errorReply(const std::string& message) { return json{{"ok", false}, {"error", message}}.dump(); }

// Only credentials.get passes withValue. A key with nothing stored then answers {"ok": true,
// "value": null}, so the page can tell absence from failure.
std::string credentialReply(const CredentialResult& r, bool withValue) {
  if (!r.ok) return errorReply(r.error);
  json j{{"ok", true}};
  if (withValue) j["value"] = r.value ? json(*r.value) : json(nullptr);
  return j.dump();
}

// Refuses extra fields only. A missing field passes here and is caught by the requireString call
// for it.
void requireOnlyFields(const json& message, std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : message.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || name == a;
    if (!known) throw CommandError("unexpected field \"" + name.substr(0, 64) + "\"");
  }
}

// The limit counts bytes of the unescaped UTF-8 text, not characters. A text of exactly maxBytes
// passes, and so does an empty one.
std::string requireString(const json& message, const char* field, std::size_t maxBytes) {
  const auto it = message.find(field);
  if (it == message.end() || !it->is_string()) throw CommandError(std::string("\"") + field + "\" must be a string");
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > maxBytes) throw CommandError(std::string("\"") + field + "\" is too long");
  return text;
}

// The stores take any key they are given, so this list is what limits the names the page can use.
std::string requireCredentialKey(const json& message) {
  static constexpr std::array<std::string_view, 2> kKeys{"authToken", "authBackup"};
  std::string key = requireString(message, "key", 64);
  for (std::string_view k : kKeys) {
    if (key == k) return key;
  }
  throw CommandError("\"key\" must be \"authToken\" or \"authBackup\"");
}

void runOpen(const json& message, HostServices& services, ReplyFn reply) {
  // `with` would let the page pick the program that runs; the interface never
  // sends it, so it is refused rather than honoured.
  requireOnlyFields(message, {"command", "path"});
  std::string target = requireString(message, "path", kMaxOpenTargetBytes);
  if (!isAllowedOpenTarget(target))
    throw CommandError("\"path\" does not match " + std::string(kOpenTargetRule));
  // The callback holds its own copy of reply because it may run after this function has returned.
  services.openExternal(target, [reply](std::optional<std::string> error) {
    reply(error ? errorReply(*error) : okReply());
  });
}

void runCredentials(const std::string& command, const json& message, HostServices& services, ReplyFn reply) {
  CredentialStore& store = services.credentials();
  if (command == "credentials.set") {
    requireOnlyFields(message, {"command", "key", "value"});
    std::string key = requireCredentialKey(message);
    std::string value = requireString(message, "value", kMaxCredentialBytes);
    store.set(key, value, [reply](CredentialResult r) { reply(credentialReply(r, false)); });
    return;
  }
  requireOnlyFields(message, {"command", "key"});
  std::string key = requireCredentialKey(message);
  if (command == "credentials.get") {
    store.get(key, [reply](CredentialResult r) { reply(credentialReply(r, true)); });
  } else {
    // Reached for credentials.delete only because dispatch lets just three names through. Another
    // name added there would land here and remove the key unless it gets its own branch.
    store.remove(key, [reply](CredentialResult r) { reply(credentialReply(r, false)); });
  }
}

void dispatch(std::string_view messageJson, HostServices& services, ReplyFn reply) {
  // Checked before parsing, so an oversized message costs no parse.
  if (messageJson.size() > kMaxMessageBytes) throw CommandError("message is too large");
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
  // line refuses together with arrays and plain values.
  const json message = json::parse(messageJson, nullptr, false);
  if (message.is_discarded() || !message.is_object()) throw CommandError("message must be an object");
  const std::string command = requireString(message, "command", 64);
  if (command == "open") {
    runOpen(message, services, std::move(reply));
  } else if (command == "credentials.get" || command == "credentials.set" || command == "credentials.delete") {
    runCredentials(command, message, services, std::move(reply));
  } else {
    throw CommandError("unknown command \"" + command + "\"");
  }
}

}  // namespace

void handleCommand(std::string_view messageJson, HostServices& services, ReplyFn reply) {
  // Once a command has handed `reply` to an asynchronous operation it cannot
  // throw any more, so a failure caught here has not replied yet.
  try {
    // Passed as a copy, not moved: the handlers below still need a usable reply.
    dispatch(messageJson, services, reply);
  } catch (const CommandError& e) {
    reply(errorReply(e.what()));
  } catch (const std::exception& e) {
    reply(errorReply(std::string("internal error: ") + e.what()));
  }
}

}  // namespace halvora::host
