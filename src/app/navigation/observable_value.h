#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

// A value that tells its listeners when it is set to a value different from the one it holds (and
// not when it is set to the same value). Listeners run synchronously inside the write, in the order
// they were added; a listener may write the value again or remove itself or others.
template <class T>
class ObservableValue {
public:
    using Listener = std::function<void()>;

    explicit ObservableValue(T initial = T())
        : m_value(std::move(initial))
    {
    }
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& value() const { return m_value; }

    void set(T value)
    {
        if (value == m_value) {
            return;
        }
        m_value = std::move(value);
        notify();
    }

    // Returns the handle that removes the listener.
    int addListener(Listener listener)
    {
        const int id = ++m_lastId;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void removeListener(int id) { m_listeners.erase(id); }
    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    void notify()
    {
        std::vector<int> ids;
        ids.reserve(m_listeners.size());
        for (const auto& entry : m_listeners) {
            ids.push_back(entry.first);
        }
        for (const int id : ids) {
            const auto it = m_listeners.find(id);
            if (it == m_listeners.end()) {
                continue;
            }
            const Listener listener = it->second;
            listener();
        }
    }

    T m_value;
    std::map<int, Listener> m_listeners;
    int m_lastId = 0;
};
