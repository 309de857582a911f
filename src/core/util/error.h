#pragma once
// The one error type that reaches the user: a domain, a code and a message
// that can be shown as it stands.
#include <stdexcept>
#include <string>

namespace tavik {

class Error : public std::runtime_error {
public:
    Error(std::string domain, int code, std::string message)
        : std::runtime_error(message), domain_(std::move(domain)), code_(code), message_(std::move(message)) {}

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    std::string domain_;
    int code_;
    std::string message_;
};

}  // namespace tavik
