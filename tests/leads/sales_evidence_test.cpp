// A lead's sales evidence: the strict decoding of the gateway's answer, and
// the request as it reaches a real loopback gateway from a signed-in machine
// with its workspace store.
#include "core/leads/sales_evidence.h"

#include "core/util/error.h"
#include "leads/leads_fixture.h"
#include "leads/sales_evidence_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

json answer(int version = 2) { return evidenceAnswer(version); }
json source() { return evidenceSource(); }
json signal(const std::string& id, bool supported) { return evidenceSignal(id, supported); }

enum class Outcome { accepted, corrupt, decoderError };

struct Case {
    const char* name;
    std::function<void(json&)> change;
    Outcome outcome;
    int version = 2;
};

// Decodes both forms (object and text) and tells what came of it.
Outcome outcomeOf(const json& a, const std::string& person = "p1") {
    Outcome seen{};
    for (int form = 0; form < 2; ++form) {
        Outcome o;
        try {
            if (form == 0)
                (void)SalesEvidence::decode(a, person);
            else
                (void)SalesEvidence::decode(std::string_view(a.dump()), person);
            o = Outcome::accepted;
        } catch (const SalesEvidence::Corrupt&) {
            o = Outcome::corrupt;
        } catch (const json::exception&) {
            o = Outcome::decoderError;
        }
        if (form == 1) EXPECT_EQ(o, seen) << "the two forms disagree";
        seen = o;
    }
    return seen;
}

TEST(SalesEvidenceDecodeTest, EachRuleOfTheAnswer) {
    const std::vector<Case> cases = {
        {"version 2 as built", [](json&) {}, Outcome::accepted},
        {"score 100", [](json& a) { a["score"] = 100; }, Outcome::accepted},
        {"score 0", [](json& a) { a["score"] = 0; }, Outcome::accepted},
        {"score 101", [](json& a) { a["score"] = 101; }, Outcome::corrupt},
        {"score -1", [](json& a) { a["score"] = -1; }, Outcome::corrupt},
        {"score absent", [](json& a) { a.erase("score"); }, Outcome::corrupt},
        {"score null", [](json& a) { a["score"] = nullptr; }, Outcome::corrupt},
        {"score as a string", [](json& a) { a["score"] = "40"; }, Outcome::decoderError},
        {"score not whole", [](json& a) { a["score"] = 40.5; }, Outcome::decoderError},
        {"version 1 without score", [](json&) {}, Outcome::accepted, 1},
        {"version 1 with score 250", [](json& a) { a["score"] = 250; }, Outcome::accepted, 1},
        {"version 3", [](json& a) { a["version"] = 3; }, Outcome::corrupt},
        {"version as text", [](json& a) { a["version"] = "2"; }, Outcome::decoderError},
        {"another person", [](json& a) { a["personId"] = "p2"; }, Outcome::corrupt},
        {"person differs by case", [](json& a) { a["personId"] = "P1"; }, Outcome::corrupt},
        {"total 4 for version 2", [](json& a) { a["total"] = 4; }, Outcome::corrupt},
        {"commitment in version 1",
         [](json& a) { a["signals"].insert(a["signals"].begin() + 3, signal("commitment", false)); }, Outcome::corrupt,
         1},
        {"signals out of order", [](json& a) { std::swap(a["signals"][0], a["signals"][1]); }, Outcome::corrupt},
        {"a repeated signal", [](json& a) { a["signals"][4] = signal("booking", false); }, Outcome::corrupt},
        {"a missing signal", [](json& a) { a["signals"].erase(4); }, Outcome::corrupt},
        {"an extra signal", [](json& a) { a["signals"].push_back(signal("referral", false)); }, Outcome::corrupt},
        {"state \"Supported\"", [](json& a) { a["signals"][0]["state"] = "Supported"; }, Outcome::corrupt},
        {"state \"maybe\"", [](json& a) { a["signals"][2]["state"] = "maybe"; }, Outcome::corrupt},
        {"supported one high", [](json& a) { a["supported"] = 3; }, Outcome::corrupt},
        {"supported one low", [](json& a) { a["supported"] = 1; }, Outcome::corrupt},
        {"supported without source", [](json& a) { a["signals"][0].erase("source"); }, Outcome::corrupt},
        {"supported with null source", [](json& a) { a["signals"][0]["source"] = nullptr; }, Outcome::corrupt},
        {"unknown with a source", [](json& a) { a["signals"][3]["source"] = source(); }, Outcome::corrupt},
        {"source without quote", [](json& a) { a["signals"][0]["source"].erase("quote"); }, Outcome::accepted},
        {"source with null quote", [](json& a) { a["signals"][0]["source"]["quote"] = nullptr; }, Outcome::accepted},
        {"source without time", [](json& a) { a["signals"][0]["source"].erase("at"); }, Outcome::decoderError},
        {"blocker without quote", [](json& a) { a["blockers"][0].erase("quote"); }, Outcome::decoderError},
        {"blocker with null quote", [](json& a) { a["blockers"][0]["quote"] = nullptr; }, Outcome::decoderError},
        {"no blockers", [](json& a) { a["blockers"] = json::array(); }, Outcome::accepted},
        {"two blockers sharing an id", [](json& a) { a["blockers"].push_back(a["blockers"][0]); }, Outcome::accepted},
        {"blockers missing", [](json& a) { a.erase("blockers"); }, Outcome::decoderError},
        {"empty texts",
         [](json& a) {
             a["headline"] = "";
             a["status"] = "";
             a["explanation"] = "";
         },
         Outcome::accepted},
        {"extra keys everywhere",
         [](json& a) {
             a["mood"] = "sunny";
             a["signals"][0]["weight"] = 3;
             a["signals"][0]["source"]["url"] = "x";
             a["blockers"][0]["severity"] = 2;
         },
         Outcome::accepted},
        {"headline missing", [](json& a) { a.erase("headline"); }, Outcome::decoderError},
        {"generatedAt as text", [](json& a) { a["generatedAt"] = "today"; }, Outcome::decoderError},
        {"supported as true", [](json& a) { a["supported"] = true; }, Outcome::decoderError},
    };
    for (const Case& c : cases) {
        json a = answer(c.version);
        c.change(a);
        EXPECT_EQ(outcomeOf(a), c.outcome) << c.name;
    }
}

TEST(SalesEvidenceDecodeTest, AnAcceptedAnswerKeepsEveryField) {
    json a = answer(2);
    a["signals"][1]["source"]["quote"] = nullptr;
    const SalesEvidence e = SalesEvidence::decode(a, "p1");
    EXPECT_EQ(e.score, 40);
    EXPECT_EQ(e.version, 2);
    EXPECT_EQ(e.personId, "p1");
    EXPECT_DOUBLE_EQ(e.generatedAt, 1700000100);
    EXPECT_DOUBLE_EQ(e.sourceLastAt, 1700000000.25);
    ASSERT_EQ(e.signalList.size(), 5u);
    EXPECT_EQ(e.signalList[3].id, "commitment");
    EXPECT_EQ(e.signalList[0].source,
              (SalesEvidence::Source{"message", "m1", 1700000000.5, "inbound", "I want to start next month"}));
    EXPECT_EQ(e.signalList[1].source->quote, std::nullopt);
    EXPECT_EQ(e.signalList[4].source, std::nullopt);
    EXPECT_EQ(e.blockers, (std::vector<SalesEvidence::Blocker>{{"b1", "Price", "too much", 1}}));
    EXPECT_EQ(e.supported, 2);
    EXPECT_EQ(e.total, 5);
    EXPECT_EQ(e.status, "ok");
    EXPECT_EQ(e.headline, "Warming up p1");
    EXPECT_EQ(e.explanation, "Asked about dates.");
    EXPECT_EQ(SalesEvidence::decode(std::string_view(a.dump()), "p1"), e);
}

TEST(SalesEvidenceDecodeTest, TextThatIsNoAnswerObject) {
    for (std::string_view bytes : {"", "not json", "[1,2]", "null", "{\"version\": 2", "\"p1\""})
        EXPECT_THROW((void)SalesEvidence::decode(bytes, "p1"), json::exception) << bytes;
    // The gateway client hands an empty object for a body that is no object.
    EXPECT_THROW((void)SalesEvidence::decode(json::object(), "p1"), json::exception);
}

class SalesEvidenceRequestTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        lead("p1", "Ann", "ann");
        lead("p2", "Bo", "bo", /*isPrivate=*/1);
        lead("p3", "Cy", "cy", 0, /*archived=*/1);
    }
    std::vector<GatewayRequest> asked() {
        std::vector<GatewayRequest> out;
        for (const auto& r : gw().requests())
            if (r.path == SalesEvidence::kPath) out.push_back(r);
        return out;
    }
    SalesEvidence fetch(const std::string& person) {
        return SalesEvidence::decode(SalesEvidence::request(person, {}, env()), person);
    }
};

TEST_F(SalesEvidenceRequestTest, AsksWithTheTokenInTheBodyAndDecodesTheAnswer) {
    gw().on(SalesEvidence::kPath, Reply::json(answer(2)));
    const SalesEvidence e = fetch("p1");
    EXPECT_EQ(e.score, 40);
    const auto r = asked();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].json["person"], "p1");
    EXPECT_EQ(r[0].json["version"], 2);
    EXPECT_EQ(r[0].json["token"], "tok-123");
    EXPECT_FALSE(r[0].header("Authorization").has_value());
}

TEST_F(SalesEvidenceRequestTest, APrivateOrArchivedLeadIsNeverAskedAbout) {
    gw().on(SalesEvidence::kPath, Reply::json(answer(2)));
    for (const char* person : {"p2", "p3", ""}) {
        try {
            (void)SalesEvidence::request(person, {}, env());
            ADD_FAILURE() << person << " was asked about";
        } catch (const Error& e) {
            EXPECT_EQ(e.domain(), SalesEvidence::kErrorDomain);
            EXPECT_EQ(e.code(), SalesEvidence::kPrivateLead);
        }
    }
    EXPECT_TRUE(asked().empty());
}

TEST_F(SalesEvidenceRequestTest, BadGatewayAnswersGiveNoEvidence) {
    const std::vector<std::pair<const char*, Reply>> replies = {
        {"not JSON", Reply::text("<<nope>>", 200, "application/json")},
        {"an array", Reply::text(answer(2).dump().insert(0, "[").append("]"), 200, "application/json")},
        {"a 500 with an HTML page", Reply::text("<html><body>Internal error</body></html>", 500, "text/html")},
        {"a 10 MB body",
         [] {
             Reply r;
             r.fillerBytes = 10 * 1024 * 1024;
             return r;
         }()},
    };
    for (const auto& [name, reply] : replies) {
        gw().on(SalesEvidence::kPath, reply);
        EXPECT_ANY_THROW((void)fetch("p1")) << name;
    }
    EXPECT_EQ(asked().size(), replies.size());
}

}  // namespace
}  // namespace tavik::test
