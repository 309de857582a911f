#pragma once
// The workspace owner's choice of which day-to-day operations one manager may
// change. The editor is given the manager's e-mail and two blocking gateway
// functions: one loads the team list, one saves a permissions map. It finds the
// manager in the list (e-mail without regard to case, role exactly "manager"),
// offers one switch per permission and sends the whole map back, keys it does
// not show included.
//
// State lives on the main thread. Load and save run off it; their outcomes come
// back through `MainThread::post` and are dropped once the editor is gone.
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class ManagerAccessEditor {
public:
    struct Option {
        std::string key;
        std::string label;
        std::string explanation;
        bool defaultOn = false;
    };

    // Blocking; throw on failure (a `tavik::Error` shows its message).
    using Load = std::function<nlohmann::json()>;
    using Save = std::function<void(const nlohmann::json& permissions)>;
    // Runs blocking work away from the main thread.
    using Background = std::function<void(std::function<void()>)>;

    static constexpr const char* kTitle = "Manager permissions";
    static constexpr const char* kDone = "Done";
    static constexpr const char* kExplanation =
        "Team visibility stays available. Choose which day-to-day operations this manager can change.";
    static constexpr const char* kOwnerOnly =
        "Banking, billing, ownership, commission settings and hidden conversations remain owner-only.";
    static constexpr const char* kSave = "Save permissions";
    static constexpr const char* kSaving = "Saving\u2026";
    static constexpr const char* kNotManager = "This teammate is no longer a manager.";

    // The permissions offered, in the order shown. Banking, billing, ownership,
    // commissions and hidden conversations are never among them.
    static const std::vector<Option>& options();

    // `background` defaults to one shared worker for these calls.
    ManagerAccessEditor(std::string email, Load load, Save save, Background background = {});
    ManagerAccessEditor(const ManagerAccessEditor&) = delete;
    ManagerAccessEditor& operator=(const ManagerAccessEditor&) = delete;

    const std::string& email() const { return email_; }

    // Starts the one load; later calls do nothing.
    void start();
    // Writes a switch's value; nothing is sent until `save`.
    void setPermission(const std::string& key, bool on);
    // Sends the whole map; ignored while loading, blocked or saving.
    void save();

    // The switch's value: the map's when it holds the key, else the default.
    bool isOn(const std::string& key) const;
    const std::map<std::string, bool>& permissions() const { return permissions_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    const std::optional<std::string>& error() const { return error_; }

    bool switchesEnabled() const { return !loading_ && !saving_; }
    bool saveEnabled() const { return !loading_ && !saving_; }
    bool doneEnabled() const { return !saving_; }
    bool busy() const { return loading_ || saving_; }
    const char* saveLabel() const { return saving_ ? kSaving : kSave; }

    // Called after every change of state.
    [[nodiscard]] Subscription observe(std::function<void()> changed);
    // How the host closes the sheet; called once a save went through. The host
    // may destroy the editor from inside it.
    void setDismiss(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }

    // The load answer's reading, step by step: the manager's permissions with
    // the defaults filled in, or nothing when the answer names no manager with
    // this e-mail.
    static std::optional<std::map<std::string, bool>> managerPermissions(const nlohmann::json& answer,
                                                                         const std::string& email);

private:
    void loaded(const nlohmann::json& answer);
    void failed(std::string message);
    void saved(std::optional<std::string> failure);
    void changed() { observers_.notify(); }

    std::string email_;
    Load load_;
    Save save_;
    Background background_;
    std::function<void()> dismiss_;
    std::map<std::string, bool> permissions_;
    bool started_ = false;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<std::string> error_;
    Subscribers<> observers_;
    PostGuard guard_;
};

}  // namespace tavik
