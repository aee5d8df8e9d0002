#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ZEL::Web {

// Threads that run jobs in the order they come, all started at once, before
// the first job. A thread the system has no room for (its stack, say, past
// the address space the process may have) is left out: the pool runs with
// the threads it got (size()), and with none it takes no job at all, so
// that the caller refuses the work instead of the process ending.
class WorkerPool {
public:
    using Job = std::function<void()>;

    // Starts up to `threads` threads.
    explicit WorkerPool(std::size_t threads);
    // Runs what is queued, then ends the threads (see shutdown()).
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t size() const { return threads.size(); }

    // Queues job for the next free thread. False, with nothing queued, when
    // no thread will run it: the pool has none, is shut down, or the system
    // has no room for the job's place in the queue. Never throws.
    bool post(Job&& job) noexcept;

    // Runs the jobs queued, then ends and joins the threads; later posts
    // fail. Called again, it does nothing.
    void shutdown();

private:
    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace ZEL::Web
