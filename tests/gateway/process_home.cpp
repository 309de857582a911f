// One home folder for the whole test process, set before any test runs, so
// the process-wide usage counters settle their file inside it rather than in
// the first test's temporary home.
#include "core/store/usage_counters.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class ProcessHome : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<tavik::test::TempDir>();
        setenv("TAVIK_HOME", dir_->path().c_str(), 1);
        tavik::UsageCounters::shared();
    }
    void TearDown() override {
        unsetenv("TAVIK_HOME");
        dir_.reset();
    }

private:
    std::unique_ptr<tavik::test::TempDir> dir_;
};

[[maybe_unused]] auto* const kProcessHome = ::testing::AddGlobalTestEnvironment(new ProcessHome);

}  // namespace
