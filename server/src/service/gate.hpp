// A bound on how many costly operations (password hashes of 64 MiB,
// picture decoding) run at once. Callers beyond the bound wait in a short
// queue; when the queue is full, or the wait too long, the request is
// answered 503 with Retry-After instead of holding more memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "service/common.hpp"

namespace halvora::service {

class Gate {
public:
  // `slots` at once; up to `queue` waiting, each for at most `max_wait`.
  Gate(int slots, int queue, std::chrono::milliseconds max_wait)
      : free_(slots), queue_(queue), max_wait_(max_wait) {}
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  template <class F>
  auto run(F&& work) {
    enter();
    struct Leave {
      Gate& g;
      ~Leave() { g.leave(); }
    } leave{*this};
    return work();
  }

private:
  void enter() {
    std::unique_lock lock(mutex_);
    if (free_ > 0) {
      --free_;
      return;
    }
    if (waiting_ >= queue_) busy();
    ++waiting_;
    const bool got = freed_.wait_for(lock, max_wait_, [this] { return free_ > 0; });
    --waiting_;
    if (!got) busy();
    --free_;
  }
  void leave() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    freed_.notify_one();
  }
  [[noreturn]] static void busy() {
    ApiError e(503, "service_busy");
    e.retry_after = 1;
    throw e;
  }

  std::mutex mutex_;
  std::condition_variable freed_;
  int free_;
  int waiting_ = 0;
  const int queue_;
  const std::chrono::milliseconds max_wait_;
};

}  // namespace halvora::service
