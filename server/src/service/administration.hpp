// Administration: users and the log of sent e-mail, for administrators
// only, and the command line's grant of that right.
#pragma once

#include <string>

#include "service/context.hpp"

namespace halvora::service {

class Administration {
public:
  explicit Administration(Context& ctx) : ctx_(ctx) {}

  // Pages count from 1.
  Json users(const Caller& caller, std::int64_t page, const std::string& search);
  Json user(const Caller& caller, store::Id id);
  Json update_user(const Caller& caller, store::Id id, const Json& body);
  Json delete_user(const Caller& caller, store::Id id);
  Json emails(const Caller& caller, std::int64_t page, const store::q::EmailFilter& filter);
  Json email(const Caller& caller, store::Id id);

  // Marks a user as administrator; false when no account has the address.
  bool grant_admin(const std::string& address);

private:
  void require_admin(const Caller& caller);
  Json admin_user_json(store::Connection& c, const store::User& u) const;

  Context& ctx_;
};

}  // namespace halvora::service
