#pragma once
// The host commands' access to a freedesktop system: the default handlers of
// GIO for `open` and the Secret Service (libsecret) for credentials, with a
// memory-only fallback where no Secret Service runs.

#include <memory>

#include <gio/gio.h>

#include "../core/bridge.hpp"

namespace halvora::host {

class SecretServiceStore final : public CredentialStore {
 public:
  SecretServiceStore();
  ~SecretServiceStore() override;
  void get(const std::string& key, CredentialDone done) override;
  void set(const std::string& key, const std::string& value, CredentialDone done) override;
  void remove(const std::string& key, CredentialDone done) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class SystemServices final : public HostServices {
 public:
  // `launchContext` (may be null) lets the opened program start on the
  // window's screen with startup notification; a reference is kept.
  explicit SystemServices(GAppLaunchContext* launchContext);
  ~SystemServices() override;
  void openExternal(const std::string& target, std::function<void(std::optional<std::string>)> done) override;
  CredentialStore& credentials() override { return credentials_; }

 private:
  GAppLaunchContext* launchContext_;
  SecretServiceStore credentials_;
};

}  // namespace halvora::host
