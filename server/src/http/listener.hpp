// The connection side of the service: accepts connections, reads each
// request within its limits and deadlines (Boost.Beast), hands complete
// requests to a pool of workers and writes their answers in order.
// Connections wait for bytes without holding a worker, so slow clients
// cannot starve the others.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "http/message.hpp"

namespace halvora::http {

struct Limits {
  std::size_t header_bytes = 16 * 1024;  // request line and headers
  std::size_t header_fields = 100;
  std::size_t body_bytes = 8 * 1024 * 1024;
  // From the first byte of a request (or the end of the previous answer)
  // until its last header line, and from there until its last body byte.
  std::chrono::seconds header_timeout{10};
  std::chrono::seconds body_timeout{60};
  std::chrono::seconds write_timeout{60};
  std::size_t max_connections = 4096;
};

struct ListenConfig {
  std::string host = "127.0.0.1";
  int port = 8470;  // 0: any free port
  int workers = 16;
  int io_threads = 2;
  Limits limits;
};

// The routes: turns a complete request into its answer. Runs on a worker.
using Handler = std::function<Response(Request&)>;
// The answer for a request refused before it reached the routes (400,
// 408, 413, 431), so every answer keeps one format.
using Refusal = std::function<Response(int status)>;

// Binds, then calls `on_ready` with the bound port, and serves until
// SIGINT or SIGTERM. False when the address cannot be bound.
bool listen_and_serve(const ListenConfig& config, const Handler& handler, const Refusal& refusal,
                      const std::function<void(int)>& on_ready);

}  // namespace halvora::http
