// HTTP face of the service: routes under /api, error mapping to
// {"detail": code}, CORS for the listed origins, and the optional built
// interface at /.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "service/service.hpp"

namespace halvora::http {

struct HttpConfig {
  std::string host = "127.0.0.1";
  int port = 8470;
  std::string ui_dir;                      // empty: no interface served
  std::vector<std::string> allow_origins;  // exact origins allowed to call
  int threads = 96;
};

// Binds, then calls `on_ready` with the bound port, and serves until
// SIGINT or SIGTERM. Returns false when the address cannot be bound.
bool serve(service::Service& svc, const HttpConfig& config, const std::function<void(int)>& on_ready);

}  // namespace halvora::http
