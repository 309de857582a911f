#include "core/messaging/contact_catch.h"

#include "ig_reader_fixture.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

struct ContactCase {
    const char* text;
    const char* email;
    const char* phone;
};

TEST(ContactCatchScan, TakesTheFirstAcceptableEmailAndPhone) {
    const ContactCase cases[] = {
        {"", "", ""},
        {"mail Ann.Lee@Example.COM or bob@other.org", "ann.lee@example.com", ""},
        {"my number is +44 7700-900 123 thanks", "", "+44 7700-900 123"},
        {"5551234567", "", "5551234567"},
        {"call 15551234567 today", "", "15551234567"},
        {"555123456", "", ""},
        {"555123456789", "", ""},
        {"card 4111 1111 1111 1111", "", ""},
        {"$1234567890", "", ""},
        {"#1234567890 and 1234567890%", "", ""},
        {"5551234567pm", "", ""},
        {"see you 5551234567 am", "", ""},
        {"$1234567890 or 555-123-4567", "", "555-123-4567"},
        {"555\u00A0123\u202F4567 or x@y.io", "x@y.io", "555 123 4567"},
        {"no details here", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = ContactCatch::scan(c.text);
        EXPECT_EQ(found.email, c.email);
        EXPECT_EQ(found.phone, c.phone);
    }
}

class ContactCatchRecord : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        exec("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1), ('p2','Bo',1)");
    }
};

TEST_F(ContactCatchRecord, WritesEachNewValueOnceAsAStatedIdentity) {
    const auto found = ContactCatch::scan("reach me: Ann@Example.com, +1 555-123-4567");
    ASSERT_TRUE(ContactCatch::record(*db_, found, "p1", clock_));
    EXPECT_EQ(text("SELECT email || ' ' || phone FROM people WHERE id = 'p1'"), "ann@example.com +1 555-123-4567");
    EXPECT_EQ(dump({"identities"}), "identities|" + ContactCatch::identityId("email", "ann@example.com") +
                                        "|ws_local|p1|email|ann@example.com|0.95|stated|1700000000.0\n" +
                                        "identities|" + ContactCatch::identityId("phone", "+1 555-123-4567") +
                                        "|ws_local|p1|phone|+1 555-123-4567|0.95|stated|1700000000.0\n");
    EXPECT_EQ(changeRows("people"), 2);

    // The same values again: nothing to write, no change rows.
    EXPECT_FALSE(ContactCatch::record(*db_, found, "p1", clock_));
    EXPECT_EQ(changeRows("people"), 2);

    // Another lead stating a recorded address gets it, without a second identity.
    EXPECT_TRUE(ContactCatch::record(*db_, {"ann@example.com", ""}, "p2", clock_));
    EXPECT_EQ(text("SELECT email FROM people WHERE id = 'p2'"), "ann@example.com");
    EXPECT_EQ(rows("SELECT 1 FROM identities WHERE value = 'ann@example.com'"), 1);

    // A new address replaces the column and adds its identity.
    EXPECT_TRUE(ContactCatch::record(*db_, {"new@example.com", ""}, "p1", clock_));
    EXPECT_EQ(text("SELECT email FROM people WHERE id = 'p1'"), "new@example.com");
    EXPECT_EQ(rows("SELECT 1 FROM identities WHERE person_id = 'p1'"), 3);

    EXPECT_FALSE(ContactCatch::record(*db_, {"x@y.io", ""}, "", clock_));
    EXPECT_FALSE(ContactCatch::record(*db_, {}, "p1", clock_));
}

TEST_F(ContactCatchRecord, ARefusedWriteChangesNothing) {
    const std::string before = dump({"people", "identities", "changes"});
    writable_ = false;
    EXPECT_FALSE(ContactCatch::record(*db_, {"a@b.co", "5551234567"}, "p1", clock_));
    EXPECT_EQ(dump({"people", "identities", "changes"}), before);
}

TEST(ContactCatchIds, UseTheUnsignedHashInDecimal) {
    const auto id = ContactCatch::identityId("email", "a@b.co");
    EXPECT_EQ(id.rfind("ident_email_", 0), 0u);
    EXPECT_EQ(id.find('-'), std::string::npos);
    EXPECT_EQ(id, ContactCatch::identityId("email", "a@b.co"));
}

// The inbound applier hands every unmarked inbound text to the hook the
// program installs.
TEST_F(IGReaderTest, InboundTextsReachContactCapture) {
    hooks_.captureContacts = [this](const std::string& text, const std::string& person) {
        return ContactCatch::record(*db_, ContactCatch::scan(text), person, clock_);
    };
    inbound_->apply("", false, message("lead1", "m1", "I'm Ann@Example.com", 1'700'000'000'000.0), std::nullopt);
    inbound_->settle();
    EXPECT_EQ(value("SELECT email FROM people WHERE email IS NOT NULL"), "ann@example.com");
    EXPECT_EQ(value("SELECT source FROM identities WHERE kind = 'email'"), "stated");
}

}  // namespace
}  // namespace tavik::test
