// The service's routes under /api: each one reads the request, calls one
// operation of the service and writes its answer.
#pragma once

#include <string>
#include <vector>

#include "http/router.hpp"
#include "service/service.hpp"

namespace halvora::http {

// The route table. `svc` outlives it; `trusted_proxies` may name the
// caller's address (see ClientAddress).
Router api_routes(service::Service& svc, const std::vector<std::string>& trusted_proxies);

}  // namespace halvora::http
