#include "core/messaging/ig_send.h"

#include "core/gateway/account_credential.h"
#include "core/messaging/identities.h"
#include "core/messaging/ig_gateway_request.h"
#include "core/net/http_client.h"
#include "core/net/json_fields.h"
#include "core/store/tavik_db.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>

namespace tavik {
namespace {

using nlohmann::json;

constexpr std::size_t kSendLargestAnswer = 256 * 1024;
constexpr const char* kSendNotSignedIn = "This Mac is not signed in to Tavik.";

std::string sendTrimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

json sendBody(const IGSend::Message& m) {
    json body = json::object();
    body["to"] = m.to;
    if (!m.imageUrl.empty()) {
        body["imageUrl"] = m.imageUrl;
    } else if (!m.audioUrl.empty()) {
        body["audioUrl"] = m.audioUrl;
    } else {
        body["text"] = m.text;
    }
    body["clientId"] = m.clientId;
    if (!m.commentId.empty()) body["commentId"] = m.commentId;
    json buttons = json::array();
    for (const auto& title : m.buttons) {
        auto trimmed = sendTrimmed(title);
        if (!trimmed.empty()) buttons.push_back(std::move(trimmed));
    }
    // A voice note never carries buttons.
    if (!buttons.empty() && m.audioUrl.empty()) body["buttons"] = std::move(buttons);
    return body;
}

IGSend::Result sendAnswer(long status, const std::string& bodyText) {
    json answer = json::parse(bodyText, nullptr, false);
    if (!answer.is_object()) answer = json::object();
    const std::string messageId = textField(answer, "messageId").value_or("");
    if (status == 200 && !messageId.empty()) return IGSend::Result::ok(messageId);

    std::string state;
    if (auto reason = textField(answer, "reason")) {
        state = *reason;
    } else if (status == 404 || status == 501) {
        state = "outdated";
    } else if (status == 409) {
        state = "not_connected";
    } else {
        state = "refused";
    }

    std::string why;
    if (status == 401) {
        why = kSendNotSignedIn;
    } else if (status == 404 || status == 501) {
        why = "Tavik's gateway does not have the send route yet — it needs deploying.";
    } else if (status == 409) {
        why =
            "No Instagram account is connected to this workspace, so there is nowhere to send it. Connect one in "
            "Settings.";
    } else if (auto error = textField(answer, "error"); error && !error->empty()) {
        why = *error;
    } else {
        why = "Instagram refused the message (HTTP " + std::to_string(status) + ").";
    }
    return IGSend::Result::failed(std::move(state), std::move(why));
}

}  // namespace

IGSend::Result IGSend::send(const Message& m) {
    // A photo travels alone: decided before the token is even read.
    if (!m.imageUrl.empty()) {
        if (!sendTrimmed(m.text).empty())
            return Result::failed("refused", "A photo and words are two messages on Instagram — send them separately.");
        if (!m.audioUrl.empty()) return Result::failed("refused", "A photo and a voice note are two messages.");
    }
    const auto token = AccountCredential::currentToken();
    if (!token) return Result::failed("not_signed_in", kSendNotSignedIn);

    const auto wait = std::chrono::seconds(m.imageUrl.empty() && m.audioUrl.empty() ? kTextSeconds : kMediaSeconds);
    auto request = IGGatewayRequest::make("POST", "/ig/send", *token, wait);
    if (!request) return Result::failed("refused", "The gateway address is wrong.");
    request->headers.emplace_back("Content-Type", "application/json");
    request->body = sendBody(m).dump();
    request->maxResponseBytes = kSendLargestAnswer;

    HttpResponse response;
    try {
        response = HttpClient::send(*request);
    } catch (const std::exception& e) {
        return Result::failed("unreachable", std::string("Could not reach Tavik's gateway: ") + e.what());
    }
    return sendAnswer(response.status, response.body);
}

std::optional<std::string> IGSend::recipient(const std::string& person) { return recipient(TavikDB::shared(), person); }

std::optional<std::string> IGSend::recipient(TavikDB& db, const std::string& person) {
    auto igsid = Identities(db).igsid(person);
    if (igsid && igsid->empty()) return std::nullopt;
    return igsid;
}

}  // namespace tavik
