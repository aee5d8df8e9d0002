#include "tools/webservice/WorkerPool.h"

#include <exception>
#include <utility>

namespace ZEL::Web {

WorkerPool::WorkerPool(std::size_t count)
{
    try {
        threads.reserve(count);
    } catch (const std::exception&) {
        return;  // no room even to keep the threads: none
    }
    for (std::size_t i = 0; i < count; ++i) {
        try {
            threads.emplace_back([this] { run(); });
        } catch (const std::exception&) {
            break;  // no room for another thread: the pool has those it got
        }
    }
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::post(Job&& job) noexcept
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || threads.empty())
            return false;
        try {
            jobs.push_back(std::move(job));
        } catch (const std::exception&) {
            return false;
        }
    }
    wake.notify_one();
    return true;
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) {
        if (t.joinable())
            t.join();
    }
}

void WorkerPool::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

}  // namespace ZEL::Web
