#include "core/account/manager_access_editor.h"

#include "core/util/error.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tavik {
namespace {

// One worker for the editor's gateway calls: at most one editor is open, and
// its load and save never overlap.
SerialQueue& callQueue() {
    static SerialQueue queue("tavik.account.permissions");
    return queue;
}

// What the user sees of a failure: the gateway call's own message.
std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Something went wrong.";
    }
}

}  // namespace

const std::vector<ManagerAccessEditor::Option>& ManagerAccessEditor::options() {
    static const std::vector<Option> list = {
        {"automations", "Automations", "Create, edit, run and pause automations.", false},
        {"teamManagement", "Team management", "Invite and manage setters and closers.", true},
        {"leadAssignment", "Lead assignments", "Assign leads and calls to teammates.", true},
        {"calendarManagement", "Calendar management", "Create and manage team meetings.", true},
        {"resources", "Resources", "Manage shared links and saved replies.", true},
    };
    return list;
}

ManagerAccessEditor::ManagerAccessEditor(std::string email, Load load, Save save, Background background)
    : email_(std::move(email)), load_(std::move(load)), save_(std::move(save)), background_(std::move(background)) {
    if (!background_) background_ = [](std::function<void()> work) { callQueue().async(std::move(work)); };
}

Subscription ManagerAccessEditor::observe(std::function<void()> changed) { return observers_.add(std::move(changed)); }

std::optional<std::map<std::string, bool>> ManagerAccessEditor::managerPermissions(const nlohmann::json& answer,
                                                                                   const std::string& email) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return s;
    };
    if (!answer.is_object()) return std::nullopt;
    auto members = answer.find("members");
    if (members == answer.end() || !members->is_array()) return std::nullopt;
    const std::string wanted = lower(email);
    const nlohmann::json* member = nullptr;
    for (const auto& m : *members) {
        if (!m.is_object()) continue;
        auto e = m.find("email");
        if (e != m.end() && e->is_string() && lower(e->get<std::string>()) == wanted) {
            member = &m;
            break;
        }
    }
    if (!member) return std::nullopt;
    // Exactly "manager": "Manager" is somebody else's role spelling, not a manager.
    auto role = member->find("role");
    if (role == member->end() || !role->is_string() || role->get<std::string>() != "manager") return std::nullopt;

    std::map<std::string, bool> map;
    for (const auto& option : options()) map[option.key] = option.defaultOn;
    // The server's values win, and keys this editor does not show ride along
    // so that a save hands them back unchanged. A map holding anything but
    // booleans is not a permissions map and adds nothing.
    auto given = member->find("permissions");
    if (given != member->end() && given->is_object()) {
        bool allBooleans = true;
        for (const auto& [key, value] : given->items()) allBooleans = allBooleans && value.is_boolean();
        if (allBooleans)
            for (const auto& [key, value] : given->items()) map[key] = value.get<bool>();
    }
    return map;
}

void ManagerAccessEditor::start() {
    if (started_) return;
    started_ = true;
    // The worker touches only its own copies; `this` is used back on the main
    // thread, and only while the editor's guard says it is still there.
    background_([load = load_, watch = guard_.watch(), this]() {
        nlohmann::json answer;
        std::exception_ptr error;
        try {
            answer = load();
        } catch (...) {
            error = std::current_exception();
        }
        MainThread::post([watch, answer = std::move(answer), error, this] {
            if (watch.expired()) return;
            if (error)
                failed(describe(error));
            else
                loaded(answer);
        });
    });
}

void ManagerAccessEditor::loaded(const nlohmann::json& answer) {
    auto map = managerPermissions(answer, email_);
    if (!map) return failed(kNotManager);
    permissions_ = std::move(*map);
    loading_ = false;
    changed();
}

void ManagerAccessEditor::failed(std::string message) {
    // `loading` stays true: the switches and the save button stay off and only
    // "Done" is left.
    error_ = std::move(message);
    changed();
}

void ManagerAccessEditor::setPermission(const std::string& key, bool on) {
    if (!switchesEnabled()) return;
    permissions_[key] = on;
    changed();
}

bool ManagerAccessEditor::isOn(const std::string& key) const {
    if (auto it = permissions_.find(key); it != permissions_.end()) return it->second;
    for (const auto& option : options())
        if (option.key == key) return option.defaultOn;
    return false;
}

void ManagerAccessEditor::save() {
    if (!saveEnabled()) return;
    saving_ = true;
    error_.reset();
    changed();
    nlohmann::json map = nlohmann::json::object();
    for (const auto& [key, on] : permissions_) map[key] = on;
    background_([save = save_, map = std::move(map), watch = guard_.watch(), this] {
        std::optional<std::string> failure;
        try {
            save(map);
        } catch (...) {
            failure = describe(std::current_exception());
        }
        MainThread::post([watch, failure, this] {
            if (!watch.expired()) saved(failure);
        });
    });
}

void ManagerAccessEditor::saved(std::optional<std::string> failure) {
    if (failure) {
        // The edits stay as they are so that the user can try again.
        error_ = std::move(failure);
        saving_ = false;
        changed();
        return;
    }
    auto watch = guard_.watch();
    if (dismiss_) dismiss_();
    if (watch.expired()) return;  // the host let the editor go with the sheet
    saving_ = false;
    changed();
}

}  // namespace tavik
