// The account service: every operation behind the HTTP routes. Operations
// take checked input, run in database transactions and return the JSON of
// the answer; failures are ApiError.
#pragma once

#include <optional>
#include <string>

#include "service/avatar.hpp"
#include "service/common.hpp"
#include "service/gate.hpp"
#include "service/mail.hpp"
#include "store/store.hpp"

namespace halvora::service {

struct Limit {
  std::int64_t max;
  std::int64_t window_seconds;
};

// Brute-force limits; all counters live in the database, so several
// processes on one database share them. Counters are keyed on a hash of
// the address, never on the text the caller sent.
struct RateLimits {
  Limit login_per_email{10, 900};
  Limit login_per_ip{100, 900};
  Limit signup_per_ip{10, 3600};
  Limit code_check_per_email{10, 900};
  Limit code_check_per_ip{50, 900};
  Limit resend_per_email{5, 3600};
  Limit resend_per_ip{20, 3600};
  Limit avatar_per_user{20, 3600};
};

struct ServiceConfig {
  std::string public_url;  // base of avatar links, e.g. http://127.0.0.1:8470
  RateLimits limits;
  int password_hashes = 4;  // computed at once (64 MiB each)
  std::int64_t session_seconds = 24 * 3600;             // remember_me false
  std::int64_t remembered_session_seconds = 30 * 86400;  // remember_me true
};

// The signed-in caller of a request.
struct Caller {
  store::User user;
  bool remember = true;
  std::string token_hash;
};

struct SignupForm {
  std::string email, name, password, language;
  std::optional<std::string> avatar;
  std::optional<Crop> crop;
};

class Service {
public:
  Service(store::Database& db, Mailer& mailer, ServiceConfig config);

  // authentication
  Json signup(const SignupForm& form, const std::string& ip);
  Json verify_email(const Json& body, const std::string& ip);
  Json resend_verification(const Json& body, const std::string& ip);
  Json forgot_password(const Json& body, const std::string& ip);
  Json reset_password(const Json& body, const std::string& ip);
  Json login(const Json& body, const std::string& ip);
  // nullopt for a missing, unknown or expired token or a disabled account
  std::optional<Caller> authenticate(const std::string& authorization_header);
  Json refresh(const Caller& caller);
  void logout(const Caller& caller);
  Json me(const Caller& caller);
  Json accept_responsibility(const Caller& caller);

  // account
  Json update_name(const Caller& caller, const Json& body);
  Json change_password(const Caller& caller, const Json& body);
  Json update_avatar(const Caller& caller, const std::string& bytes, const std::optional<Crop>& crop);
  Json request_email_change(const Caller& caller, const Json& body, const std::string& ip);
  Json confirm_email_change(const Caller& caller, const Json& body, const std::string& ip);
  Json delete_account(const Caller& caller);
  Json set_language(const Caller& caller, const Json& body);
  std::optional<std::string> avatar_image(const std::string& key, const std::string& size);

  // diver profile
  Json diver_profile(const Caller& caller);
  Json update_diver_profile(const Caller& caller, const Json& body);

  // folders
  Json list_folders(const Caller& caller, store::q::FolderKind kind);
  Json create_folder(const Caller& caller, store::q::FolderKind kind, const Json& body);
  Json rename_folder(const Caller& caller, store::q::FolderKind kind, store::Id id, const Json& body);
  void delete_folder(const Caller& caller, store::q::FolderKind kind, store::Id id);

  // saved tanks
  Json list_tanks(const Caller& caller);
  Json get_tank(const Caller& caller, store::Id id);
  Json create_tank(const Caller& caller, const Json& body);
  Json update_tank(const Caller& caller, store::Id id, const Json& body);
  void delete_tank(const Caller& caller, store::Id id);

  // dive plans
  Json list_plans(const Caller& caller);
  Json get_plan(const Caller& caller, store::Id id);
  Json create_plan(const Caller& caller, const Json& body);
  Json update_plan(const Caller& caller, store::Id id, const Json& body);
  void delete_plan(const Caller& caller, store::Id id);

  // shared plans
  Json share_plan(const Caller& caller, const Json& body);
  Json shared_plan(const std::string& token);

  // administration (administrators only)
  Json admin_users(const Caller& caller, std::int64_t page, const std::string& search);
  Json admin_user(const Caller& caller, store::Id id);
  Json admin_update_user(const Caller& caller, store::Id id, const Json& body);
  Json admin_delete_user(const Caller& caller, store::Id id);
  Json admin_emails(const Caller& caller, std::int64_t page, const store::q::EmailFilter& filter);
  Json admin_email(const Caller& caller, store::Id id);

  // command line: marks a user as administrator; false when unknown
  bool grant_admin(const std::string& email);

  Json user_json(const store::User& u) const;
  void set_public_url(std::string url) { config_.public_url = std::move(url); }

private:
  void limit(const std::string& bucket, Limit l);
  Json new_session(store::Connection& c, const store::User& u, bool remember);
  void issue_code(const store::User& u, const char* purpose, MailKind kind, const std::string& to,
                  const std::optional<std::string>& new_email);
  store::Code check_code(const store::User& u, const char* purpose, const std::string& code);
  void require_admin(const Caller& caller);
  Json admin_user_json(store::Connection& c, const store::User& u) const;
  Json tank_json(const store::SavedTank& t) const;
  std::optional<store::Id> owned_folder(store::Connection& c, store::q::FolderKind kind, const Caller& caller,
                                        const Json& body);

  store::Database& db_;
  Mailer& mailer_;
  ServiceConfig config_;
  Gate hashes_;
  Gate pictures_;
};

}  // namespace halvora::service
