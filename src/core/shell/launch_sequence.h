#pragma once
// The start-up of the program as one fixed, named list of steps. Later steps
// rely on what earlier ones started (the database is open before anything
// seeds or observes it, the boards are loaded before the window shows them),
// so the order lives here, once, and the program attaches an action to each
// name. A step without an action stays in its place and does nothing;
// `unbuilt()` lists those so the gap is visible.
//
// Step 0 is the test-host check: with "XCTestConfigurationFilePath" in the
// environment the program is loaded by a test host and starts nothing.
//
// Runs on the main thread; no step stops the launch: an action that throws is
// noted in the health log and the run goes on.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class LaunchSequence {
public:
    static constexpr const char* kTestHostVariable = "XCTestConfigurationFilePath";
    static constexpr const char* kTestHostStep = "testHostCheck";

    using Environment = std::function<std::optional<std::string>(const std::string&)>;

    // Every step name in running order; the first is the test-host check.
    static const std::vector<std::string_view>& steps();

    // Attaches the action of a step, replacing an earlier one. An unknown
    // name is a wiring mistake and throws std::invalid_argument.
    void on(std::string_view step, std::function<void()> action);

    // The steps after the test-host check that have no action, in order.
    std::vector<std::string> unbuilt() const;

    // Runs the steps in order. Answers false when a test host stopped the
    // launch at step 0. `environment` defaults to the process's own.
    bool run(const Environment& environment = {});

    // The steps the last run went through, in order, with or without action.
    const std::vector<std::string>& ran() const { return ran_; }
    // The steps whose action threw, with what it said.
    const std::vector<std::pair<std::string, std::string>>& failures() const { return failures_; }

private:
    std::vector<std::function<void()>> actions_ = std::vector<std::function<void()>>(steps().size());
    std::vector<std::string> ran_;
    std::vector<std::pair<std::string, std::string>> failures_;
};

}  // namespace tavik
