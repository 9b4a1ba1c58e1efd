// A small pool of worker threads for the grid transforms and the ray tracing.
// The calling thread runs share 0 of every job and the workers the others, so
// a pool of one thread starts no worker at all. Workers start on the first job
// that needs them. After a job a worker watches for the next one for a
// fraction of a millisecond (the jobs of one evaluation follow each other
// closely, and waking a sleeping thread takes about as long), then sleeps
// until it comes; the calling thread watches the same way for the last worker
// to finish.
//
// A job hands its work out itself, piece by piece from a shared counter, so
// that share 0 alone can finish it: a worker that wakes only after share 0
// has returned (the machine being busy with other work) is not waited for
// and does not run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace rays {

class WorkerPool {
 public:
  // `threads` below 1 counts as 1.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return threads_; }
  // Takes effect from the next job; running workers are stopped first.
  void set_threads(int threads);

  // Calls job(0) on this thread and job(share) for the shares 1 .. shares - 1
  // (shares is at most threads()) whose workers start before job(0) returns,
  // each on its own thread; returns when every share started has returned.
  template <typename Job>
  void run(int shares, Job& job) {
    run_shares(shares, &job, [](void* j, int share) { (*static_cast<Job*>(j))(share); });
  }

 private:
  using Call = void (*)(void*, int);
  void run_shares(int shares, void* job, Call call);
  void start_workers();
  void stop_workers();
  // Runs share `share` of every job after the one numbered `seen`.
  void work(int share, std::uint64_t seen);

  int threads_ = 1;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t generation_ = 0;          // counts the jobs handed to the workers
  std::atomic<std::uint64_t> posted_{0};  // generation_, for the workers watching
  int shares_ = 0;                        // shares of the current job
  bool open_ = false;                     // share 0 of the current job has not returned yet
  std::atomic<int> active_{0};            // worker shares running
  void* job_ = nullptr;
  Call call_ = nullptr;
  bool stopping_ = false;
};

}  // namespace rays
