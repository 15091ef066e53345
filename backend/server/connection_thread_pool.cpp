#include "connection_thread_pool.h"

#include <algorithm>

namespace ulmora::backend {

ConnectionThreadPool::ConnectionThreadPool(std::size_t ready, std::size_t limit, std::chrono::milliseconds idleLifetime)
    : m_ready(ready)
    , m_limit(std::max(limit, std::max<std::size_t>(ready, 1)))
    , m_idleLifetime(idleLifetime)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_ready; ++i)
        startThread();
}

ConnectionThreadPool::~ConnectionThreadPool()
{
    shutdown();
}

void ConnectionThreadPool::startThread() // with m_mutex held
{
    ++m_idle; // until it takes a task
    std::thread thread([this] { work(); });
    const auto id = thread.get_id();
    m_threads.emplace(id, std::move(thread));
}

void ConnectionThreadPool::enqueue(std::function<void()> task)
{
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // Every idle thread takes one task; a task no idle thread will take gets a thread of its own.
        if (m_tasks.size() > m_idle && m_threads.size() < m_limit)
            startThread();
        ended.swap(m_ended);
    }
    m_wake.notify_one();
    for (auto& thread : ended)
        thread.join();
}

void ConnectionThreadPool::shutdown()
{
    std::map<std::thread::id, std::thread> threads;
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Workers no longer change m_threads once stopping: they leave when the queue is empty.
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
        ended.swap(m_ended);
    }
    for (auto& [id, thread] : threads)
        thread.join();
    for (auto& thread : ended)
        thread.join();
}

std::size_t ConnectionThreadPool::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void ConnectionThreadPool::work()
{
    std::unique_lock lock(m_mutex); // counted as idle from its start
    for (;;) {
        const bool woken = m_wake.wait_for(lock, m_idleLifetime, [this] { return m_stopping || !m_tasks.empty(); });
        if (!m_tasks.empty()) {
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            --m_idle;
            lock.unlock();
            task();
            lock.lock();
            ++m_idle;
            continue;
        }
        if (m_stopping) {
            --m_idle;
            return;
        }
        if (!woken && m_threads.size() > m_ready) {
            // Idle too long while more threads than needed are kept: leave, to be joined by another.
            --m_idle;
            const auto self = m_threads.find(std::this_thread::get_id());
            m_ended.push_back(std::move(self->second));
            m_threads.erase(self);
            return;
        }
    }
}

} // namespace ulmora::backend
