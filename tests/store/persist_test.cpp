#include "core/store/persist.h"
#include "core/platform/atomic_file.h"
#include "core/util/main_thread.h"
#include "support/store_fault_log.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace tavik {
namespace fs = std::filesystem;

class PersistTest : public ::testing::Test {
protected:
    test::StoreFaultLog faults;
    test::TempDir dir;
};

TEST_F(PersistTest, FailedSaveIsNotedUntilTheNextGoodSaveOfThatStore) {
    auto missing = dir.path() / "nowhere" / "chats.json";
    EXPECT_FALSE(Persist::write("{}", missing, "chat"));
    EXPECT_EQ(faults.degraded(), std::vector<std::string>{"persist.chat"});
    EXPECT_EQ(faults.messages(), std::vector<std::string>{"could not save chats.json: No such file or directory"});

    // Another store's success does not clear it; the same store's does.
    EXPECT_TRUE(Persist::write("{}", dir.path() / "clients.json", "clients"));
    EXPECT_EQ(faults.degraded(), std::vector<std::string>{"persist.chat"});
    EXPECT_TRUE(Persist::write("[1]", dir.path() / "chats.json", "chat"));
    EXPECT_TRUE(faults.degraded().empty());
    EXPECT_EQ(readFile(dir.path() / "chats.json"), "[1]");
}

TEST_F(PersistTest, EmptyBytesMakeAnEmptyPrivateFile) {
    auto file = dir.path() / "mythos.json";
    ASSERT_TRUE(Persist::write("old", file, "mythos"));
    chmod(file.c_str(), 0644);
    EXPECT_TRUE(Persist::write("", file, "mythos"));
    EXPECT_EQ(readFile(file), "");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PersistTest, WriteCutOffMidwayLeavesThePreviousFileWhole) {
    auto file = dir.path() / "canvases.json";
    const std::string before(3000, 'a');
    ASSERT_TRUE(Persist::write(before, file, "chat"));

    // A file-size limit makes the kernel stop the new bytes part-way through,
    // as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = Persist::write(std::string(100000, 'b'), file, "chat");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(faults.degraded(), std::vector<std::string>{"persist.chat"});
    EXPECT_EQ(faults.messages().at(0), "could not save canvases.json: File too large");
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "the half-written temporary file must not stay behind";
}

}  // namespace tavik
