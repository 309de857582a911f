#pragma once
// A sound output for tests: it records every file opened, with its volume,
// and how often each player was restarted. Files whose name is in `refuse`
// fail to open, as an unplayable file would.
#include "core/shell/sound_output.h"
#include "core/util/locked.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavik {

class FakeSoundOutput final : public SoundOutput {
public:
    struct Opened {
        std::filesystem::path file;
        float volume = 0;
        std::shared_ptr<int> restarts = std::make_shared<int>(0);
    };

    std::unique_ptr<SoundPlayer> open(const std::filesystem::path& file, float volume) override {
        if (refuse.count(file.filename().string())) throw std::runtime_error("cannot play " + file.filename().string());
        Opened entry{file, volume};
        opened_.mutate([&](std::vector<Opened>& all) { all.push_back(entry); });
        return std::make_unique<Player>(entry.restarts);
    }

    std::vector<Opened> opened() const { return opened_.get(); }
    // Restarts of the player opened last on a file of this name; -1 when none was opened.
    int restartsOf(const std::string& fileName) const {
        return opened_.mutate([&](const std::vector<Opened>& all) {
            for (auto it = all.rbegin(); it != all.rend(); ++it) {
                if (it->file.filename() == fileName) return *it->restarts;
            }
            return -1;
        });
    }

    std::set<std::string> refuse;

private:
    class Player final : public SoundPlayer {
    public:
        explicit Player(std::shared_ptr<int> restarts) : restarts_(std::move(restarts)) {}
        void restart() override { ++*restarts_; }

    private:
        std::shared_ptr<int> restarts_;
    };

    Locked<std::vector<Opened>> opened_;
};

}  // namespace tavik
