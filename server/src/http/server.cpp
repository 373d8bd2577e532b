#include "http/server.hpp"

#include <cmath>
#include <iostream>

#include "content_policy.hpp"
#include "http/files.hpp"
#include "http/listener.hpp"
#include "http/parse.hpp"
#include "service/validate.hpp"

namespace halvora::http {
namespace {

using service::ApiError;
using service::Caller;
using service::Json;
using service::Service;
using store::q::FolderKind;

void send_json(Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void send_error(Response& res, int status, const std::string& detail) {
  send_json(res, Json{{"detail", detail}}, status);
}

// The one place where failures become answers.
template <class F>
void guarded(Response& res, F&& work) {
  try {
    work();
  } catch (const ApiError& e) {
    if (e.retry_after > 0) res.set_header("Retry-After", std::to_string(e.retry_after));
    send_error(res, e.status(), e.detail());
  } catch (const nlohmann::json::exception&) {
    send_error(res, 400, "invalid_json");
  } catch (const std::exception& e) {
    std::cerr << "internal error: " << e.what() << std::endl;
    send_error(res, 500, "internal_error");
  }
}

store::Id path_id(const Request& req, std::size_t index = 1) {
  try {
    return std::stoll(req.matches[index].str());
  } catch (...) {
    throw ApiError(404, "not_found");
  }
}

std::int64_t page_of(const Request& req) {
  if (!req.has_param("page")) return 1;
  const std::string text = req.param("page");
  std::int64_t page = 0;
  try {
    std::size_t used = 0;
    page = std::stoll(text, &used);
    if (used != text.size()) page = 0;
  } catch (...) {
    page = 0;
  }
  if (page < 1 || page > 1'000'000) throw ApiError(422, "invalid_page");
  return page;
}

std::string form_field(const Request& req, const char* name) {
  return req.file(name);
}

// The four crop fields come together or not at all, as whole numbers.
std::optional<service::Crop> crop_of(const Request& req) {
  const char* names[] = {"crop_x", "crop_y", "crop_width", "crop_height"};
  int present = 0;
  for (const char* n : names) present += req.has_file(n) ? 1 : 0;
  if (present == 0) return std::nullopt;
  if (present != 4) throw ApiError(422, "invalid_crop");
  long long v[4];
  for (int i = 0; i < 4; ++i) {
    const std::string text = service::trim(form_field(req, names[i]));
    try {
      std::size_t used = 0;
      double d = std::stod(text, &used);
      if (used != text.size() || !std::isfinite(d) || std::fabs(d) > 1e9) throw 0;
      v[i] = std::llround(d);
    } catch (...) {
      throw ApiError(422, "invalid_crop");
    }
  }
  return service::Crop{v[0], v[1], v[2], v[3]};
}


// Routes by method and a pattern over the whole decoded path; GET routes
// also answer HEAD.
class Router {
public:
  using Fn = std::function<void(const Request&, Response&)>;
  void add(const char* method, const std::string& pattern, Fn fn) {
    routes_.push_back({method, std::regex(pattern), std::move(fn)});
  }
  bool route(Request& req, Response& res) const {
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    for (const auto& r : routes_)
      if (r.method == method && std::regex_match(req.path, req.matches, r.pattern)) {
        r.fn(req, res);
        return true;
      }
    return false;
  }

private:
  struct Route {
    std::string method;
    std::regex pattern;
    Fn fn;
  };
  std::vector<Route> routes_;
};

const char* refusal_detail(int status) {
  switch (status) {
    case 400: return "bad_request";
    case 404: return "not_found";
    case 408: return "request_timeout";
    case 413: return "payload_too_large";
    case 431: return "request_header_too_large";
    case 500: return "internal_error";
    default: return "error";
  }
}

// The caller's address: the peer, or the address a trusted proxy in front
// names in X-Real-IP.
std::string client_address(const Request& req, const std::vector<std::string>& proxies) {
  if (std::find(proxies.begin(), proxies.end(), req.remote_addr) == proxies.end()) return req.remote_addr;
  const std::string named = req.header("X-Real-IP");
  if (named.empty() || named.size() > 45) return req.remote_addr;
  for (unsigned char ch : named)
    if (!std::isxdigit(ch) && ch != '.' && ch != ':') return req.remote_addr;
  return named;
}

}  // namespace

std::string page_policy(const std::string& service_origin) {
  std::string policy = pagePolicyTemplate();
  const std::string mark = service_origin.empty() ? " {{service}}" : "{{service}}";
  for (auto at = policy.find(mark); at != std::string::npos; at = policy.find(mark))
    policy.replace(at, mark.size(), service_origin);
  return policy;
}

bool serve(Service& svc, const HttpConfig& config, const std::function<void(int)>& on_ready) {
  std::optional<StaticFiles> files;
  if (!config.ui_dir.empty()) {
    files.emplace(config.ui_dir);
    if (!files->found()) {
      std::cerr << "interface folder not found: " << config.ui_dir << std::endl;
      return false;
    }
  }

  Router router;
  using Req = const Request&;
  using Res = Response&;
  auto open = [](auto fn) {
    return [fn](Req req, Res res) { fn(req, res); };
  };
  const auto proxies = config.trusted_proxies;
  auto authed = [&svc](auto fn) {
    return [&svc, fn](Req req, Res res) {
      auto caller = svc.authenticate(req.header("Authorization"));
      if (!caller) throw ApiError(401, "not_authenticated");
      fn(*caller, req, res);
    };
  };
  auto body = [](Req req) { return service::parse_object(req.body); };
  auto ip = [proxies](Req req) { return client_address(req, proxies); };

  router.add("GET", "/api/health", open([](Req, Res res) { send_json(res, Json{{"status", "ok"}}); }));

  // --- authentication
  router.add("POST", "/api/auth/signup", open([&](Req req, Res res) {
    service::SignupForm form;
    if (req.is_multipart()) {
      form.email = form_field(req, "email");
      form.name = form_field(req, "name");
      form.password = form_field(req, "password");
      form.language = form_field(req, "language");
      if (req.has_file("avatar")) {
        form.avatar = req.file("avatar");
        form.crop = crop_of(req);
      }
    } else {
      Json j = body(req);
      form.email = service::required_string(j, "email");
      form.name = service::required_string(j, "name");
      form.password = service::required_string(j, "password");
      if (j.contains("language") && j["language"].is_string()) form.language = j["language"].get<std::string>();
    }
    if (form.email.empty()) throw ApiError(422, "missing_email");
    if (form.name.empty()) throw ApiError(422, "missing_name");
    if (form.password.empty()) throw ApiError(422, "missing_password");
    send_json(res, svc.signup(form, ip(req)), 201);
  }));
  router.add("POST", "/api/auth/verify-email", open([&](Req req, Res res) { send_json(res, svc.verify_email(body(req), ip(req))); }));
  router.add("POST", "/api/auth/resend-verification",
              open([&](Req req, Res res) { send_json(res, svc.resend_verification(body(req), ip(req))); }));
  router.add("POST", "/api/auth/forgot-password",
              open([&](Req req, Res res) { send_json(res, svc.forgot_password(body(req), ip(req))); }));
  router.add("POST", "/api/auth/reset-password",
              open([&](Req req, Res res) { send_json(res, svc.reset_password(body(req), ip(req))); }));
  router.add("POST", "/api/auth/login", open([&](Req req, Res res) { send_json(res, svc.login(body(req), ip(req))); }));
  router.add("POST", "/api/auth/refresh", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.refresh(c)); }));
  router.add("POST", "/api/auth/logout", authed([&](const Caller& c, Req, Res res) {
    svc.logout(c);
    res.status = 204;
  }));
  router.add("GET", "/api/auth/me", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.me(c)); }));
  router.add("POST", "/api/auth/accept-responsibility",
              authed([&](const Caller& c, Req, Res res) { send_json(res, svc.accept_responsibility(c)); }));

  // --- account
  router.add("PUT", "/api/auth/profile/update",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.update_name(c, body(req))); }));
  router.add("PUT", "/api/auth/profile/password",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.change_password(c, body(req))); }));
  router.add("PUT", "/api/auth/profile/avatar", authed([&](const Caller& c, Req req, Res res) {
    if (!req.is_multipart() || !req.has_file("avatar")) throw ApiError(422, "missing_avatar");
    send_json(res, svc.update_avatar(c, req.file("avatar"), crop_of(req)));
  }));
  router.add("POST", "/api/auth/profile/email/request-change", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.request_email_change(c, body(req), ip(req)));
  }));
  router.add("POST", "/api/auth/profile/email/confirm-change", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.confirm_email_change(c, body(req), ip(req)));
  }));
  router.add("POST", "/api/auth/delete-account",
              authed([&](const Caller& c, Req, Res res) { send_json(res, svc.delete_account(c)); }));
  router.add("PUT", "/api/auth/profile/language",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.set_language(c, body(req))); }));
  router.add("GET", "/api/auth/profile/diver",
             authed([&](const Caller& c, Req, Res res) { send_json(res, svc.diver_profile(c)); }));
  router.add("PUT", "/api/auth/profile/diver", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.update_diver_profile(c, body(req)));
  }));
  router.add("GET", R"(/api/avatars/([A-Za-z0-9_-]{1,64})/(small|medium|large)\.jpg)", open([&](Req req, Res res) {
    auto image = svc.avatar_image(req.matches[1].str(), req.matches[2].str());
    if (!image) throw ApiError(404, "not_found");
    // A new picture gets a new key, so a stored one never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(*image, "image/jpeg");
  }));

  // --- folders of plans and of tanks
  auto folder_routes = [&](const std::string& path, FolderKind kind) {
    router.add("GET", path, authed([&svc, kind](const Caller& c, Req, Res res) { send_json(res, svc.list_folders(c, kind)); }));
    router.add("POST", path, authed([&svc, kind](const Caller& c, Req req, Res res) {
      send_json(res, svc.create_folder(c, kind, service::parse_object(req.body)), 201);
    }));
    const std::string item = path + R"(/(\d{1,18}))";
    router.add("PUT", item, authed([&svc, kind](const Caller& c, Req req, Res res) {
      send_json(res, svc.rename_folder(c, kind, path_id(req), service::parse_object(req.body)));
    }));
    router.add("DELETE", item, authed([&svc, kind](const Caller& c, Req req, Res res) {
      svc.delete_folder(c, kind, path_id(req));
      res.status = 204;
    }));
  };
  folder_routes("/api/dive-plan-folders", FolderKind::plan);
  folder_routes("/api/saved-tank-folders", FolderKind::tank);

  // --- saved tanks
  router.add("GET", "/api/saved-tanks", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.list_tanks(c)); }));
  router.add("POST", "/api/saved-tanks",
              authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.create_tank(c, body(req)), 201); }));
  router.add("GET", R"(/api/saved-tanks/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.get_tank(c, path_id(req))); }));
  router.add("PUT", R"(/api/saved-tanks/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.update_tank(c, path_id(req), body(req)));
  }));
  router.add("DELETE", R"(/api/saved-tanks/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    svc.delete_tank(c, path_id(req));
    res.status = 204;
  }));

  // --- dive plans
  router.add("GET", "/api/dive-plans", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.list_plans(c)); }));
  router.add("POST", "/api/dive-plans",
              authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.create_plan(c, body(req)), 201); }));
  router.add("GET", R"(/api/dive-plans/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.get_plan(c, path_id(req))); }));
  router.add("PUT", R"(/api/dive-plans/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.update_plan(c, path_id(req), body(req)));
  }));
  router.add("DELETE", R"(/api/dive-plans/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    svc.delete_plan(c, path_id(req));
    res.status = 204;
  }));

  // --- shared plans
  router.add("POST", "/api/shared-plans",
              authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.share_plan(c, body(req)), 201); }));
  router.add("GET", R"(/api/shared-plans/([A-Za-z0-9_-]{1,100}))",
             open([&](Req req, Res res) { send_json(res, svc.shared_plan(req.matches[1].str())); }));

  // --- administration
  router.add("GET", "/api/admin/users", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.admin_users(c, page_of(req), req.param("search")));
  }));
  router.add("GET", R"(/api/admin/users/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.admin_user(c, path_id(req))); }));
  router.add("PUT", R"(/api/admin/users/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.admin_update_user(c, path_id(req), body(req)));
  }));
  router.add("DELETE", R"(/api/admin/users/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.admin_delete_user(c, path_id(req)));
  }));
  router.add("GET", "/api/admin/emails", authed([&](const Caller& c, Req req, Res res) {
    store::q::EmailFilter f{req.param("email_type"), req.param("status"),
                            req.param("search")};
    send_json(res, svc.admin_emails(c, page_of(req), f));
  }));
  router.add("GET", R"(/api/admin/emails/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.admin_email(c, path_id(req))); }));

  const auto origins = config.allow_origins;
  const std::string page_policy = config.page_policy;
  auto handle = [&, origins, page_policy](Request& req) {
    Response res;
    const bool api = req.path.rfind("/api/", 0) == 0 || req.path == "/api";
    const std::string origin = req.header("Origin");
    if (!origin.empty() && std::find(origins.begin(), origins.end(), origin) != origins.end()) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
      res.set_header("Access-Control-Expose-Headers", "Retry-After");
      if (req.method == "OPTIONS") {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, X-App-Platform");
        res.set_header("Access-Control-Max-Age", "600");
      }
    }
    if (req.method == "OPTIONS") {
      res.status = 204;
    } else {
      guarded(res, [&] {
        if (req.is_multipart()) {
          auto parts = parse_multipart(req.body, req.header("Content-Type"));
          if (!parts) throw ApiError(400, "bad_request");
          for (auto& p : *parts) req.files.emplace(p.name, std::move(p));
        }
        if (router.route(req, res)) return;
        const bool readable = req.method == "GET" || req.method == "HEAD";
        if (api || !files || !readable) throw ApiError(404, "not_found");
        if (auto file = files->file(req)) {
          res = std::move(*file);
        } else {
          res = files->entry();
          if (res.status == 404) throw ApiError(404, "not_found");
        }
      });
    }
    // Every answer: no sniffing, no framing, no referrer. Pages get the
    // interface's content policy; data answers may load nothing.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
    const bool page = res.header("Content-Type").rfind("text/html", 0) == 0;
    if (!page) res.set_header("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
    else if (!page_policy.empty()) res.set_header("Content-Security-Policy", page_policy);
    return res;
  };
  auto refusal = [](int status) {
    Response res;
    send_error(res, status, refusal_detail(status));
    res.set_header("X-Content-Type-Options", "nosniff");
    return res;
  };

  ListenConfig listen;
  listen.host = config.host;
  listen.port = config.port;
  listen.workers = config.threads;
  listen.limits.body_bytes = service::kMaxAvatarBytes;
  listen.limits.header_timeout = std::chrono::seconds(config.header_timeout);
  listen.limits.body_timeout = std::chrono::seconds(config.body_timeout);
  return listen_and_serve(listen, handle, refusal, on_ready);
}

}  // namespace halvora::http
