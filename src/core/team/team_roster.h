#pragma once
// A small thread-safe copy of each loaded member's face, for code that draws
// teammates off the main thread. Every roster load replaces it whole.
#include <string>
#include <vector>

namespace tavik {

class TeamRoster {
public:
    struct Face {
        std::string name;
        std::string avatarPath;
        std::string role;
        bool operator==(const Face&) const = default;
    };

    static std::vector<Face> faces();
    static void replace(std::vector<Face> faces);
};

}  // namespace tavik
