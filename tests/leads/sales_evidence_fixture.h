#pragma once
// Gateway answers of sales evidence for the decoder's and the card's tests:
// a well-formed answer of either catalogue version that each test bends.
#include "core/leads/sales_evidence.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tavik::test {

inline nlohmann::json evidenceSource(const char* quote = "I want to start next month") {
    nlohmann::json s = {{"kind", "message"}, {"id", "m1"}, {"at", 1700000000.5}, {"detail", "inbound"}};
    if (quote) s["quote"] = quote;
    return s;
}

inline nlohmann::json evidenceSignal(const std::string& id, bool supported) {
    nlohmann::json s = {
        {"id", id}, {"title", id + " title"}, {"state", supported ? "supported" : "unknown"}, {"detail", "why " + id}};
    if (supported) s["source"] = evidenceSource();
    return s;
}

// For `person`: the first two signals supported, one blocker, score 40 in
// version 2 and none in version 1.
inline nlohmann::json evidenceAnswer(int version = 2, const std::string& person = "p1") {
    nlohmann::json list = nlohmann::json::array();
    int n = 0;
    for (auto id : SalesEvidence::catalogue(version)) list.push_back(evidenceSignal(std::string(id), n++ < 2));
    nlohmann::json a = {
        {"version", version},
        {"personId", person},
        {"generatedAt", 1700000100},
        {"sourceLastAt", 1700000000.25},
        {"signals", list},
        {"blockers", nlohmann::json::array({{{"id", "b1"}, {"title", "Price"}, {"quote", "too much"}, {"at", 1}}})},
        {"supported", 2},
        {"total", list.size()},
        {"status", "ok"},
        {"headline", "Warming up " + person},
        {"explanation", "Asked about dates."}};
    if (version == 2) a["score"] = 40;
    return a;
}

}  // namespace tavik::test
