#include "ui/account/about_tavik_settings.h"

#include "core/platform/url_opener_fake.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "ui/account/about_tavik_storage.h"
#include "ui/account/about_tavik_version_card.h"
#include "ui/account/pill_button.h"
#include "ui/account/support_shortcut.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

using tavik::AboutTavikSettings;
using tavik::AboutTavikStorage;
using tavik::AboutTavikVersionCard;
using tavik::FakeUrlOpener;
using tavik::UrlOpener;

namespace {

const QString kSystem = QStringLiteral("Debian GNU/Linux 12 (bookworm)");

// The desktop's opener replaced by a recording one for the life of a test.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { UrlOpener::use(&opener); }
    void TearDown() override { UrlOpener::use(nullptr); }

    AboutTavikVersionCard* card(std::optional<std::string> build = "118") {
        return new AboutTavikVersionCard([this] { ++notes; }, {"2.4", std::move(build), kSystem});
    }

    FakeUrlOpener opener;
    tavik::test::TempDir dir;
    int notes = 0;
};

}  // namespace

TEST_F(AboutTest, TheCopiedDetailsAreExactlyThreeLines) {
    std::unique_ptr<AboutTavikVersionCard> c(card());
    EXPECT_EQ(c->versionLabel()->text(), "Version 2.4");
    EXPECT_FALSE(c->copyButton()->label().isEmpty());
    EXPECT_EQ(c->copyButton()->toolTip(), "Copy the app version, build and system version for support.");

    QApplication::clipboard()->setText("something older");
    QTest::mouseClick(c->copyButton(), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, "Tavik for Linux\nVersion 2.4 (118)\n" + kSystem);
    EXPECT_EQ(copied.split('\n').size(), 3);
    EXPECT_TRUE(c->copied());
    EXPECT_EQ(c->copyButton()->label(), "App details copied");
    EXPECT_EQ(c->copyButton()->symbol(), "checkmark");

    // Again: still copied, and the clipboard holds the one latest text only.
    QApplication::clipboard()->setText("in between");
    QTest::mouseClick(c->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), copied);
    EXPECT_EQ(c->copyButton()->label(), "App details copied");
}

TEST_F(AboutTest, AMissingBuildReadsUnavailableOnTheCardAndInTheCopy) {
    std::unique_ptr<AboutTavikVersionCard> c(card(std::nullopt));
    EXPECT_EQ(c->build(), "Unavailable");
    EXPECT_TRUE(c->findChildren<QLabel*>().size() > 0);
    bool shown = false;
    for (auto* label : c->findChildren<QLabel*>()) shown = shown || label->text() == "Build Unavailable";
    EXPECT_TRUE(shown);
    c->copyDetails();
    EXPECT_EQ(QApplication::clipboard()->text().split('\n').value(1), "Version 2.4 (Unavailable)");
    // There is no updater yet: the check stays off.
    EXPECT_FALSE(c->updateButton()->isEnabled());
}

TEST_F(AboutTest, LinksOpenTheWebsiteAndAFailureLeavesTheAddress) {
    AboutTavikSettings page(card(), new AboutTavikStorage(dir.path() / "legacy-web"));
    page.resize(640, 800);
    page.show();
    QApplication::processEvents();

    opener.setAccepts(false);
    QTest::mouseClick(page.privacyShortcut(), Qt::LeftButton);
    const QString expected =
        QString::fromUtf8("Couldn\u2019t open your browser. Visit ") + AboutTavikSettings::website() + "/privacy/.";
    EXPECT_EQ(page.linkError().value_or(""), expected);
    EXPECT_TRUE(page.linkErrorLabel()->isVisible());
    EXPECT_TRUE(page.linkErrorLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // An address that does not parse opens nothing and leaves the message.
    page.open(QStringLiteral("https://exa mple.com/"));
    page.open(QString());
    EXPECT_EQ(page.linkError().value_or(""), expected);

    opener.setAccepts(true);
    QTest::mouseClick(page.securityShortcut(), Qt::LeftButton);
    EXPECT_FALSE(page.linkError());
    EXPECT_FALSE(page.linkErrorLabel()->isVisible());
    QTest::mouseClick(page.versionCard()->whatsNewButton(), Qt::LeftButton);
    EXPECT_EQ(notes, 1);  // the test's own release-notes action
    AboutTavikSettings real;
    QTest::mouseClick(real.versionCard()->whatsNewButton(), Qt::LeftButton);

    const std::string site = AboutTavikSettings::website().toStdString();
    EXPECT_EQ(site.rfind("https://", 0), 0u);
    EXPECT_EQ(opener.opened(),
              (std::vector<std::string>{site + "/privacy/", site + "/security/", site + "/changelog/"}));
}

TEST_F(AboutTest, TheStorageCardOpensAFolderOnlyOnceItExists) {
    const auto folder = dir.path() / "legacy-web";
    AboutTavikStorage storage(folder);
    storage.resize(560, 300);
    storage.show();
    EXPECT_FALSE(storage.expanded());
    EXPECT_FALSE(storage.details()->isVisible());
    EXPECT_EQ(storage.header()->accessibleName(), "Show local storage");

    QTest::mouseClick(storage.header(), Qt::LeftButton);
    EXPECT_TRUE(storage.expanded());
    EXPECT_TRUE(storage.details()->isVisible());
    EXPECT_EQ(storage.chevronTurn(), 1);
    EXPECT_EQ(storage.header()->accessibleName(), "Hide local storage");

    QTest::mouseClick(storage.openButton(), Qt::LeftButton);
    EXPECT_EQ(storage.folderError().value_or(""),
              QString::fromUtf8("The local folder isn\u2019t available on this computer yet."));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(opener.opened().empty());

    std::filesystem::create_directories(folder);
    opener.setAccepts(false);
    QTest::mouseClick(storage.openButton(), Qt::LeftButton);
    EXPECT_EQ(storage.folderError().value_or(""), QString::fromUtf8("Couldn\u2019t open the local folder."));
    opener.setAccepts(true);
    QTest::mouseClick(storage.openButton(), Qt::LeftButton);
    EXPECT_FALSE(storage.folderError());
    ASSERT_EQ(opener.opened().size(), 2u);
    EXPECT_EQ(opener.opened().back(), "file://" + folder.string());

    QTest::mouseClick(storage.header(), Qt::LeftButton);
    EXPECT_FALSE(storage.expanded());
    EXPECT_EQ(storage.chevronTurn(), 0);
    EXPECT_FALSE(storage.details()->isVisible());
}

TEST_F(AboutTest, TheStorageCardShowsTheProgramsOwnFolder) {
    tavik::test::TempHome home;
    EXPECT_EQ(AboutTavikStorage::dataFolder().filename(), "legacy-web");
    EXPECT_EQ(AboutTavikStorage::dataFolder().string().rfind(home.path().string(), 0), 0u);
}

TEST_F(AboutTest, PictureOfThePage) {
    // As the settings window's section body shows it: on the page colour, inset.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* storage = new AboutTavikStorage(dir.path() / "legacy-web");
    auto* page = new AboutTavikSettings(card(), storage);
    layout->addWidget(page);
    window.resize(680, 900);
    tavik::test::saveShot(&window, "about-page");

    storage->toggle();
    opener.setAccepts(false);
    page->open(AboutTavikSettings::privacyLink());
    page->versionCard()->copyDetails();
    tavik::test::saveShot(&window, "about-page-open");
}
