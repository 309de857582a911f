#pragma once
// The assistant's read of how far the sale to one lead has come, as the
// gateway answers it: the catalogue's sales signals, each backed by a dated
// source or not yet, a score out of 100, the blockers with their quotes, a
// headline and an explanation. An answer is taken whole or not at all: the
// decoder checks it strictly against the catalogue of its version and the
// person asked about.
//
//   auto answer = SalesEvidence::request(person);     // worker thread
//   auto evidence = SalesEvidence::decode(answer, person);
#include "core/leads/lead_env.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct SalesEvidence {
    struct Source {
        std::string kind;
        std::string id;
        double at = 0;  // seconds since 1970
        std::string detail;
        std::optional<std::string> quote;
        bool operator==(const Source&) const = default;
    };
    struct Signal {
        std::string id;
        std::string title;
        std::string state;  // "supported" or "unknown"
        std::string detail;
        std::optional<Source> source;  // exactly when supported
        bool supported() const { return state == kSupported; }
        bool operator==(const Signal&) const = default;
    };
    struct Blocker {
        std::string id;
        std::string title;
        std::string quote;
        double at = 0;
        bool operator==(const Blocker&) const = default;
    };

    // A check of the answer's meaning failed; carries nothing more.
    class Corrupt : public std::exception {
    public:
        const char* what() const noexcept override { return "corrupt sales evidence"; }
    };

    static constexpr const char* kPath = "/ai/sales-evidence";
    static constexpr int kRequestedVersion = 2;
    static constexpr const char* kSupported = "supported";
    static constexpr const char* kUnknown = "unknown";
    // Thrown by `request` for a lead that must not be asked about.
    static constexpr const char* kErrorDomain = "SalesEvidence";
    static constexpr int kPrivateLead = 1;

    std::optional<std::int64_t> score;  // 0…100 for version 2; unchecked for version 1
    std::int64_t version = 0;
    std::string personId;
    double generatedAt = 0;
    double sourceLastAt = 0;
    // The answer's "signals" (a name Qt keeps for itself).
    std::vector<Signal> signalList;
    std::vector<Blocker> blockers;
    std::int64_t supported = 0;
    std::int64_t total = 0;
    std::string status;
    std::string headline;
    std::string explanation;

    bool operator==(const SalesEvidence&) const = default;

    // The signal ids of a catalogue version, in order; empty for an unknown one.
    static const std::vector<std::string_view>& catalogue(std::int64_t version);

    // The gateway's answer as an object: written back to JSON text (a failure
    // there is rethrown) and decoded as the text is.
    static SalesEvidence decode(const nlohmann::json& answer, const std::string& person);
    // Decodes JSON text: keys as named, unknown keys ignored; "score", a
    // signal's "source" and a source's "quote" may be absent or null, all
    // else is required with its type (integers must be whole numbers).
    // A missing key, a wrong type or text that is not JSON throws the JSON
    // library's error; then the checks, in order, throw `Corrupt`: version
    // 1 or 2; the person asked about; total the catalogue's length; for
    // version 2 a score from 0 to 100; the signal ids the catalogue's in
    // order; each state "supported" or "unknown"; `supported` their count;
    // a source exactly on a supported signal.
    static SalesEvidence decode(std::string_view bytes, const std::string& person);

    // {"person": person, "version": 2}.
    static nlohmann::json requestBody(const std::string& person);
    // Whether the lead may be asked about at all: a non-empty id of a lead
    // that is not private. Reads the store; never from a database step.
    static bool mayAsk(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // The gateway call alone, for a caller that has asked `mayAsk` already
    // (a view on its main thread); blocks, throws as the gateway client does.
    static nlohmann::json ask(const std::string& person, std::stop_token stop = {});
    // `mayAsk`, then `ask`: the lead's evidence from the gateway (the token
    // in the body), the answer object undecoded. Blocks: call it off the
    // main thread. A lead that may not be asked about throws `Error`
    // (kErrorDomain, kPrivateLead) without a request.
    static nlohmann::json request(const std::string& person, std::stop_token stop = {},
                                  const LeadEnv& env = LeadEnv::app());
};

}  // namespace tavik
