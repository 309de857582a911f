#include "core/messaging/composer_hooks.h"

#include <nlohmann/json.hpp>

namespace tavik {

ComposerHooks::Attachment ComposerHooks::attach(ComposerModel&, std::function<bool()>) { return {}; }
std::function<bool()> ComposerHooks::selectedMine(const ComposerModel&) {
    return [] { return false; };
}
void ComposerHooks::installLinks(Links) {}
NotificationCenter::UserInfo ComposerHooks::userInfo(const nlohmann::json& object) {
    NotificationCenter::UserInfo info;
    for (const auto& [key, value] : object.items()) info[key] = value.dump();
    return info;
}

}  // namespace tavik
