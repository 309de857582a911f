#include "core/team/team_gateway.h"

#include "core/gateway/tavik_sync.h"
#include "core/team/team_text.h"
#include "core/util/error.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tavik {
namespace {

SerialQueue& queue() {
    static SerialQueue q("tavik.team.gateway");
    return q;
}

}  // namespace

void TeamGateway::post(const PostGuard& guard, const std::string& path, const nlohmann::json& body, Reply reply) {
    auto watch = guard.watch();
    queue().async([watch, path, body, reply = std::move(reply)] {
        auto answer = std::make_shared<nlohmann::json>();
        std::string failure;
        bool ok = false;
        try {
            *answer = TavikSync::call(path, body);
            ok = true;
        } catch (const Error& e) {
            failure = withoutStatus(e.message());
        } catch (const std::exception& e) {
            failure = withoutStatus(e.what());
        }
        MainThread::post([watch, answer, failure, ok, reply] {
            if (watch.expired()) return;
            reply(ok ? answer.get() : nullptr, failure);
        });
    });
}

}  // namespace tavik
