// The account service: every operation behind the HTTP routes, one class
// per area, all sharing one context. Operations take checked input, run in
// database transactions and return the JSON of the answer; failures are
// ApiError.
#pragma once

#include "service/account.hpp"
#include "service/administration.hpp"
#include "service/authentication.hpp"
#include "service/context.hpp"
#include "service/library.hpp"
#include "service/sharing.hpp"

namespace halvora::service {

struct Service {
  Service(store::Database& db, Mailer& mailer, ServiceConfig config)
      : context(db, mailer, std::move(config)),
        auth(context),
        account(context),
        library(context),
        sharing(context),
        admin(context) {}

  Context context;
  Authentication auth;
  Account account;
  Library library;
  Sharing sharing;
  Administration admin;
};

}  // namespace halvora::service
