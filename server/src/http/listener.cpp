// <utility> first: Boost 1.81's asio needs it under C++20 with g++ 12.
#include <utility>

#include "http/listener.hpp"

#include <signal.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "http/parse.hpp"

namespace halvora::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// What every connection shares.
struct Shared {
  const Limits limits;
  const Handler& handler;
  const Refusal& refusal;
  net::thread_pool& workers;
  std::atomic<std::size_t> connections{0};
};

class Session : public std::enable_shared_from_this<Session> {
public:
  Session(tcp::socket socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) {
    ++shared_.connections;
    beast::error_code ec;
    auto peer = stream_.socket().remote_endpoint(ec);
    if (!ec) remote_ = peer.address().to_string();
  }
  ~Session() { --shared_.connections; }

  void start() {
    net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read_header, shared_from_this()));
  }

private:
  void read_header() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_.limits.header_bytes));
    parser_->body_limit(shared_.limits.body_bytes);
    // One deadline for the whole head, however slowly it trickles in.
    stream_.expires_after(shared_.limits.header_timeout);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Session::on_header, shared_from_this()));
  }

  void on_header(beast::error_code ec, std::size_t) {
    if (ec) return fail(ec);
    const auto& head = parser_->get();
    std::size_t fields = 0, lengths = 0;
    for (const auto& f : head) {
      ++fields;
      if (f.name() == bhttp::field::content_length) ++lengths;
    }
    if (fields > shared_.limits.header_fields) return refuse(431);
    // One framing only: a repeated length is refused even when the copies
    // agree, as a proxy in front may have read the other one.
    if (lengths > 1) return refuse(400);
    if (parser_->content_length() && *parser_->content_length() > shared_.limits.body_bytes) return refuse(413);
    if (parser_->is_done()) return dispatch();
    if (beast::iequals(head[bhttp::field::expect], "100-continue")) {
      auto go_on = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
      stream_.expires_after(shared_.limits.write_timeout);
      bhttp::async_write(stream_, *go_on, [self = shared_from_this(), go_on](beast::error_code e, std::size_t) {
        if (e) return self->close();
        self->read_body();
      });
      return;
    }
    read_body();
  }

  void read_body() {
    stream_.expires_after(shared_.limits.body_timeout);
    bhttp::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::on_body, shared_from_this()));
  }

  void on_body(beast::error_code ec, std::size_t) {
    if (ec) return fail(ec);
    dispatch();
  }

  // Hands the complete request to a worker; its answer comes back here.
  void dispatch() {
    stream_.expires_never();
    auto message = parser_->release();
    parser_.reset();
    auto target = parse_target(message.target());
    if (!target) return refuse(400);
    auto req = std::make_shared<Request>();
    req->method = std::string(message.method_string());
    req->path = std::move(target->path);
    req->params = std::move(target->params);
    for (const auto& f : message) req->headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    req->body = std::move(message.body());
    req->remote_addr = remote_;
    const bool keep_alive = message.keep_alive();
    const bool head = message.method() == bhttp::verb::head;
    net::post(shared_.workers, [self = shared_from_this(), req, keep_alive, head] {
      Response answer;
      try {
        answer = self->shared_.handler(*req);
      } catch (const std::exception& e) {
        std::cerr << "internal error: " << e.what() << std::endl;
        answer = self->shared_.refusal(500);
      }
      net::post(self->stream_.get_executor(), [self, answer = std::move(answer), keep_alive, head]() mutable {
        self->write(std::move(answer), keep_alive, head, false);
      });
    });
  }

  void write(Response answer, bool keep_alive, bool head, bool then_linger) {
    auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
    res->version(11);
    res->result(static_cast<unsigned>(answer.status));
    for (auto& [name, value] : answer.headers) res->insert(name, value);
    const bool bodiless = answer.status == 204 || answer.status == 304 || answer.status < 200;
    const std::size_t length = answer.body.size();
    if (!bodiless) {
      res->body() = head ? std::string{} : std::move(answer.body);
      res->content_length(length);
    }
    res->keep_alive(keep_alive);
    stream_.expires_after(shared_.limits.write_timeout);
    bhttp::async_write(stream_, *res, [self = shared_from_this(), res, keep_alive, then_linger](beast::error_code ec,
                                                                                               std::size_t) {
      if (ec) return self->close();
      if (then_linger) return self->linger();
      if (!keep_alive) return self->close();
      self->read_header();
    });
  }

  // A request that cannot be read on: answer if the client still listens.
  void fail(beast::error_code ec) {
    if (ec == beast::error::timeout || ec == net::error::operation_aborted) return close();
    if (ec == bhttp::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset) {
      return close();
    }
    if (ec == bhttp::error::header_limit) return refuse(431);
    if (ec == bhttp::error::body_limit) return refuse(413);
    if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category()) return refuse(400);
    close();
  }

  void refuse(int status) {
    Response answer = shared_.refusal(status);
    write(std::move(answer), false, false, true);
  }

  // After a refusal the client may still be sending: stop writing, read
  // and drop what is in flight for a moment, so closing does not reset the
  // connection before the client has read the answer.
  void linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(2));
    drain_.resize(64 * 1024);
    drain_step(0);
  }

  void drain_step(std::size_t drained) {
    if (drained > 4 * 1024 * 1024) return close();
    stream_.async_read_some(net::buffer(drain_), [self = shared_from_this(), drained](beast::error_code ec,
                                                                                     std::size_t n) {
      if (ec) return self->close();
      self->drain_step(drained + n);
    });
  }

  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{64 * 1024};
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  Shared& shared_;
  std::string remote_;
  std::vector<char> drain_;
};

class Acceptor {
public:
  Acceptor(net::io_context& ioc, tcp::acceptor& acceptor, Shared& shared)
      : ioc_(ioc), acceptor_(acceptor), shared_(shared) {}
  void next() {
    acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
      if (!ec) {
        if (shared_.connections.load() >= shared_.limits.max_connections) {
          beast::error_code ignored;
          socket.close(ignored);
        } else {
          std::make_shared<Session>(std::move(socket), shared_)->start();
        }
      }
      next();
    });
  }

private:
  net::io_context& ioc_;
  tcp::acceptor& acceptor_;
  Shared& shared_;
};

}  // namespace

bool listen_and_serve(const ListenConfig& config, const Handler& handler, const Refusal& refusal,
                      const std::function<void(int)>& on_ready) {
  net::io_context ioc;
  tcp::acceptor acceptor(ioc);
  beast::error_code ec;
  auto address = net::ip::make_address(config.host, ec);
  if (ec) {
    tcp::resolver resolver(ioc);
    auto found = resolver.resolve(config.host, std::to_string(config.port), ec);
    if (ec || found.empty()) return false;
    address = found.begin()->endpoint().address();
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(config.port));
  acceptor.open(endpoint.protocol(), ec);
  if (ec) return false;
  // Reuse the address after a restart, but never share the port with a
  // second listener (no SO_REUSEPORT).
  acceptor.set_option(net::socket_base::reuse_address(true), ec);
  acceptor.bind(endpoint, ec);
  if (ec) return false;
  acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return false;

  net::thread_pool workers(static_cast<std::size_t>(std::max(1, config.workers)));
  Shared shared{config.limits, handler, refusal, workers};
  Acceptor accepting(ioc, acceptor, shared);
  accepting.next();

  // Stop cleanly on SIGINT/SIGTERM: the signals are blocked in every
  // thread and taken by one waiter.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread waiter([&ioc, &acceptor, set] {
    int sig = 0;
    sigwait(&set, &sig);
    net::post(ioc, [&acceptor] {
      beast::error_code ignored;
      acceptor.close(ignored);
    });
    ioc.stop();
  });
  waiter.detach();

  on_ready(acceptor.local_endpoint().port());
  std::vector<std::thread> io;
  for (int i = 1; i < std::max(1, config.io_threads); ++i) io.emplace_back([&ioc] { ioc.run(); });
  ioc.run();
  for (auto& t : io) t.join();
  workers.stop();
  workers.join();
  return true;
}

}  // namespace halvora::http
