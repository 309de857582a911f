#pragma once
// What one batch of store changes means for the inbox: whether the rows must
// be rebuilt, and which lead panels (none, some leads', or all) must refresh.
// Most batches touch a single lead, so a change of one lead's tags or notes
// refreshes that lead's panels only, and presence beats refresh nothing.
#include "core/store/tavik_db.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavik {

struct InboxRefreshImpact {
    bool reloadRows = false;
    bool allPanels = false;
    std::set<std::string> panels;  // person ids

    bool operator==(const InboxRefreshImpact&) const = default;

    // Pure: `summaryOwners` maps summaries row ids to the person the row
    // belongs to; keys missing there are read by their known prefixes.
    static InboxRefreshImpact classify(const std::vector<TavikDB::Change>& batch,
                                       const std::map<std::string, std::string>& summaryOwners);
    // Reads the owners of the batch's summaries rows (blocking on the
    // database's queue, so never from it) and classifies the batch with them.
    // A read that fails leaves the keys to their prefixes, which at worst
    // refreshes everything.
    static InboxRefreshImpact resolve(TavikDB& db, const std::vector<TavikDB::Change>& batch);
};

}  // namespace tavik
