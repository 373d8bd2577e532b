#include "http/routes.hpp"

#include "service/validate.hpp"

namespace halvora::http {
namespace {

using service::ApiError;
using service::Caller;
using service::Json;
using service::Service;
using store::q::FolderKind;
using Req = const Request&;
using Res = Response&;

// A route for signed-in callers only: 401 "not_authenticated" without a
// valid session, otherwise `fn(caller, req, res)`.
template <class F>
Router::Fn signed_in(service::Authentication& auth, F fn) {
  return [&auth, fn](Req req, Res res) {
    auto caller = auth.authenticate(req.header("Authorization"));
    if (!caller) throw ApiError(401, "not_authenticated");
    fn(*caller, req, res);
  };
}

// Sign-up comes as a form (with an optional picture) or as JSON.
service::SignupForm signup_form(Req req) {
  service::SignupForm form;
  if (req.is_multipart()) {
    form.email = req.file("email");
    form.name = req.file("name");
    form.password = req.file("password");
    form.language = req.file("language");
    if (req.has_file("avatar")) {
      form.avatar = req.file("avatar");
      form.crop = crop_of(req);
    }
  } else {
    Json j = json_body(req);
    form.email = service::required_string(j, "email");
    form.name = service::required_string(j, "name");
    form.password = service::required_string(j, "password");
    if (j.contains("language") && j["language"].is_string()) form.language = j["language"].get<std::string>();
  }
  return form;
}

void authentication_routes(Router& r, Service& svc, const ClientAddress& ip) {
  auto& auth = svc.auth;
  r.add("POST", "/api/auth/signup",
        [&auth, ip](Req req, Res res) { send_json(res, auth.signup(signup_form(req), ip(req)), 201); });
  r.add("POST", "/api/auth/verify-email",
        [&auth, ip](Req req, Res res) { send_json(res, auth.verify_email(json_body(req), ip(req))); });
  r.add("POST", "/api/auth/resend-verification",
        [&auth, ip](Req req, Res res) { send_json(res, auth.resend_verification(json_body(req), ip(req))); });
  r.add("POST", "/api/auth/forgot-password",
        [&auth, ip](Req req, Res res) { send_json(res, auth.forgot_password(json_body(req), ip(req))); });
  r.add("POST", "/api/auth/reset-password",
        [&auth, ip](Req req, Res res) { send_json(res, auth.reset_password(json_body(req), ip(req))); });
  r.add("POST", "/api/auth/login",
        [&auth, ip](Req req, Res res) { send_json(res, auth.login(json_body(req), ip(req))); });
  r.add("POST", "/api/auth/refresh",
        signed_in(auth, [&auth](const Caller& c, Req, Res res) { send_json(res, auth.refresh(c)); }));
  r.add("POST", "/api/auth/logout", signed_in(auth, [&auth](const Caller& c, Req, Res res) {
          auth.logout(c);
          res.status = 204;
        }));
}

void account_routes(Router& r, Service& svc, const ClientAddress& ip) {
  auto& account = svc.account;
  auto user = [&svc](auto fn) { return signed_in(svc.auth, fn); };
  r.add("GET", "/api/auth/me", user([&account](const Caller& c, Req, Res res) { send_json(res, account.me(c)); }));
  r.add("POST", "/api/auth/accept-responsibility", user([&account](const Caller& c, Req, Res res) {
          send_json(res, account.accept_responsibility(c));
        }));
  r.add("PUT", "/api/auth/profile/update", user([&account](const Caller& c, Req req, Res res) {
          send_json(res, account.update_name(c, json_body(req)));
        }));
  r.add("PUT", "/api/auth/profile/password", user([&account](const Caller& c, Req req, Res res) {
          send_json(res, account.change_password(c, json_body(req)));
        }));
  r.add("PUT", "/api/auth/profile/avatar", user([&account](const Caller& c, Req req, Res res) {
          if (!req.is_multipart() || !req.has_file("avatar")) throw ApiError(422, "missing_avatar");
          send_json(res, account.update_avatar(c, req.file("avatar"), crop_of(req)));
        }));
  r.add("POST", "/api/auth/profile/email/request-change", user([&account, ip](const Caller& c, Req req, Res res) {
          send_json(res, account.request_email_change(c, json_body(req), ip(req)));
        }));
  r.add("POST", "/api/auth/profile/email/confirm-change", user([&account, ip](const Caller& c, Req req, Res res) {
          send_json(res, account.confirm_email_change(c, json_body(req), ip(req)));
        }));
  r.add("POST", "/api/auth/delete-account", user([&account, ip](const Caller& c, Req req, Res res) {
          send_json(res, account.delete_account(c, json_body(req), ip(req)));
        }));
  r.add("PUT", "/api/auth/profile/language", user([&account](const Caller& c, Req req, Res res) {
          send_json(res, account.set_language(c, json_body(req)));
        }));
  r.add("GET", "/api/auth/profile/diver",
        user([&account](const Caller& c, Req, Res res) { send_json(res, account.diver_profile(c)); }));
  r.add("PUT", "/api/auth/profile/diver", user([&account](const Caller& c, Req req, Res res) {
          send_json(res, account.update_diver_profile(c, json_body(req)));
        }));
  r.add("GET", R"(/api/avatars/([A-Za-z0-9_-]{1,64})/(small|medium|large)\.jpg)", [&account](Req req, Res res) {
    auto image = account.avatar_image(req.matches[1].str(), req.matches[2].str());
    if (!image) throw ApiError(404, "not_found");
    // A new picture gets a new key, so a stored one never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(*image, "image/jpeg");
  });
}

void folder_routes(Router& r, Service& svc, const std::string& path, FolderKind kind) {
  auto& library = svc.library;
  auto user = [&svc](auto fn) { return signed_in(svc.auth, fn); };
  r.add("GET", path,
        user([&library, kind](const Caller& c, Req, Res res) { send_json(res, library.list_folders(c, kind)); }));
  r.add("POST", path, user([&library, kind](const Caller& c, Req req, Res res) {
          send_json(res, library.create_folder(c, kind, json_body(req)), 201);
        }));
  const std::string item = path + R"(/(\d{1,18}))";
  r.add("PUT", item, user([&library, kind](const Caller& c, Req req, Res res) {
          send_json(res, library.rename_folder(c, kind, path_id(req), json_body(req)));
        }));
  r.add("DELETE", item, user([&library, kind](const Caller& c, Req req, Res res) {
          library.delete_folder(c, kind, path_id(req));
          res.status = 204;
        }));
}

// The operations on one kind of a caller's records (saved tanks, dive plans):
// list and create on the collection, read, update and delete by id.
struct Collection {
  Json (service::Library::*list)(const Caller&);
  Json (service::Library::*create)(const Caller&, const Json&);
  Json (service::Library::*get)(const Caller&, store::Id);
  Json (service::Library::*update)(const Caller&, store::Id, const Json&);
  void (service::Library::*remove)(const Caller&, store::Id);
};

void collection_routes(Router& r, Service& svc, const std::string& path, Collection ops) {
  auto& library = svc.library;
  auto user = [&svc](auto fn) { return signed_in(svc.auth, fn); };
  const std::string item = path + R"(/(\d{1,18}))";
  r.add("GET", path,
        user([&library, ops](const Caller& c, Req, Res res) { send_json(res, (library.*ops.list)(c)); }));
  r.add("POST", path, user([&library, ops](const Caller& c, Req req, Res res) {
          send_json(res, (library.*ops.create)(c, json_body(req)), 201);
        }));
  r.add("GET", item, user([&library, ops](const Caller& c, Req req, Res res) {
          send_json(res, (library.*ops.get)(c, path_id(req)));
        }));
  r.add("PUT", item, user([&library, ops](const Caller& c, Req req, Res res) {
          send_json(res, (library.*ops.update)(c, path_id(req), json_body(req)));
        }));
  r.add("DELETE", item, user([&library, ops](const Caller& c, Req req, Res res) {
          (library.*ops.remove)(c, path_id(req));
          res.status = 204;
        }));
}

void sharing_routes(Router& r, Service& svc) {
  auto& sharing = svc.sharing;
  r.add("POST", "/api/shared-plans", signed_in(svc.auth, [&sharing](const Caller& c, Req req, Res res) {
          send_json(res, sharing.share_plan(c, json_body(req)), 201);
        }));
  r.add("GET", R"(/api/shared-plans/([A-Za-z0-9_-]{1,100}))",
        [&sharing](Req req, Res res) { send_json(res, sharing.shared_plan(req.matches[1].str())); });
  r.add("DELETE", R"(/api/shared-plans/([A-Za-z0-9_-]{1,100}))",
        signed_in(svc.auth, [&sharing](const Caller& c, Req req, Res res) {
          sharing.stop_sharing(c, req.matches[1].str());
          res.status = 204;
        }));
}

void administration_routes(Router& r, Service& svc) {
  auto& admin = svc.admin;
  auto user = [&svc](auto fn) { return signed_in(svc.auth, fn); };
  const std::string user_item = R"(/api/admin/users/(\d{1,18}))";
  r.add("GET", "/api/admin/users", user([&admin](const Caller& c, Req req, Res res) {
          send_json(res, admin.users(c, page_of(req), req.param("search")));
        }));
  r.add("GET", user_item,
        user([&admin](const Caller& c, Req req, Res res) { send_json(res, admin.user(c, path_id(req))); }));
  r.add("PUT", user_item, user([&admin](const Caller& c, Req req, Res res) {
          send_json(res, admin.update_user(c, path_id(req), json_body(req)));
        }));
  r.add("DELETE", user_item, user([&admin](const Caller& c, Req req, Res res) {
          send_json(res, admin.delete_user(c, path_id(req)));
        }));
  r.add("GET", "/api/admin/emails", user([&admin](const Caller& c, Req req, Res res) {
          store::q::EmailFilter f{req.param("email_type"), req.param("status"), req.param("search")};
          send_json(res, admin.emails(c, page_of(req), f));
        }));
  r.add("GET", R"(/api/admin/emails/(\d{1,18}))",
        user([&admin](const Caller& c, Req req, Res res) { send_json(res, admin.email(c, path_id(req))); }));
}

}  // namespace

Router api_routes(Service& svc, const std::vector<std::string>& trusted_proxies) {
  const ClientAddress ip(trusted_proxies);
  Router r;
  // The delivery mode (never the folder) lets the interface tell a local
  // user where verification codes are kept.
  r.add("GET", "/api/health", [&svc](Req, Res res) {
    send_json(res, Json{{"status", "ok"}, {"mail_delivery", svc.context.mailer.delivers_to_folder() ? "folder" : "smtp"}});
  });
  authentication_routes(r, svc, ip);
  account_routes(r, svc, ip);
  folder_routes(r, svc, "/api/dive-plan-folders", FolderKind::plan);
  folder_routes(r, svc, "/api/saved-tank-folders", FolderKind::tank);
  using service::Library;
  collection_routes(r, svc, "/api/saved-tanks",
                    {&Library::list_tanks, &Library::create_tank, &Library::get_tank, &Library::update_tank,
                     &Library::delete_tank});
  collection_routes(r, svc, "/api/dive-plans",
                    {&Library::list_plans, &Library::create_plan, &Library::get_plan, &Library::update_plan,
                     &Library::delete_plan});
  sharing_routes(r, svc);
  administration_routes(r, svc);
  return r;
}

}  // namespace halvora::http
