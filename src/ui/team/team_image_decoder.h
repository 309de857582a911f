#pragma once
// Installs the view layer's picture decoder for core, which cannot open
// images itself (the organisation logo is only kept when it opens).
namespace tavik {

class TeamImageDecoder {
public:
    static void install();
};

}  // namespace tavik
