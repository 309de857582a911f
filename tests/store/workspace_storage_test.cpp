#include "core/store/workspace_storage.h"
#include "core/platform/atomic_file.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavik {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(WorkspaceStorage, FirstAccountClaimsTheRootAndOthersGetTheirOwn) {
    test::TempDir dir;
    const auto root = dir.path() / "tavik";
    auto a = WorkspaceStorage::directory(root, "a@x.com");
    EXPECT_EQ(a, root);
    EXPECT_EQ(readFile(root / ".workspace-owner-v1"), WorkspaceStorage::key("a@x.com"));
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(WorkspaceStorage::directory(root, " A@X.com\n"), root);

    auto b = WorkspaceStorage::directory(root, "b@x.com");
    EXPECT_EQ(b, root / "account-workspaces" / WorkspaceStorage::key("b@x.com"));
    EXPECT_EQ(modeOf(b), 0700u);
    EXPECT_EQ(WorkspaceStorage::directory(root, std::nullopt), root / "account-workspaces" / "signed-out");
    EXPECT_EQ(WorkspaceStorage::directory(root, "a@x.com"), root);
}

TEST(WorkspaceStorage, SignedOutFirstLaunchLeavesTheRootUnclaimedForever) {
    test::TempDir dir;
    const auto root = dir.path() / "tavik";
    EXPECT_EQ(WorkspaceStorage::directory(root, std::nullopt), root / "account-workspaces" / "signed-out");
    EXPECT_EQ(readFile(root / ".workspace-owner-v1"), "unclaimed-legacy");
    EXPECT_EQ(WorkspaceStorage::directory(root, "a@x.com"),
              root / "account-workspaces" / WorkspaceStorage::key("a@x.com"));
}

TEST(WorkspaceStorage, AnEmptyMarkerNeverMatches) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / ".workspace-owner-v1", "").empty());
    EXPECT_EQ(WorkspaceStorage::directory(dir.path(), "a@x.com"),
              dir.path() / "account-workspaces" / WorkspaceStorage::key("a@x.com"));
}

TEST(WorkspaceStorage, KeyAndStorageEmail) {
    EXPECT_EQ(WorkspaceStorage::key("a@x.com"), WorkspaceStorage::key("  A@X.COM \n"));
    EXPECT_EQ(WorkspaceStorage::key("").size(), 64u);
    EXPECT_EQ(WorkspaceStorage::key(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    struct Case {
        std::optional<std::string> session, remembered, expected;
    } cases[] = {
        {"Me@X.com ", "other@x.com", "me@x.com"},
        {"no-at-sign", "other@x.com", std::nullopt},  // an invalid session does not fall back
        {"", "other@x.com", std::nullopt},
        {std::nullopt, " Other@x.com", "other@x.com"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceStorage::storageEmail(c.session, c.remembered), c.expected);
}

// Case and surrounding blanks do not make another workspace; a side without a
// usable e-mail never matches.
TEST(WorkspaceStorage, MatchesSession) {
    struct Case {
        std::optional<std::string> workspace, signedIn;
        bool same;
    } cases[] = {
        {"Ann@X.com", " ann@x.com\n", true},
        {"ann@x.com", "bob@x.com", false},
        {std::nullopt, "ann@x.com", false},
        {"ann", "ann", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceStorage::matchesSession(c.workspace, c.signedIn), c.same) << c.workspace.value_or("-");
}

TEST(WorkspaceStorage, AFolderThatCannotBeMadeThrows) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "file", "x").empty());
    EXPECT_THROW(WorkspaceStorage::directory(dir.path() / "file" / "root", "a@x.com"), fs::filesystem_error);
}

}  // namespace
}  // namespace tavik
