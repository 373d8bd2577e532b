/*
 * Keeps credentials in a map and calls each completion before the method returns.
 */
#include "credentials.hpp"

namespace halvora::host {

void MemoryCredentialStore::get(const std::string& key, CredentialDone done) {
  // An absent key is still a success, just without a value.
  CredentialResult r{.ok = true, .value = std::nullopt, .error = {}};
  if (auto it = values_.find(key); it != values_.end()) r.value = it->second;
  done(std::move(r));
}

void MemoryCredentialStore::set(const std::string& key, const std::string& value, CredentialDone done) {
  values_[key] = value;
  done({.ok = true, .value = std::nullopt, .error = {}});
}

void MemoryCredentialStore::remove(const std::string& key, CredentialDone done) {
  // Erasing an absent key does nothing and also reports success.
  values_.erase(key);
  done({.ok = true, .value = std::nullopt, .error = {}});
}

}  // namespace halvora::host
