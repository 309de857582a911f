#include "core/gateway/mind_stream_events.h"

#include "core/net/json_fields.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using json = nlohmann::json;

// Undoes percent-encoding; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecoded(const std::string& s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

MindStreamEvents::MindStreamEvents(Handlers handlers) : handlers_(std::move(handlers)) {}

void MindStreamEvents::line(std::string_view line) {
    if (line.substr(0, 5) != "data:") return;
    auto payload = trimmed(line.substr(5));
    if (payload.empty() || payload == "[DONE]") return;
    auto event = json::parse(payload, nullptr, false);
    if (event.is_discarded() || !event.is_object()) return;
    if (auto tavik = event.find("tavik"); tavik != event.end()) {
        if (auto status = textField(*tavik, "status")) {
            if (handlers_.onStatus) handlers_.onStatus(*status);
            return;
        }
    }
    auto candidates = event.find("candidates");
    if (candidates == event.end() || !candidates->is_array() || candidates->empty()) return;
    const auto& first = (*candidates)[0];
    if (!first.is_object()) return;
    if (auto reason = textField(first, "finishReason"); reason && !reason->empty()) finishReason_ = *reason;
    std::string delta;
    if (auto content = first.find("content"); content != first.end() && content->is_object()) {
        if (auto parts = content->find("parts"); parts != content->end() && parts->is_array()) {
            for (const auto& part : *parts)
                if (auto piece = textField(part, "text")) delta += *piece;
        }
    }
    if (delta.empty()) return;
    text_ += delta;
    if (handlers_.onDelta) handlers_.onDelta(delta);
}

std::optional<std::vector<std::string>> MindStreamEvents::cites(const std::string& header) {
    auto text = percentDecoded(header);
    if (!text) return std::nullopt;
    auto parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : parsed) {
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace tavik
