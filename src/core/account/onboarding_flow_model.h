#pragma once
// The onboarding flow's model. For now only the e-mail check that sign-in
// adoption shares with it; the flow's steps are built around it later.
#include <string>

namespace tavik {

class OnboardingFlowModel {
public:
    // After trimming white space and lower-casing: exactly one "@" with a
    // non-empty name before it and a domain after it that holds "." without
    // beginning or ending with it; no white space; under 255 characters.
    static bool validEmail(const std::string& email);
};

}  // namespace tavik
