#include "rays/worker_pool.h"

#include <algorithm>
#include <chrono>

#include "core/processor.h"

namespace rays {

namespace {

// How long a thread watches for what it waits for before it sleeps.
constexpr std::chrono::microseconds kWatch{50};

// Spins, keeping the processor, until `done` or kWatch has passed.
template <typename Done>
void watch_until(Done done) {
  const auto until = std::chrono::steady_clock::now() + kWatch;
  while (!done() && std::chrono::steady_clock::now() < until) {
    core::spin_pause();
  }
}

}  // namespace

WorkerPool::WorkerPool(int threads) : threads_(std::max(threads, 1)) {}

WorkerPool::~WorkerPool() { stop_workers(); }

void WorkerPool::set_threads(int threads) {
  stop_workers();
  threads_ = std::max(threads, 1);
}

void WorkerPool::start_workers() {
  std::uint64_t current = 0;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    current = generation_;
  }
  for (int share = 1; share < threads_; ++share) {
    workers_.emplace_back([this, share, current] { work(share, current); });
  }
}

void WorkerPool::stop_workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& w : workers_) w.join();
  workers_.clear();
}

void WorkerPool::run_shares(int shares, void* job, Call call) {
  shares = std::clamp(shares, 1, threads_);
  if (shares == 1) return call(job, 0);
  if (workers_.empty()) start_workers();
  {
    std::lock_guard lock(mutex_);
    job_ = job;
    call_ = call;
    shares_ = shares;
    open_ = true;
    ++generation_;
    posted_.store(generation_, std::memory_order_release);
  }
  wake_.notify_all();
  call(job, 0);
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  // The shares still running are usually about to finish: watch for them
  // before sleeping, as the workers watch for jobs.
  watch_until([this] { return active_.load(std::memory_order_acquire) == 0; });
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return active_.load() == 0; });
}

void WorkerPool::work(int share, std::uint64_t seen) {
  // Watching pays only while this worker reaches its jobs in time; on a
  // machine busy with other work it would take the processor time the
  // calling thread needs, so a worker that missed its last job sleeps at once.
  bool in_time = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (in_time) {
      lock.unlock();
      watch_until([&] { return posted_.load(std::memory_order_acquire) != seen; });
      lock.lock();
    }
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (share >= shares_) continue;
    in_time = open_;
    if (!in_time) continue;
    active_.fetch_add(1);
    void* job = job_;
    const Call call = call_;
    lock.unlock();
    call(job, share);
    lock.lock();
    if (active_.fetch_sub(1) == 1) done_.notify_one();
  }
}

}  // namespace rays
