#include "service/service.hpp"

#include <cmath>

#include "service/validate.hpp"

namespace halvora::service {

using store::Connection;
using store::Id;
using store::q::FolderKind;
namespace q = store::q;

namespace {

constexpr std::int64_t kCodeSeconds = 15 * 60;
constexpr int kCodeTries = 5;
constexpr std::int64_t kPageSize = 20;
constexpr const char* kVerify = "verify";
constexpr const char* kReset = "reset";
constexpr const char* kEmailChange = "email_change";
const char* const kLanguages[] = {"en", "fr", "de", "it", "es", "ru", "pl"};

bool known_language(const std::string& l) {
  for (const char* k : kLanguages)
    if (l == k) return true;
  return false;
}

// The address rule of the sign-up form: something@something.something
// without spaces, plus the length limit of RFC 5321.
std::string clean_email(const std::string& raw, const char* field = "email") {
  std::string e = lower(trim(raw));
  auto at = e.find('@');
  bool ok = valid_text(e) && !e.empty() && e.size() <= 254 && at != std::string::npos && at > 0 && e.find('@', at + 1) == std::string::npos;
  if (ok) {
    auto dot = e.find('.', at + 2);
    ok = dot != std::string::npos && dot + 1 < e.size();
    for (unsigned char ch : e)
      if (ch <= 0x20 || ch == 0x7f) ok = false;
  }
  if (!ok) throw ApiError(422, std::string("invalid_") + field);
  return e;
}

void check_password(const std::string& password) {
  if (!valid_text(password)) throw ApiError(422, "invalid_password");
  const auto n = utf8_length(password);
  if (n < 8) throw ApiError(400, "password_too_weak");
  if (password.size() > 512) throw ApiError(400, "password_too_long");
}

[[noreturn]] void not_found(const char* what) { throw ApiError(404, std::string(what) + "_not_found"); }

std::int64_t whole_in(const Json& body, const char* field, std::int64_t lo, std::int64_t hi) {
  const Json& v = body[field];
  if (!v.is_number()) throw ApiError(422, std::string("invalid_") + field);
  double d = v.get<double>();
  if (!is_whole(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
    throw ApiError(422, std::string("invalid_") + field);
  return static_cast<std::int64_t>(d);
}

Json page_json(Json items, std::int64_t total, std::int64_t page) {
  return Json{{"items", std::move(items)},
              {"total", total},
              {"page", page},
              {"page_size", kPageSize},
              {"pages", (total + kPageSize - 1) / kPageSize}};
}

}  // namespace

namespace {
// A waiting request holds its connection but no memory; a few per slot
// keep bursts smooth, more only lengthen every answer.
constexpr int kQueuePerSlot = 4;
constexpr std::chrono::milliseconds kMaxQueueWait{5000};
// Decoding one picture costs up to about 50 MB (see avatar.cpp).
constexpr int kPictureSlots = 2;
}  // namespace

Service::Service(store::Database& db, Mailer& mailer, ServiceConfig config)
    : db_(db),
      mailer_(mailer),
      config_(std::move(config)),
      hashes_(config_.password_hashes, config_.password_hashes * kQueuePerSlot, kMaxQueueWait),
      pictures_(kPictureSlots, kPictureSlots * kQueuePerSlot, kMaxQueueWait) {}

// ------------------------------------------------------------------ helpers

void Service::limit(const std::string& bucket, Limit l) {
  const std::int64_t now = now_seconds();
  const auto [hits, opened] =
      db_.transaction(true, [&](Connection& c) { return q::hit(c, bucket, now, l.window_seconds); });
  if (hits > l.max) {
    ApiError e(429, "too_many_requests");
    e.retry_after = std::max<std::int64_t>(1, opened + l.window_seconds - now);
    throw e;
  }
}

Json Service::user_json(const store::User& u) const {
  Json j{{"id", u.id}, {"email", u.email}, {"name", u.name}, {"language", u.language}};
  if (u.avatar_key) {
    const std::string base = config_.public_url + "/api/avatars/" + *u.avatar_key + "/";
    j["avatar"] = Json{{"small", base + "small.jpg"}, {"medium", base + "medium.jpg"}, {"large", base + "large.jpg"}};
  }
  j["is_superuser"] = u.is_superuser;
  j["accepted_responsibility"] = u.accepted_responsibility;
  j["is_verified"] = u.is_verified;
  j["created_at"] = iso8601(u.created_at);
  return j;
}

Json Service::new_session(Connection& c, const store::User& u, bool remember) {
  const std::int64_t now = now_seconds();
  const std::int64_t expires = now + (remember ? config_.remembered_session_seconds : config_.session_seconds);
  const std::string token = random_token(32);
  q::insert_session(c, sha256_hex(token), u.id, remember, now, expires);
  return Json{{"token", token}, {"user", user_json(u)}, {"expires_at", iso8601(expires)}};
}

void Service::issue_code(const store::User& u, const char* purpose, MailKind kind, const std::string& to,
                         const std::optional<std::string>& new_email) {
  const std::string code = random_code();
  const std::string salt = to_hex(random_token(16));
  const std::int64_t now = now_seconds();
  db_.transaction(true, [&](Connection& c) {
    // Only the newest code of a purpose is valid.
    q::delete_codes(c, u.id, purpose);
    q::insert_code(c, u.id, purpose, keyed_hash_hex(code, salt), salt, new_email, now, now + kCodeSeconds);
  });
  mailer_.send_code(db_, u.id, to, kind, u.language, u.name, code);
}

// Spends one try of the newest code of `purpose` and answers whether it
// matched. The try is committed before the answer, so failures count even
// though the request then fails.
store::Code Service::check_code(const store::User& u, const char* purpose, const std::string& code) {
  bool well_formed = code.size() == 6;
  for (char ch : code)
    if (ch < '0' || ch > '9') well_formed = false;
  if (!well_formed) throw ApiError(400, "invalid_verification_token");
  const std::int64_t now = now_seconds();
  struct Outcome {
    std::optional<store::Code> code;
    const char* error = nullptr;
  };
  Outcome o = db_.transaction(true, [&](Connection& c) {
    auto stored = q::latest_code(c, u.id, purpose);
    if (!stored || stored->used) return Outcome{std::nullopt, "invalid_verification_token"};
    if (stored->expires_at <= now) return Outcome{std::nullopt, "link_expired"};
    if (!q::take_attempt(c, stored->id, kCodeTries)) return Outcome{std::nullopt, "link_expired"};
    if (!constant_time_equal(keyed_hash_hex(code, stored->salt), stored->code_hash))
      return Outcome{std::nullopt, "invalid_verification_token"};
    return Outcome{stored, nullptr};
  });
  if (o.error) throw ApiError(400, o.error);
  return *o.code;
}

std::optional<Caller> Service::authenticate(const std::string& header) {
  if (header.size() < 8 || header.size() > 300) return std::nullopt;
  if (lower(header.substr(0, 7)) != "bearer ") return std::nullopt;
  const std::string token = trim(header.substr(7));
  if (token.empty()) return std::nullopt;
  const std::string hash = sha256_hex(token);
  auto found = db_.run([&](Connection& c) { return q::session_user(c, hash, now_seconds()); });
  if (!found || !found->first.is_active) return std::nullopt;
  return Caller{found->first, found->second, hash};
}

// ------------------------------------------------------------------ sign-up and sessions

Json Service::signup(const SignupForm& form, const std::string& ip) {
  limit("signup:ip:" + ip, config_.limits.signup_per_ip);
  const std::string email = clean_email(form.email);
  const std::string name = trim(form.name);
  if (!valid_text(name) || utf8_length(name) < 3 || utf8_length(name) > 100) throw ApiError(422, "invalid_name");
  check_password(form.password);
  std::string language = form.language.empty() ? "en" : form.language;
  if (!known_language(language)) language = "en";
  std::optional<store::AvatarImages> avatar;
  if (form.avatar) avatar = pictures_.run([&] { return make_avatar(*form.avatar, form.crop); });
  const std::string hash = hashes_.run([&] { return hash_password(form.password); });

  store::User u;
  u.email = email;
  u.name = name;
  u.password_hash = hash;
  u.language = language;
  u.created_at = now_seconds();
  try {
    u.id = db_.transaction(true, [&](Connection& c) {
      if (q::user_by_email(c, email)) throw ApiError(409, "email_already_registered");
      store::User row = u;
      if (avatar) row.avatar_key = random_token(18);
      Id id = q::insert_user(c, row);
      if (avatar) {
        q::insert_avatar(c, *row.avatar_key, id, *avatar, row.created_at);
      }
      return id;
    });
  } catch (const store::DatabaseError& e) {
    if (e.unique_violation()) throw ApiError(409, "email_already_registered");
    throw;
  }
  issue_code(u, kVerify, MailKind::verification, email, std::nullopt);
  return Json{{"message", "verification_code_sent"}, {"email", email}};
}

Json Service::verify_email(const Json& body, const std::string& ip) {
  const std::string email = lower(trim(required_string(body, "email")));
  const std::string code = trim(required_string(body, "code"));
  limit("code:ip:" + ip, config_.limits.code_check_per_ip);
  limit("code:email:" + sha256_hex(email), config_.limits.code_check_per_email);
  auto u = db_.run([&](Connection& c) { return q::user_by_email(c, email); });
  if (!u) throw ApiError(400, "invalid_verification_token");
  if (u->is_verified) throw ApiError(400, "email_already_verified");
  auto stored = check_code(*u, kVerify, code);
  return db_.transaction(true, [&](Connection& c) {
    if (!q::mark_code_used(c, stored.id)) throw ApiError(400, "invalid_verification_token");
    auto fresh = q::user_by_id(c, u->id);
    if (!fresh) throw ApiError(400, "invalid_verification_token");
    fresh->is_verified = true;
    fresh->last_login = now_seconds();
    q::update_user(c, *fresh);
    return new_session(c, *fresh, true);
  });
}

Json Service::resend_verification(const Json& body, const std::string& ip) {
  const std::string email = lower(trim(required_string(body, "email")));
  limit("resend:ip:" + ip, config_.limits.resend_per_ip);
  limit("resend:email:" + sha256_hex(email), config_.limits.resend_per_email);
  auto u = db_.run([&](Connection& c) { return q::user_by_email(c, email); });
  if (!u) throw ApiError(404, "user_not_found");
  if (u->is_verified) throw ApiError(400, "email_already_verified");
  issue_code(*u, kVerify, MailKind::verification, u->email, std::nullopt);
  return Json{{"message", "verification_code_sent"}};
}

Json Service::forgot_password(const Json& body, const std::string& ip) {
  const std::string email = lower(trim(required_string(body, "email")));
  limit("resend:ip:" + ip, config_.limits.resend_per_ip);
  limit("resend:email:" + sha256_hex(email), config_.limits.resend_per_email);
  auto u = db_.run([&](Connection& c) { return q::user_by_email(c, email); });
  if (!u) throw ApiError(404, "user_not_found");
  issue_code(*u, kReset, MailKind::password_reset, u->email, std::nullopt);
  return Json{{"message", "password_reset_code_sent"}};
}

Json Service::reset_password(const Json& body, const std::string& ip) {
  const std::string email = lower(trim(required_string(body, "email")));
  const std::string code = trim(required_string(body, "code"));
  const std::string password = required_string(body, "new_password");
  check_password(password);
  limit("code:ip:" + ip, config_.limits.code_check_per_ip);
  limit("code:email:" + sha256_hex(email), config_.limits.code_check_per_email);
  auto u = db_.run([&](Connection& c) { return q::user_by_email(c, email); });
  if (!u) throw ApiError(400, "invalid_verification_token");
  auto stored = check_code(*u, kReset, code);
  const std::string hash = hashes_.run([&] { return hash_password(password); });
  db_.transaction(true, [&](Connection& c) {
    if (!q::mark_code_used(c, stored.id)) throw ApiError(400, "invalid_verification_token");
    auto fresh = q::user_by_id(c, u->id);
    if (!fresh) throw ApiError(400, "invalid_verification_token");
    fresh->password_hash = hash;
    // The code proved the address belongs to the user.
    fresh->is_verified = true;
    q::update_user(c, *fresh);
    q::delete_user_sessions(c, fresh->id);
  });
  return Json{{"message", "password_reset"}};
}

Json Service::login(const Json& body, const std::string& ip) {
  const std::string email = lower(trim(required_string(body, "email")));
  const std::string password = required_string(body, "password");
  bool remember = false;
  if (body.contains("remember_me") && !body["remember_me"].is_null()) {
    if (!body["remember_me"].is_boolean()) throw ApiError(422, "invalid_remember_me");
    remember = body["remember_me"].get<bool>();
  }
  limit("login:ip:" + ip, config_.limits.login_per_ip);
  limit("login:email:" + sha256_hex(email), config_.limits.login_per_email);
  auto u = db_.run([&](Connection& c) { return q::user_by_email(c, email); });
  if (!u) {
    hashes_.run([&] { burn_password_check(password); });
    throw ApiError(401, "invalid_credentials");
  }
  if (!hashes_.run([&] { return verify_password(u->password_hash, password); }))
    throw ApiError(401, "invalid_credentials");
  if (!u->is_active) throw ApiError(403, "account_disabled");
  if (!u->is_verified) throw ApiError(403, "email_not_verified");
  return db_.transaction(true, [&](Connection& c) {
    q::purge_expired(c, now_seconds());
    u->last_login = now_seconds();
    q::set_user_field(c, u->id, q::UserField::last_login, *u->last_login);
    return new_session(c, *u, remember);
  });
}

Json Service::refresh(const Caller& caller) {
  return db_.transaction(true, [&](Connection& c) {
    // Two refreshes racing with one token: only the first gets a new one.
    if (!q::delete_session(c, caller.token_hash)) throw ApiError(401, "invalid_token");
    return new_session(c, caller.user, caller.remember);
  });
}

void Service::logout(const Caller& caller) {
  db_.run([&](Connection& c) { q::delete_session(c, caller.token_hash); });
}

Json Service::me(const Caller& caller) { return user_json(caller.user); }

Json Service::accept_responsibility(const Caller& caller) {
  store::User u = caller.user;
  u.accepted_responsibility = true;
  db_.transaction(true, [&](Connection& c) {
    q::set_user_field(c, u.id, q::UserField::accepted_responsibility, std::int64_t{1});
  });
  return user_json(u);
}

// ------------------------------------------------------------------ account

Json Service::update_name(const Caller& caller, const Json& body) {
  const std::string name = clean_name(body, "name", 100);
  store::User u = caller.user;
  u.name = name;
  db_.transaction(true, [&](Connection& c) { q::set_user_field(c, u.id, q::UserField::name, name); });
  return user_json(u);
}

Json Service::change_password(const Caller& caller, const Json& body) {
  const std::string current = required_string(body, "current_password");
  const std::string next = required_string(body, "new_password");
  if (!hashes_.run([&] { return verify_password(caller.user.password_hash, current); }))
    throw ApiError(400, "invalid_credentials");
  check_password(next);
  const std::string hash = hashes_.run([&] { return hash_password(next); });
  db_.transaction(true, [&](Connection& c) {
    q::set_user_field(c, caller.user.id, q::UserField::password_hash, hash);
    // A new password signs the account out everywhere.
    q::delete_user_sessions(c, caller.user.id);
  });
  return Json{{"message", "password_changed"}};
}

Json Service::update_avatar(const Caller& caller, const std::string& bytes, const std::optional<Crop>& crop) {
  limit("avatar:user:" + std::to_string(caller.user.id), config_.limits.avatar_per_user);
  const auto images = pictures_.run([&] { return make_avatar(bytes, crop); });
  store::User u = caller.user;
  u.avatar_key = random_token(18);
  db_.transaction(true, [&](Connection& c) {
    q::insert_avatar(c, *u.avatar_key, u.id, images, now_seconds());
    q::set_user_field(c, u.id, q::UserField::avatar_key, *u.avatar_key);
    q::delete_avatars_except(c, u.id, *u.avatar_key);
  });
  return user_json(u);
}

std::optional<std::string> Service::avatar_image(const std::string& key, const std::string& size) {
  if (size != "small" && size != "medium" && size != "large") return std::nullopt;
  if (key.size() > 64) return std::nullopt;
  auto data = db_.run([&](Connection& c) { return q::avatar_image(c, key, size); });
  if (!data) return std::nullopt;
  return base64_decode(*data);
}

Json Service::request_email_change(const Caller& caller, const Json& body, const std::string& ip) {
  const std::string email = clean_email(required_string(body, "new_email"), "new_email");
  limit("resend:ip:" + ip, config_.limits.resend_per_ip);
  limit("resend:email:" + sha256_hex(caller.user.email), config_.limits.resend_per_email);
  if (email == caller.user.email) throw ApiError(422, "invalid_new_email");
  if (db_.run([&](Connection& c) { return q::user_by_email(c, email); })) throw ApiError(409, "email_already_registered");
  issue_code(caller.user, kEmailChange, MailKind::email_change, email, email);
  return Json{{"message", "verification_code_sent"}};
}

Json Service::confirm_email_change(const Caller& caller, const Json& body, const std::string& ip) {
  const std::string code = trim(required_string(body, "code"));
  limit("code:ip:" + ip, config_.limits.code_check_per_ip);
  limit("code:email:" + sha256_hex(caller.user.email), config_.limits.code_check_per_email);
  auto stored = check_code(caller.user, kEmailChange, code);
  if (!stored.new_email) throw ApiError(400, "invalid_verification_token");
  try {
    db_.transaction(true, [&](Connection& c) {
      if (!q::mark_code_used(c, stored.id)) throw ApiError(400, "invalid_verification_token");
      if (q::user_by_email(c, *stored.new_email)) throw ApiError(409, "email_already_registered");
      q::set_user_field(c, caller.user.id, q::UserField::email, *stored.new_email);
    });
  } catch (const store::DatabaseError& e) {
    if (e.unique_violation()) throw ApiError(409, "email_already_registered");
    throw;
  }
  return Json{{"new_email", *stored.new_email}};
}

Json Service::delete_account(const Caller& caller) {
  db_.transaction(true, [&](Connection& c) { q::delete_user(c, caller.user.id); });
  return Json{{"message", "account_deleted"}};
}

Json Service::set_language(const Caller& caller, const Json& body) {
  const std::string language = required_string(body, "language");
  if (!known_language(language)) throw ApiError(422, "invalid_language");
  store::User u = caller.user;
  u.language = language;
  db_.transaction(true, [&](Connection& c) { q::set_user_field(c, u.id, q::UserField::language, language); });
  return user_json(u);
}

// ------------------------------------------------------------------ diver profile

Json Service::diver_profile(const Caller& caller) {
  auto stored = db_.run([&](Connection& c) { return q::diver_profile(c, caller.user.id); });
  return merge_diver_profile(stored ? Json::parse(*stored) : Json::object(), Json::object());
}

Json Service::update_diver_profile(const Caller& caller, const Json& body) {
  return db_.transaction(true, [&](Connection& c) {
    auto stored = q::diver_profile(c, caller.user.id);
    Json merged = merge_diver_profile(stored ? Json::parse(*stored) : Json::object(), body);
    q::save_diver_profile(c, caller.user.id, merged.dump(), now_seconds());
    return merged;
  });
}

// ------------------------------------------------------------------ folders

namespace {
Json folder_json(const store::Folder& f, FolderKind kind) {
  return Json{{"id", f.id}, {"name", f.name}, {kind == FolderKind::plan ? "plan_count" : "tank_count", f.item_count}};
}
}  // namespace

Json Service::list_folders(const Caller& caller, FolderKind kind) {
  Json out = Json::array();
  for (const auto& f : db_.run([&](Connection& c) { return q::list_folders(c, kind, caller.user.id); }))
    out.push_back(folder_json(f, kind));
  return out;
}

Json Service::create_folder(const Caller& caller, FolderKind kind, const Json& body) {
  const std::string name = clean_name(body);
  return db_.transaction(true, [&](Connection& c) {
    Id id = q::insert_folder(c, kind, caller.user.id, name, now_seconds());
    return folder_json(store::Folder{id, name, 0}, kind);
  });
}

Json Service::rename_folder(const Caller& caller, FolderKind kind, Id id, const Json& body) {
  const std::string name = clean_name(body);
  return db_.transaction(true, [&](Connection& c) {
    if (!q::rename_folder(c, kind, caller.user.id, id, name)) not_found("folder");
    return folder_json(*q::folder(c, kind, caller.user.id, id), kind);
  });
}

void Service::delete_folder(const Caller& caller, FolderKind kind, Id id) {
  db_.transaction(true, [&](Connection& c) {
    if (!q::delete_folder(c, kind, caller.user.id, id)) not_found("folder");
  });
}

std::optional<Id> Service::owned_folder(Connection& c, FolderKind kind, const Caller& caller, const Json& body) {
  auto id = optional_id(body, "folder_id");
  if (id && !q::folder(c, kind, caller.user.id, *id)) throw ApiError(422, "invalid_folder_id");
  return id;
}

// ------------------------------------------------------------------ saved tanks

Json Service::tank_json(const store::SavedTank& t) const {
  return Json{{"id", t.id},
              {"name", t.name},
              {"folder_id", t.folder_id ? Json(*t.folder_id) : Json(nullptr)},
              {"o2", t.o2},
              {"he", t.he},
              {"is_bottom_gas", t.is_bottom_gas},
              {"is_deco_gas", t.is_deco_gas},
              {"tank_count", t.tank_count},
              {"volume", t.volume},
              {"start_pressure", t.start_pressure},
              {"reserve_pressure", t.reserve_pressure}};
}

namespace {
// Applies the fields present in `body` to `t` (all of them for a new tank).
void apply_tank(store::SavedTank& t, const Json& body, bool creating) {
  if (creating) {
    for (const char* f : {"name", "o2", "he", "volume", "start_pressure", "reserve_pressure"})
      if (!body.contains(f) || body[f].is_null()) throw ApiError(422, std::string("missing_") + f);
  }
  if (body.contains("name")) t.name = clean_name(body, "name", 100);
  if (body.contains("o2")) t.o2 = whole_in(body, "o2", 1, 100);
  if (body.contains("he")) t.he = whole_in(body, "he", 0, 99);
  for (const char* f : {"is_bottom_gas", "is_deco_gas"})
    if (body.contains(f)) {
      if (!body[f].is_boolean()) throw ApiError(422, std::string("invalid_") + f);
      (std::string(f) == "is_bottom_gas" ? t.is_bottom_gas : t.is_deco_gas) = body[f].get<bool>();
    }
  if (body.contains("tank_count")) t.tank_count = whole_in(body, "tank_count", 1, 100);
  if (body.contains("volume")) {
    const Json& v = body["volume"];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 1 || v.get<double>() > 1000)
      throw ApiError(422, "invalid_volume");
    t.volume = v.get<double>();
  }
  if (body.contains("start_pressure")) t.start_pressure = whole_in(body, "start_pressure", 50, 1000);
  if (body.contains("reserve_pressure")) t.reserve_pressure = whole_in(body, "reserve_pressure", 20, 1000);
  // Oxygen and helium cannot make up more than the whole gas.
  if (t.o2 + t.he > 100) throw ApiError(422, "invalid_he");
}
}  // namespace

Json Service::list_tanks(const Caller& caller) {
  Json out = Json::array();
  for (const auto& t : db_.run([&](Connection& c) { return q::list_tanks(c, caller.user.id); }))
    out.push_back(tank_json(t));
  return out;
}

Json Service::get_tank(const Caller& caller, Id id) {
  auto t = db_.run([&](Connection& c) { return q::tank(c, caller.user.id, id); });
  if (!t) not_found("tank");
  return tank_json(*t);
}

Json Service::create_tank(const Caller& caller, const Json& body) {
  store::SavedTank t;
  apply_tank(t, body, true);
  return db_.transaction(true, [&](Connection& c) {
    t.folder_id = owned_folder(c, FolderKind::tank, caller, body);
    t.id = q::insert_tank(c, caller.user.id, t, now_seconds());
    return tank_json(t);
  });
}

Json Service::update_tank(const Caller& caller, Id id, const Json& body) {
  return db_.transaction(true, [&](Connection& c) {
    auto t = q::tank(c, caller.user.id, id);
    if (!t) not_found("tank");
    apply_tank(*t, body, false);
    if (body.contains("folder_id")) t->folder_id = owned_folder(c, FolderKind::tank, caller, body);
    q::update_tank(c, caller.user.id, *t, now_seconds());
    return tank_json(*t);
  });
}

void Service::delete_tank(const Caller& caller, Id id) {
  db_.transaction(true, [&](Connection& c) {
    if (!q::delete_tank(c, caller.user.id, id)) not_found("tank");
  });
}

// ------------------------------------------------------------------ dive plans

namespace {
Json summary_json(const store::PlanRow& p) {
  return Json{{"id", p.id},
              {"name", p.name},
              {"folder_id", p.folder_id ? Json(*p.folder_id) : Json(nullptr)},
              {"folder_name", p.folder_name ? Json(*p.folder_name) : Json(nullptr)},
              {"circuit_type", p.circuit_type},
              {"max_depth", p.max_depth},
              {"bottom_time", p.bottom_time},
              {"total_runtime", p.total_runtime},
              {"created_at", iso8601(p.created_at)},
              {"updated_at", iso8601(p.updated_at)}};
}

Json plan_json(const store::PlanRow& p) {
  Json out{{"id", p.id}};
  const Json stored = Json::parse(p.body);
  for (const auto& [k, v] : stored.items()) out[k] = v;
  out["name"] = p.name;
  out["folder_id"] = p.folder_id ? Json(*p.folder_id) : Json(nullptr);
  out["folder_name"] = p.folder_name ? Json(*p.folder_name) : Json(nullptr);
  out["created_at"] = iso8601(p.created_at);
  out["updated_at"] = iso8601(p.updated_at);
  return out;
}

store::PlanRow plan_row(const Json& clean) {
  store::PlanRow p;
  p.name = clean["name"].get<std::string>();
  p.circuit_type = clean["circuit_type"].get<std::string>();
  p.max_depth = clean["max_depth"].get<double>();
  p.bottom_time = clean["bottom_time"].get<double>();
  p.total_runtime = clean.value("total_runtime", 0.0);
  p.body = clean.dump();
  return p;
}

// A repetitive dive names the earlier plan it follows: one of the caller's
// own plans, and never itself.
void check_previous_plan(Connection& c, const Caller& caller, const Json& clean, std::optional<Id> self) {
  if (!clean.contains("previous_plan_id")) return;
  const Id previous = clean["previous_plan_id"].get<Id>();
  if ((self && previous == *self) || !q::plan(c, caller.user.id, previous))
    throw ApiError(422, "invalid_previous_plan_id");
}

// A move sends only the folder (and possibly the name); anything else is a
// full replacement of the stored plan.
bool is_partial_plan_update(const Json& body) {
  if (body.empty()) return false;
  for (const auto& [k, v] : body.items())
    if (k != "folder_id" && k != "name") return false;
  return !body.contains("max_depth");
}
}  // namespace

Json Service::list_plans(const Caller& caller) {
  Json out = Json::array();
  for (const auto& p : db_.run([&](Connection& c) { return q::list_plans(c, caller.user.id); }))
    out.push_back(summary_json(p));
  return out;
}

Json Service::get_plan(const Caller& caller, Id id) {
  auto p = db_.run([&](Connection& c) { return q::plan(c, caller.user.id, id); });
  if (!p) not_found("plan");
  return plan_json(*p);
}

Json Service::create_plan(const Caller& caller, const Json& body) {
  Json clean = clean_stored_plan(body, PlanVariant::saved);
  return db_.transaction(true, [&](Connection& c) {
    check_previous_plan(c, caller, clean, std::nullopt);
    store::PlanRow p = plan_row(clean);
    p.folder_id = owned_folder(c, FolderKind::plan, caller, body);
    Id id = q::insert_plan(c, caller.user.id, p, now_seconds());
    return plan_json(*q::plan(c, caller.user.id, id));
  });
}

Json Service::update_plan(const Caller& caller, Id id, const Json& body) {
  const bool partial = is_partial_plan_update(body);
  std::optional<Json> clean;
  if (!partial) clean = clean_stored_plan(body, PlanVariant::saved);
  return db_.transaction(true, [&](Connection& c) {
    auto existing = q::plan(c, caller.user.id, id);
    if (!existing) not_found("plan");
    store::PlanRow p;
    if (partial) {
      p = *existing;
      Json stored = Json::parse(p.body);
      if (body.contains("name")) {
        p.name = clean_name(body, "name", 200);
        stored["name"] = p.name;
      }
      if (body.contains("folder_id")) {
        p.folder_id = owned_folder(c, FolderKind::plan, caller, body);
        stored["folder_id"] = p.folder_id ? Json(*p.folder_id) : Json(nullptr);
      }
      p.body = stored.dump();
    } else {
      check_previous_plan(c, caller, *clean, id);
      p = plan_row(*clean);
      p.id = id;
      p.folder_id = owned_folder(c, FolderKind::plan, caller, body);
    }
    q::update_plan(c, caller.user.id, p, now_seconds());
    return plan_json(*q::plan(c, caller.user.id, id));
  });
}

void Service::delete_plan(const Caller& caller, Id id) {
  db_.transaction(true, [&](Connection& c) {
    if (!q::delete_plan(c, caller.user.id, id)) not_found("plan");
  });
}

// ------------------------------------------------------------------ shared plans

Json Service::share_plan(const Caller& caller, const Json& body) {
  Json clean = clean_stored_plan(body, PlanVariant::shared);
  const std::string token = random_token(32);
  const std::int64_t now = now_seconds();
  db_.transaction(true, [&](Connection& c) {
    q::insert_share(c, sha256_hex(token), caller.user.id, caller.user.name, clean.dump(), now);
  });
  Json answer{{"share_token", token}, {"created_at", iso8601(now)}};
  // The link others open: the public address, where the interface is served.
  std::string base = config_.public_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!base.empty()) answer["share_url"] = base + "/shared/" + token;
  return answer;
}

Json Service::shared_plan(const std::string& token) {
  if (token.empty() || token.size() > 100) not_found("shared_plan");
  auto row = db_.run([&](Connection& c) { return q::share(c, sha256_hex(token)); });
  if (!row) not_found("shared_plan");
  Json out = Json::parse(row->body);
  out["shared_by_name"] = row->shared_by_name;
  out["created_at"] = iso8601(row->created_at);
  return out;
}

// ------------------------------------------------------------------ administration

void Service::require_admin(const Caller& caller) {
  if (!caller.user.is_superuser) throw ApiError(403, "admin_required");
}

Json Service::admin_user_json(Connection& c, const store::User& u) const {
  Json j = user_json(u);
  const auto stats = q::user_stats(c, u.id);
  j["is_active"] = u.is_active;
  j["last_login"] = u.last_login ? Json(iso8601(*u.last_login)) : Json(nullptr);
  j["plan_count"] = stats.plans;
  j["tank_count"] = stats.tanks;
  j["shared_plan_count"] = stats.shared_plans;
  return j;
}

Json Service::admin_users(const Caller& caller, std::int64_t page, const std::string& search) {
  require_admin(caller);
  if (!valid_text(search)) throw ApiError(422, "invalid_search");
  const std::string term = lower(trim(search));
  return db_.transaction(false, [&](Connection& c) {
    Json items = Json::array();
    for (const auto& u : q::list_users(c, term, {(page - 1) * kPageSize, kPageSize}))
      items.push_back(admin_user_json(c, u));
    return page_json(std::move(items), q::count_users(c, term), page);
  });
}

Json Service::admin_user(const Caller& caller, Id id) {
  require_admin(caller);
  return db_.transaction(false, [&](Connection& c) {
    auto u = q::user_by_id(c, id);
    if (!u) throw ApiError(404, "user_not_found");
    return admin_user_json(c, *u);
  });
}

Json Service::admin_update_user(const Caller& caller, Id id, const Json& body) {
  require_admin(caller);
  auto flag = [&](const char* f, bool& target) {
    if (!body.contains(f)) return;
    if (!body[f].is_boolean()) throw ApiError(422, std::string("invalid_") + f);
    target = body[f].get<bool>();
  };
  try {
    return db_.transaction(true, [&](Connection& c) {
      auto u = q::user_by_id(c, id);
      if (!u) throw ApiError(404, "user_not_found");
      store::User next = *u;
      if (body.contains("name")) next.name = clean_name(body, "name", 100);
      if (body.contains("email")) next.email = clean_email(required_string(body, "email"));
      if (body.contains("language")) {
        next.language = required_string(body, "language");
        if (!known_language(next.language)) throw ApiError(422, "invalid_language");
      }
      flag("is_active", next.is_active);
      flag("is_verified", next.is_verified);
      flag("is_superuser", next.is_superuser);
      flag("accepted_responsibility", next.accepted_responsibility);
      // An administrator cannot lock themself out.
      if (id == caller.user.id && (!next.is_active || !next.is_superuser)) throw ApiError(400, "cannot_modify_self");
      if (next.email != u->email && q::user_by_email(c, next.email)) throw ApiError(409, "email_already_registered");
      q::update_user(c, next);
      if (!next.is_active) q::delete_user_sessions(c, id);
      return admin_user_json(c, next);
    });
  } catch (const store::DatabaseError& e) {
    if (e.unique_violation()) throw ApiError(409, "email_already_registered");
    throw;
  }
}

Json Service::admin_delete_user(const Caller& caller, Id id) {
  require_admin(caller);
  if (id == caller.user.id) throw ApiError(400, "cannot_delete_self");
  db_.transaction(true, [&](Connection& c) {
    if (!q::user_by_id(c, id)) throw ApiError(404, "user_not_found");
    q::delete_user(c, id);
  });
  return Json{{"message", "user_deleted"}};
}

namespace {
Json email_json(const store::EmailRow& e, const std::vector<store::EmailEvent>& events) {
  Json ev = Json::array();
  for (const auto& x : events)
    ev.push_back(Json{{"event", x.event}, {"detail", x.detail}, {"created_at", iso8601(x.created_at)}});
  return Json{{"id", e.id},
              {"user_id", e.user_id ? Json(*e.user_id) : Json(nullptr)},
              {"recipient", e.recipient},
              {"email_type", e.email_type},
              {"subject", e.subject},
              {"status", e.status},
              {"created_at", iso8601(e.created_at)},
              {"updated_at", iso8601(e.updated_at)},
              {"events", ev}};
}
}  // namespace

Json Service::admin_emails(const Caller& caller, std::int64_t page, const store::q::EmailFilter& filter) {
  require_admin(caller);
  if (!valid_text(filter.search)) throw ApiError(422, "invalid_search");
  if (!valid_text(filter.email_type)) throw ApiError(422, "invalid_email_type");
  if (!valid_text(filter.status)) throw ApiError(422, "invalid_status");
  store::q::EmailFilter f = filter;
  f.search = lower(trim(f.search));
  return db_.transaction(false, [&](Connection& c) {
    Json items = Json::array();
    for (const auto& e : q::list_emails(c, f, {(page - 1) * kPageSize, kPageSize}))
      items.push_back(email_json(e, q::email_events(c, e.id)));
    return page_json(std::move(items), q::count_emails(c, f), page);
  });
}

Json Service::admin_email(const Caller& caller, Id id) {
  require_admin(caller);
  return db_.transaction(false, [&](Connection& c) {
    auto e = q::email(c, id);
    if (!e) throw ApiError(404, "email_not_found");
    return email_json(*e, q::email_events(c, id));
  });
}

bool Service::grant_admin(const std::string& email) {
  return db_.transaction(true, [&](Connection& c) {
    auto u = q::user_by_email(c, lower(trim(email)));
    if (!u) return false;
    u->is_superuser = true;
    q::update_user(c, *u);
    return true;
  });
}

}  // namespace halvora::service
