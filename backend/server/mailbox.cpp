#include "mailbox.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace ulmora::backend {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string utcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

} // namespace

nlohmann::ordered_json MailMessage::toJson(const std::string& sentAt) const
{
    nlohmann::ordered_json j;
    j["to"] = to;
    j["subject"] = subject;
    j["text"] = text;
    if (code)
        j["code"] = *code;
    if (link)
        j["link"] = *link;
    j["sent_at"] = sentAt;
    return j;
}

Mailbox::Mailbox(std::string directory)
    : m_directory(std::move(directory))
{
    if (!m_directory.empty())
        std::filesystem::create_directories(m_directory);
}

void Mailbox::deliver(const MailMessage& message)
{
    std::lock_guard lock(m_mutex);
    const auto json = message.toJson(utcNow());
    if (m_directory.empty()) {
        m_memory.push_back(json);
        return;
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    char name[64];
    std::snprintf(name, sizeof name, "%020lld-%08lu.json", static_cast<long long>(micros), ++m_sequence);
    const std::filesystem::path final = std::filesystem::path(m_directory) / name;
    const std::filesystem::path temporary = final.string() + ".tmp";
    {
        const mode_t old = umask(077); // the messages hold codes and links: owner only
        std::ofstream out(temporary);
        umask(old);
        out << json.dump(2) << '\n';
    }
    std::filesystem::rename(temporary, final);
}

nlohmann::ordered_json Mailbox::messagesTo(const std::string& address) const
{
    const std::string wanted = lower(address);
    nlohmann::ordered_json result = nlohmann::ordered_json::array();
    std::lock_guard lock(m_mutex);
    if (m_directory.empty()) {
        for (auto it = m_memory.rbegin(); it != m_memory.rend(); ++it)
            if (lower((*it)["to"].get<std::string>()) == wanted)
                result.push_back(*it);
        return result;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.rbegin(), files.rend());
    for (const auto& file : files) {
        std::ifstream in(file);
        auto json = nlohmann::ordered_json::parse(in, nullptr, false);
        if (json.is_object() && json.contains("to") && json["to"].is_string() &&
            lower(json["to"].get<std::string>()) == wanted)
            result.push_back(std::move(json));
    }
    return result;
}

} // namespace ulmora::backend
