// Passkeys: the base64url codec, the relying-party check, one ceremony at a
// time, and the software authenticator checked by an independent WebAuthn
// server (Debian's python3-fido2) with its key kept only in the keyring.
#include "security_fixture.h"

#include "core/account/native_security_error.h"
#include "core/platform/preferences.h"
#include "core/store/secrets.h"
#include "support/child_process.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

class PasskeyTest : public SecurityTest {
protected:
    std::string failureOf(const std::function<void()>& ceremony) {
        try {
            ceremony();
        } catch (const NativeSecurityError& e) {
            return e.message();
        }
        return "";
    }

    // One command of the independent relying party.
    json relyingParty(const std::string& command, const json& given) {
        const auto script = (std::filesystem::path(__FILE__).parent_path() / "webauthn_check.py").string();
        auto run = runCaptured({"/usr/bin/python3", script, command, "tavik.app", given.dump()}, environmentWith({}));
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        return json::parse(run.out.empty() ? "{}" : run.out);
    }
};

TEST(Base64Url, DecodesOnlyWholeUnpaddedBase64Url) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> bytes;
    };
    const std::vector<Case> cases{
        {"AAAA", std::string(3, '\0')},
        {"AA", std::string(1, '\0')},
        {"AAA", std::string(2, '\0')},
        {"-_-_", std::string("\xfb\xff\xbf", 3)},
        {"A", std::nullopt},
        {"+", std::nullopt},
        {"AB/C", std::nullopt},
        {"AA==", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        std::optional<std::string> got;
        try {
            got = NativeSecurityAuthorization::decode(c.text);
        } catch (const NativeSecurityError& e) {
            EXPECT_EQ(e.message(), "The verification request was invalid. Please try again.");
        }
        EXPECT_EQ(got, c.bytes);
    }
    // A 32-byte challenge encodes to 43 characters and comes back whole.
    const std::string challenge(32, '\xfe');
    const auto text = NativeSecurityAuthorization::encode(challenge);
    EXPECT_EQ(text.size(), 43u);
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(NativeSecurityAuthorization::decode(text), challenge);
}

TEST_F(PasskeyTest, OptionsForAnotherRelyingPartyFailBeforeAnyPrompt) {
    auto auth = authorization();
    const json user{{"id", "dXNlcg"}, {"name", "coach@example.com"}};
    struct Case {
        const char* name;
        json options;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"another domain",
         {{"rp", {{"id", "evil.example"}}}, {"user", user}, {"challenge", "AAAA"}},
         "Passkey setup could not start. Please try again."},
        {"a parent domain",
         {{"rp", {{"id", "app"}}}, {"user", user}, {"challenge", "AAAA"}},
         "Passkey setup could not start. Please try again."},
        {"no user name",
         {{"rp", {{"id", "tavik.app"}}}, {"user", {{"id", "dXNlcg"}}}, {"challenge", "AAAA"}},
         "Passkey setup could not start. Please try again."},
        {"bad challenge",
         {{"rp", {{"id", "tavik.app"}}}, {"user", user}, {"challenge", "A"}},
         "The verification request was invalid. Please try again."},
        {"excluded id missing",
         {{"rp", {{"id", "tavik.app"}}},
          {"user", user},
          {"challenge", "AAAA"},
          {"excludeCredentials", {json::object()}}},
         "The verification request was invalid. Please try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { auth->registerPasskey(c.options); }), c.failure);
    }
    EXPECT_EQ(failureOf([&] {
                  auth->assertCredential({{"rpId", "evil.example"}, {"challenge", "AAAA"}});
              }),
              "The verification request was invalid.");
    EXPECT_EQ(failureOf([&] {
                  auth->assertCredential({{"challenge", "AAAA"}});
              }),
              "The verification request was invalid.");
    EXPECT_EQ(prompt->asked, 0);

    // The domain is a setting.
    Preferences::standard().set(NativeSecurityAuthorization::kDomainKey, "evil.example");
    EXPECT_EQ(NativeSecurityAuthorization::relyingPartyDomain(), "evil.example");
    Preferences::standard().remove(NativeSecurityAuthorization::kDomainKey);
    EXPECT_EQ(NativeSecurityAuthorization::relyingPartyDomain(), "tavik.app");
}

TEST_F(PasskeyTest, AnIndependentServerAcceptsTheRegistrationAndTheAssertion) {
    auto auth = authorization();
    auto begin = relyingParty("register-begin", json::object());
    auto registration = auth->registerPasskey(begin["options"]);
    EXPECT_EQ(prompt->lastRpId, "tavik.app");
    EXPECT_EQ(registration["id"], registration["rawId"]);
    for (const auto& [key, value] : registration["response"].items()) {
        if (value.is_string()) {
            EXPECT_EQ(value.get<std::string>().find_first_of("+/="), std::string::npos) << key;
        }
    }
    auto registered = relyingParty("register-complete", {{"state", begin["state"]}, {"credential", registration}});
    ASSERT_TRUE(registered.contains("credentialData"));
    EXPECT_EQ(registered["flags"].get<int>() & 0x05, 0x05) << "user present and verified";
    EXPECT_EQ(registered["counter"], 0);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto ask = relyingParty("authenticate-begin", {{"credentialData", registered["credentialData"]}});
        auto assertion = auth->assertCredential(ask["options"]);
        auto checked = relyingParty(
            "authenticate-complete",
            {{"state", ask["state"]}, {"credentialData", registered["credentialData"]}, {"credential", assertion}});
        EXPECT_EQ(checked["counter"], round) << "the counter rises with every signature";
    }

    // A second passkey for an account the server lists as registered is refused.
    auto again = relyingParty("register-begin", json::object());
    again["options"]["excludeCredentials"] = {{{"type", "public-key"}, {"id", registration["id"]}}};
    EXPECT_EQ(failureOf([&] { auth->registerPasskey(again["options"]); }), NativeSecurityAuthorization::kFailed);

    // Options this authenticator cannot meet point to the authenticator app.
    auto rsaOnly = relyingParty("register-begin", json::object());
    rsaOnly["options"]["pubKeyCredParams"] = {{{"type", "public-key"}, {"alg", -257}}};
    EXPECT_EQ(failureOf([&] { auth->registerPasskey(rsaOnly["options"]); }), NativeSecurityAuthorization::kFailed);

    // A declined prompt changes nothing.
    prompt->answer = false;
    auto ask = relyingParty("authenticate-begin", {{"credentialData", registered["credentialData"]}});
    EXPECT_EQ(failureOf([&] { auth->assertCredential(ask["options"]); }), NativeSecurityAuthorization::kCancelled);
}

TEST_F(PasskeyTest, ThePrivateKeyLivesOnlyInTheKeyring) {
    auto auth = authorization();
    auto begin = relyingParty("register-begin", json::object());
    auto registration = auth->registerPasskey(begin["options"]);

    const auto id = registration["id"].get<std::string>();
    auto item = Secrets::read(SoftwarePasskeyProvider::keyItem("tavik.app", id));
    ASSERT_TRUE(item) << "the key is a keyring item";
    auto stored = json::parse(*item);
    const auto pem = stored["key"].get<std::string>();
    ASSERT_NE(pem.find("PRIVATE KEY"), std::string::npos);
    // The base64 body of the key, without its armour lines.
    std::string body;
    std::istringstream lines(pem);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("-----", 0) != 0) body += line;
    ASSERT_GT(body.size(), 40u);

    for (const auto& entry : std::filesystem::recursive_directory_iterator(home().path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find(body.substr(0, 40)), std::string::npos) << entry.path();
        EXPECT_EQ(content.find("PRIVATE KEY"), std::string::npos) << entry.path();
    }

    // Gone from the keyring, the passkey cannot sign any more.
    SoftwarePasskeyProvider::forget("tavik.app");
    EXPECT_FALSE(Secrets::read(SoftwarePasskeyProvider::keyItem("tavik.app", id)));
    EXPECT_EQ(
        failureOf([&] {
            auth->assertCredential(
                {{"rpId", "tavik.app"}, {"challenge", "AAAAAAAAAAAAAAAAAAAAAA"}, {"allowCredentials", {{{"id", id}}}}});
        }),
        NativeSecurityAuthorization::kFailed);
}

TEST_F(PasskeyTest, ASecondCeremonyWhileOneRunsIsRefusedAndTheFirstCompletes) {
    auto auth = authorization();
    auto begin = relyingParty("register-begin", json::object());
    prompt->hold = true;
    auto first = std::async(std::launch::async, [&] { return auth->registerPasskey(begin["options"]); });
    ASSERT_TRUE(prompt->waitUntilAsked());
    EXPECT_EQ(failureOf([&] {
                  auth->assertCredential({{"rpId", "tavik.app"}, {"challenge", "AAAA"}});
              }),
              "Finish the verification prompt first.");
    prompt->release();
    auto registration = first.get();
    auto registered = relyingParty("register-complete", {{"state", begin["state"]}, {"credential", registration}});
    EXPECT_TRUE(registered.contains("credentialData"));
    EXPECT_FALSE(auth->running());
}

}  // namespace
}  // namespace tavik::test
