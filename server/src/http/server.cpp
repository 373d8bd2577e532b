#include "http/server.hpp"

#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "service/validate.hpp"

namespace halvora::http {
namespace {

using service::ApiError;
using service::Caller;
using service::Json;
using service::Service;
using store::q::FolderKind;

void send_json(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void send_error(httplib::Response& res, int status, const std::string& detail) {
  send_json(res, Json{{"detail", detail}}, status);
}

// The one place where failures become answers.
template <class F>
void guarded(httplib::Response& res, F&& work) {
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

store::Id path_id(const httplib::Request& req, std::size_t index = 1) {
  try {
    return std::stoll(req.matches[index].str());
  } catch (...) {
    throw ApiError(404, "not_found");
  }
}

std::int64_t page_of(const httplib::Request& req) {
  if (!req.has_param("page")) return 1;
  const std::string text = req.get_param_value("page");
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

std::string form_field(const httplib::Request& req, const char* name) {
  return req.has_file(name) ? req.get_file_value(name).content : std::string{};
}

// The four crop fields come together or not at all, as whole numbers.
std::optional<service::Crop> crop_of(const httplib::Request& req) {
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

std::string mime_of(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

bool serve(Service& svc, const HttpConfig& config, const std::function<void(int)>& on_ready) {
  httplib::Server server;
  const int threads = config.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  // Reuse the address after a restart, but never share the port with a
  // second listener (the library's default sets SO_REUSEPORT, which would
  // split requests between two servers silently).
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void*>(&yes), sizeof(yes));
  });
  server.set_keep_alive_max_count(100000);
  server.set_payload_max_length(service::kMaxAvatarBytes);
  server.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  server.set_file_extension_and_mimetype_mapping("webp", "image/webp");

  const auto origins = config.allow_origins;
  server.set_pre_routing_handler([origins](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    const std::string origin = req.get_header_value("Origin");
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
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    switch (res.status) {
      case 413: send_error(res, 413, "payload_too_large"); break;
      case 404: send_error(res, 404, "not_found"); break;
      case 400: send_error(res, 400, "bad_request"); break;
      default: send_error(res, res.status, "error"); break;
    }
  });

  // --- route helpers
  using Req = const httplib::Request&;
  using Res = httplib::Response&;
  auto open = [](auto fn) {
    return [fn](Req req, Res res) { guarded(res, [&] { fn(req, res); }); };
  };
  auto authed = [&svc](auto fn) {
    return [&svc, fn](Req req, Res res) {
      guarded(res, [&] {
        auto caller = svc.authenticate(req.get_header_value("Authorization"));
        if (!caller) throw ApiError(401, "not_authenticated");
        fn(*caller, req, res);
      });
    };
  };
  auto body = [](Req req) { return service::parse_object(req.body); };
  auto ip = [](Req req) { return req.remote_addr; };

  server.Get("/api/health", open([](Req, Res res) { send_json(res, Json{{"status", "ok"}}); }));

  // --- authentication
  server.Post("/api/auth/signup", open([&](Req req, Res res) {
    service::SignupForm form;
    if (req.is_multipart_form_data()) {
      form.email = form_field(req, "email");
      form.name = form_field(req, "name");
      form.password = form_field(req, "password");
      form.language = form_field(req, "language");
      if (req.has_file("avatar")) {
        form.avatar = req.get_file_value("avatar").content;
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
  server.Post("/api/auth/verify-email", open([&](Req req, Res res) { send_json(res, svc.verify_email(body(req), ip(req))); }));
  server.Post("/api/auth/resend-verification",
              open([&](Req req, Res res) { send_json(res, svc.resend_verification(body(req), ip(req))); }));
  server.Post("/api/auth/forgot-password",
              open([&](Req req, Res res) { send_json(res, svc.forgot_password(body(req), ip(req))); }));
  server.Post("/api/auth/reset-password",
              open([&](Req req, Res res) { send_json(res, svc.reset_password(body(req), ip(req))); }));
  server.Post("/api/auth/login", open([&](Req req, Res res) { send_json(res, svc.login(body(req), ip(req))); }));
  server.Post("/api/auth/refresh", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.refresh(c)); }));
  server.Post("/api/auth/logout", authed([&](const Caller& c, Req, Res res) {
    svc.logout(c);
    res.status = 204;
  }));
  server.Get("/api/auth/me", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.me(c)); }));
  server.Post("/api/auth/accept-responsibility",
              authed([&](const Caller& c, Req, Res res) { send_json(res, svc.accept_responsibility(c)); }));

  // --- account
  server.Put("/api/auth/profile/update",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.update_name(c, body(req))); }));
  server.Put("/api/auth/profile/password",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.change_password(c, body(req))); }));
  server.Put("/api/auth/profile/avatar", authed([&](const Caller& c, Req req, Res res) {
    if (!req.is_multipart_form_data() || !req.has_file("avatar")) throw ApiError(422, "missing_avatar");
    send_json(res, svc.update_avatar(c, req.get_file_value("avatar").content, crop_of(req)));
  }));
  server.Post("/api/auth/profile/email/request-change", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.request_email_change(c, body(req), ip(req)));
  }));
  server.Post("/api/auth/profile/email/confirm-change", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.confirm_email_change(c, body(req), ip(req)));
  }));
  server.Post("/api/auth/delete-account",
              authed([&](const Caller& c, Req, Res res) { send_json(res, svc.delete_account(c)); }));
  server.Put("/api/auth/profile/language",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.set_language(c, body(req))); }));
  server.Get("/api/auth/profile/diver",
             authed([&](const Caller& c, Req, Res res) { send_json(res, svc.diver_profile(c)); }));
  server.Put("/api/auth/profile/diver", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.update_diver_profile(c, body(req)));
  }));
  server.Get(R"(/api/avatars/([A-Za-z0-9_-]{1,64})/(small|medium|large)\.jpg)", open([&](Req req, Res res) {
    auto image = svc.avatar_image(req.matches[1].str(), req.matches[2].str());
    if (!image) throw ApiError(404, "not_found");
    // A new picture gets a new key, so a stored one never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(*image, "image/jpeg");
  }));

  // --- folders of plans and of tanks
  auto folder_routes = [&](const std::string& path, FolderKind kind) {
    server.Get(path, authed([&svc, kind](const Caller& c, Req, Res res) { send_json(res, svc.list_folders(c, kind)); }));
    server.Post(path, authed([&svc, kind](const Caller& c, Req req, Res res) {
      send_json(res, svc.create_folder(c, kind, service::parse_object(req.body)), 201);
    }));
    const std::string item = path + R"(/(\d{1,18}))";
    server.Put(item, authed([&svc, kind](const Caller& c, Req req, Res res) {
      send_json(res, svc.rename_folder(c, kind, path_id(req), service::parse_object(req.body)));
    }));
    server.Delete(item, authed([&svc, kind](const Caller& c, Req req, Res res) {
      svc.delete_folder(c, kind, path_id(req));
      res.status = 204;
    }));
  };
  folder_routes("/api/dive-plan-folders", FolderKind::plan);
  folder_routes("/api/saved-tank-folders", FolderKind::tank);

  // --- saved tanks
  server.Get("/api/saved-tanks", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.list_tanks(c)); }));
  server.Post("/api/saved-tanks",
              authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.create_tank(c, body(req)), 201); }));
  server.Get(R"(/api/saved-tanks/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.get_tank(c, path_id(req))); }));
  server.Put(R"(/api/saved-tanks/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.update_tank(c, path_id(req), body(req)));
  }));
  server.Delete(R"(/api/saved-tanks/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    svc.delete_tank(c, path_id(req));
    res.status = 204;
  }));

  // --- dive plans
  server.Get("/api/dive-plans", authed([&](const Caller& c, Req, Res res) { send_json(res, svc.list_plans(c)); }));
  server.Post("/api/dive-plans",
              authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.create_plan(c, body(req)), 201); }));
  server.Get(R"(/api/dive-plans/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.get_plan(c, path_id(req))); }));
  server.Put(R"(/api/dive-plans/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.update_plan(c, path_id(req), body(req)));
  }));
  server.Delete(R"(/api/dive-plans/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    svc.delete_plan(c, path_id(req));
    res.status = 204;
  }));

  // --- shared plans
  server.Post("/api/shared-plans",
              authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.share_plan(c, body(req)), 201); }));
  server.Get(R"(/api/shared-plans/([A-Za-z0-9_-]{1,100}))",
             open([&](Req req, Res res) { send_json(res, svc.shared_plan(req.matches[1].str())); }));

  // --- administration
  server.Get("/api/admin/users", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.admin_users(c, page_of(req), req.get_param_value("search")));
  }));
  server.Get(R"(/api/admin/users/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.admin_user(c, path_id(req))); }));
  server.Put(R"(/api/admin/users/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.admin_update_user(c, path_id(req), body(req)));
  }));
  server.Delete(R"(/api/admin/users/(\d{1,18}))", authed([&](const Caller& c, Req req, Res res) {
    send_json(res, svc.admin_delete_user(c, path_id(req)));
  }));
  server.Get("/api/admin/emails", authed([&](const Caller& c, Req req, Res res) {
    store::q::EmailFilter f{req.get_param_value("email_type"), req.get_param_value("status"),
                            req.get_param_value("search")};
    send_json(res, svc.admin_emails(c, page_of(req), f));
  }));
  server.Get(R"(/api/admin/emails/(\d{1,18}))",
             authed([&](const Caller& c, Req req, Res res) { send_json(res, svc.admin_email(c, path_id(req))); }));

  // --- anything else under /api is unknown
  auto unknown = [](Req, Res res) { send_error(res, 404, "not_found"); };
  server.Get("/api/.*", unknown);
  server.Post("/api/.*", unknown);
  server.Put("/api/.*", unknown);
  server.Delete("/api/.*", unknown);

  // --- the interface: files as they are, every other path the entry document
  if (!config.ui_dir.empty()) {
    if (!server.set_mount_point("/", config.ui_dir)) {
      std::cerr << "interface folder not found: " << config.ui_dir << std::endl;
      return false;
    }
    const std::filesystem::path index = std::filesystem::path(config.ui_dir) / "index.html";
    server.Get(".*", [index](Req, Res res) {
      std::ifstream in(index, std::ios::binary);
      if (!in) {
        send_error(res, 404, "not_found");
        return;
      }
      std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      res.set_header("Cache-Control", "no-cache");
      res.set_content(html, mime_of(index));
    });
  }

  int port = config.port;
  if (port == 0) {
    port = server.bind_to_any_port(config.host);
    if (port < 0) return false;
  } else if (!server.bind_to_port(config.host, port)) {
    return false;
  }

  // Stop cleanly on SIGINT/SIGTERM: the signals are blocked in every
  // thread and taken by one waiter.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread waiter([&server, set] {
    int sig = 0;
    sigwait(&set, &sig);
    server.stop();
  });
  waiter.detach();

  on_ready(port);
  server.listen_after_bind();
  return true;
}

}  // namespace halvora::http
