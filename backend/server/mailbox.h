#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ulmora::backend {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string text;
    std::optional<std::string> code; // a recovery code
    std::optional<std::string> link; // a confirmation link
    nlohmann::ordered_json toJson(const std::string& sentAt) const;
};

// The local stand-in for outgoing e-mail: a folder with one JSON file per message (or a list in
// memory when no folder is given), read back newest first.
class Mailbox {
public:
    explicit Mailbox(std::string directory);

    void deliver(const MailMessage& message);
    nlohmann::ordered_json messagesTo(const std::string& address) const; // JSON array, newest first

private:
    std::string m_directory;
    mutable std::mutex m_mutex;
    std::vector<nlohmann::ordered_json> m_memory;
    unsigned long m_sequence = 0;
};

} // namespace ulmora::backend
