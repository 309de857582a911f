#include "ui/leads/tag_view_env.h"

#include "core/leads/tag_decisions.h"
#include "core/util/main_thread.h"

#include <QThreadPool>

#include <memory>
#include <utility>

namespace tavik {

TagViewEnv TagViewEnv::app() {
    return {TagStore::shared(), LeadEnv::app(),
            [](const std::string& label, const std::string& person) { TagLearn::learn(label, person, false); },
            backgroundLoader(LeadEnv::app())};
}

TagViewEnv::Loader TagViewEnv::backgroundLoader(LeadEnv lead) {
    return [lead](const std::string& person, Deliver deliver) {
        QThreadPool::globalInstance()->start([lead, person, deliver = std::move(deliver)]() mutable {
            auto tags = std::make_shared<std::vector<PersonTagPresentation>>(PersonTagPresentation::load(person, lead));
            MainThread::post([tags, deliver = std::move(deliver)] { deliver(std::move(*tags)); });
        });
    };
}

}  // namespace tavik
