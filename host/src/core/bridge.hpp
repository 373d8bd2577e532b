#pragma once
// The page's native commands: `open` and the credential commands. Every
// message is checked here, and one wrapper turns every failure into the reply
// {"ok": false, "error": "..."}.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "credentials.hpp"

namespace halvora::host {

inline constexpr std::size_t kMaxMessageBytes = 256 * 1024;
inline constexpr std::size_t kMaxOpenTargetBytes = 32 * 1024;
inline constexpr std::size_t kMaxCredentialBytes = 64 * 1024;

// What the commands need from the system.
class HostServices {
 public:
  virtual ~HostServices() = default;
  // Hands `target` to the system's default handler without waiting for the
  // program it starts; `done` receives an error text when the system refuses.
  virtual void openExternal(const std::string& target,
                            std::function<void(std::optional<std::string> error)> done) = 0;
  virtual CredentialStore& credentials() = 0;
};

using ReplyFn = std::function<void(std::string replyJson)>;

// Runs one command given as JSON text and calls `reply` exactly once (maybe
// later, on the main loop) with the JSON text of the answer:
//   {command: "open", path}                                → {ok: true}
//   {command: "credentials.get", key}                      → {ok: true, value: string|null}
//   {command: "credentials.set", key, value}               → {ok: true}
//   {command: "credentials.delete", key}                   → {ok: true}
// with key "authToken" or "authBackup"; any failure → {ok: false, error}.
void handleCommand(std::string_view messageJson, HostServices& services, ReplyFn reply);

}  // namespace halvora::host
