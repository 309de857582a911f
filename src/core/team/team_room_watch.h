#pragma once
// Mention notices raised from database changes: start-up hands every drained
// batch of the store's changes to `noticed`, once per process. The lead team
// notes install the watch that collects new team messages; until then a
// batch goes nowhere.
#include "core/store/tavik_db.h"

#include <functional>
#include <vector>

namespace tavik {

class TeamRoomWatch {
public:
    TeamRoomWatch() = delete;
    using Watch = std::function<void(const std::vector<TavikDB::Change>&)>;

    static void noticed(const std::vector<TavikDB::Change>& batch);
    static void install(Watch watch);
};

}  // namespace tavik
