#include "system_services.hpp"

#include <cstdio>
#include <vector>

#include <libsecret/secret.h>

namespace halvora::host {

namespace {

const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      "com.halvora.desktop.Credential",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

std::string labelFor(const std::string& key) {
  return key == "authToken" ? "Halvora session token" : "Halvora session backup";
}

CredentialResult failure(const char* action, const std::string& key, GError* error) {
  // The message names the key only; values never reach the log.
  std::string text = std::string("Secret Service ") + action + " of " + key + " failed: " +
                     (error != nullptr ? error->message : "unknown error");
  std::fprintf(stderr, "halvora: %s\n", text.c_str());
  return {.ok = false, .value = std::nullopt, .error = std::move(text)};
}

struct Operation {
  std::string key;
  CredentialDone done;
};

}  // namespace

// Where credentials go is decided once per run, when the first command
// arrives: the Secret Service if a session can be opened, else memory.
struct SecretServiceStore::State {
  enum class Mode { Unknown, Probing, SecretService, Memory };
  Mode mode = Mode::Unknown;
  std::vector<std::function<void()>> waiting;
  MemoryCredentialStore memory;
};

namespace {

void whenReady(const std::shared_ptr<SecretServiceStore::State>& state, std::function<void()> operation) {
  using Mode = SecretServiceStore::State::Mode;
  if (state->mode == Mode::SecretService || state->mode == Mode::Memory) {
    operation();
    return;
  }
  state->waiting.push_back(std::move(operation));
  if (state->mode == Mode::Probing) return;
  state->mode = Mode::Probing;
  auto* holder = new std::shared_ptr<SecretServiceStore::State>(state);
  secret_service_get(
      SECRET_SERVICE_OPEN_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<SecretServiceStore::State>> owner(
            static_cast<std::shared_ptr<SecretServiceStore::State>*>(data));
        auto& s = **owner;
        GError* error = nullptr;
        SecretService* service = secret_service_get_finish(result, &error);
        if (service != nullptr) {
          s.mode = Mode::SecretService;
          g_object_unref(service);  // libsecret keeps its shared instance
        } else {
          s.mode = Mode::Memory;
          std::fprintf(stderr,
                       "halvora: no Secret Service is available (%s); the session is kept in memory for this "
                       "run only\n",
                       error != nullptr ? error->message : "unknown error");
          g_clear_error(&error);
        }
        auto waiting = std::move(s.waiting);
        for (auto& op : waiting) op();
      },
      holder);
}

}  // namespace

SecretServiceStore::SecretServiceStore() : state_(std::make_shared<State>()) {}
SecretServiceStore::~SecretServiceStore() = default;

void SecretServiceStore::get(const std::string& key, CredentialDone done) {
  whenReady(state_, [state = state_, key, done = std::move(done)]() mutable {
    if (state->mode == State::Mode::Memory) return state->memory.get(key, std::move(done));
    secret_password_lookup(
        credentialSchema(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Operation> op(static_cast<Operation*>(data));
          GError* error = nullptr;
          gchar* value = secret_password_lookup_finish(result, &error);
          if (error != nullptr) {
            op->done(failure("lookup", op->key, error));
            g_error_free(error);
            return;
          }
          CredentialResult r{.ok = true, .value = std::nullopt, .error = {}};
          if (value != nullptr) r.value = std::string(value);
          secret_password_free(value);
          op->done(std::move(r));
        },
        new Operation{key, std::move(done)}, "key", key.c_str(), nullptr);
  });
}

void SecretServiceStore::set(const std::string& key, const std::string& value, CredentialDone done) {
  whenReady(state_, [state = state_, key, value, done = std::move(done)]() mutable {
    if (state->mode == State::Mode::Memory) return state->memory.set(key, value, std::move(done));
    secret_password_store(
        credentialSchema(), SECRET_COLLECTION_DEFAULT, labelFor(key).c_str(), value.c_str(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Operation> op(static_cast<Operation*>(data));
          GError* error = nullptr;
          if (!secret_password_store_finish(result, &error)) {
            op->done(failure("store", op->key, error));
            g_clear_error(&error);
            return;
          }
          op->done({.ok = true, .value = std::nullopt, .error = {}});
        },
        new Operation{key, std::move(done)}, "key", key.c_str(), nullptr);
  });
}

void SecretServiceStore::remove(const std::string& key, CredentialDone done) {
  whenReady(state_, [state = state_, key, done = std::move(done)]() mutable {
    if (state->mode == State::Mode::Memory) return state->memory.remove(key, std::move(done));
    secret_password_clear(
        credentialSchema(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Operation> op(static_cast<Operation*>(data));
          GError* error = nullptr;
          // FALSE without an error: nothing was stored, which is fine.
          secret_password_clear_finish(result, &error);
          if (error != nullptr) {
            op->done(failure("removal", op->key, error));
            g_error_free(error);
            return;
          }
          op->done({.ok = true, .value = std::nullopt, .error = {}});
        },
        new Operation{key, std::move(done)}, "key", key.c_str(), nullptr);
  });
}

SystemServices::SystemServices(GAppLaunchContext* launchContext)
    : launchContext_(launchContext != nullptr ? G_APP_LAUNCH_CONTEXT(g_object_ref(launchContext)) : nullptr) {}

SystemServices::~SystemServices() {
  if (launchContext_ != nullptr) g_object_unref(launchContext_);
}

void SystemServices::openExternal(const std::string& target,
                                  std::function<void(std::optional<std::string>)> done) {
  using Done = std::function<void(std::optional<std::string>)>;
  // The asynchronous form returns once the handler has been started; the
  // opened program runs on its own.
  g_app_info_launch_default_for_uri_async(
      target.c_str(), launchContext_, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> callback(static_cast<Done*>(data));
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          std::string text = std::string("the system could not open the address: ") +
                             (error != nullptr ? error->message : "unknown error");
          g_clear_error(&error);
          (*callback)(std::move(text));
          return;
        }
        (*callback)(std::nullopt);
      },
      new Done(std::move(done)));
}

}  // namespace halvora::host
