#pragma once

#include "http.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ulmora::backend {

// The threads that serve the service's connections. cpp-httplib serves a connection on one thread
// for as long as it stays open, and an idle keep-alive connection keeps its thread waiting for the
// next request until it times out. With a fixed number of threads, that many idle connections made
// every new connection wait for seconds. Here a new connection never waits for an idle one: when
// no thread is free, another is started, up to `limit` threads (connections beyond that wait in
// line). `ready` threads are kept; one above that ends after `idleLifetime` without work.
class ConnectionThreadPool : public httplib::TaskQueue {
public:
    ConnectionThreadPool(std::size_t ready, std::size_t limit,
                         std::chrono::milliseconds idleLifetime = std::chrono::seconds(30));
    ~ConnectionThreadPool() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override; // runs what was queued, then joins every thread

    std::size_t threadCount() const;

private:
    void work();
    void startThread();

    const std::size_t m_ready;
    const std::size_t m_limit;
    const std::chrono::milliseconds m_idleLifetime;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::map<std::thread::id, std::thread> m_threads;
    std::vector<std::thread> m_ended; // threads that left after idling, to be joined
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace ulmora::backend
