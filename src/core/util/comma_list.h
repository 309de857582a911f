#pragma once
// Id lists the store keeps as one comma-joined text ("a,b,c"): the pieces in
// order, empty pieces dropped.
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

inline std::vector<std::string> commaList(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace tavik
