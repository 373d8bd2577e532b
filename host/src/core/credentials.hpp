#pragma once
// Protected storage for the session token and its backup record.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace halvora::host {

struct CredentialResult {
  bool ok = false;
  std::optional<std::string> value;  // get: the stored text, or none when absent
  std::string error;                 // when !ok
};

using CredentialDone = std::function<void(CredentialResult)>;

// Keys are checked by the caller ("authToken", "authBackup"). Completion may
// run later on the main loop, never on another thread.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual void get(const std::string& key, CredentialDone done) = 0;
  virtual void set(const std::string& key, const std::string& value, CredentialDone done) = 0;
  virtual void remove(const std::string& key, CredentialDone done) = 0;
};

// Keeps values for the life of the process only; used where the system has no
// protected storage, so nothing reaches the disk.
class MemoryCredentialStore final : public CredentialStore {
 public:
  void get(const std::string& key, CredentialDone done) override;
  void set(const std::string& key, const std::string& value, CredentialDone done) override;
  void remove(const std::string& key, CredentialDone done) override;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace halvora::host
