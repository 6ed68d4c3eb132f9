// The German catalogue as the build installs it into its share/locale, read through gettext
// under LANG=de_DE.UTF-8: the tray menu's texts, also as the panel's native menu shows them,
// the statuses, the welcome notice, a later start's messages, the command line's messages,
// and the listing, which stays English.

#include "main/linux/GettextTranslator.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "main/CLI.h"
#include "menubar/core/ConnectionNotices.h"
#include "menubar/core/MenuLayout.h"
#include "menubar/core/NativeMenu.h"
#include "menubar/core/SingleInstance.h"
#include "menubar/core/StatusItemLook.h"
#include "menubar/core/WelcomeNotice.h"
#include "tests/menubar/core/ServiceStates.h"
#include "tests/support/FakeInstanceChannel.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/StringOutput.h"

namespace keelbar {
namespace {

using testing::makeService;

const std::string idA = "AAAAAAAA-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string idB = "BBBBBBBB-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

class German : public ::testing::Test {
  protected:
    void SetUp() override {
        // gettext reads LANGUAGE before the locale, and LC_ALL and the single categories win over
        // LANG, so one left over from the caller's environment could keep German out. They have to
        // go before setlocale reads the environment.
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"}) {
            unsetenv(variable);
        }
        setenv("LANG", "de_DE.UTF-8", 1);
        // A null result means the system lacks the locale and lookups would stay English; skipping
        // here also keeps the test body from running.
        if (std::setlocale(LC_ALL, "") == nullptr) {
            GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/deps makes it)";
        }
    }
    // The locale belongs to the whole process, so the next test must not inherit German.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // Built with the fixture, before SetUp sets the locale: the language is settled when a text is
    // looked up, not when the translator is made.
    GettextTranslator german{KEELBAR_TEST_LOCALE_FOLDER};
};

std::vector<std::string> titles(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        // VPN rows are of another kind and drop out: the Linux menu below holds the service Büro,
        // yet its titles begin with the setting for names in the panel.
        if (entry.kind == MenuEntry::Kind::item) result.push_back(entry.title);
    }
    return result;
}

TEST_F(German, TheTrayMenuSpeaksGerman) {
    testing::FakePlatform platform;
    EXPECT_EQ(
        titles(menuLayout({}, true, true, german, {{}, true})),
        (std::vector<std::string>{
            "Demo-Konfigurationen, keine echten VPNs", "Keine VPN-Konfigurationen gefunden",
            "Namen in der Menüleiste zeigen", "Benachrichtigen, wenn ein VPN abbricht",
            "Automatisch starten", "VPN-Einstellungen …", "Über Keelbar", "Keelbar beenden"}));
    // The second value in the braces marks a switch under way. It wins over the plain status, so
    // Zuhause reads as being switched although it is disconnected.
    const std::vector services{makeService(platform, "Büro", {VPNStatus::connected}),
                               makeService(platform, "Zuhause", {VPNStatus::disconnected, true})};
    EXPECT_EQ(services[0]->statusText(german), "Verbunden");
    EXPECT_EQ(services[1]->statusText(german), "Wird umgeschaltet …");
    // The tip names the connected VPN and leaves Zuhause out.
    EXPECT_EQ(statusItemLook(services, true, german).toolTip, "VPN verbunden: Büro");
    EXPECT_EQ(statusItemLook({}, true, german).toolTip, "VPN nicht verbunden");
}

TEST_F(German, TheLinuxTraySpeaksOfThePanelAndTheInfoArea) {
    testing::FakePlatform platform;
    const std::vector services{
        makeService(platform, "Büro", {VPNStatus::connected, false, "10.8.0.2"})};
    const auto entries = menuLayout(services, true, false, german, {}, DesktopHost::linuxDesktop);
    EXPECT_EQ(titles(entries), (std::vector<std::string>{
                                   "Namen in der Kontrollleiste zeigen",
                                   "Benachrichtigen, wenn ein VPN abbricht", "Automatisch starten",
                                   "VPN-Einstellungen …", "Über Keelbar", "Keelbar beenden"}));
    NativeMenuIDs ids;
    std::vector<std::string> labels;
    const NativeMenu menu = nativeMenu(entries, ids, german);
    for (const auto& item : menu.items()) {
        // Entries below firstID and hidden ones are passed over. What stays is the VPN's row, its
        // address and the copy action; a fixed entry of the same layout, such as Keelbar beenden,
        // does not come through.
        if (item.id >= NativeMenuIDs::firstID && item.visible) labels.push_back(item.label);
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Büro — Verbunden", "10.8.0.2", "Adresse kopieren"}));
    // Past what the top level holds, the rest go into a submenu.
    const NativeMenu crowded = nativeMenu(menuLayout(platform.disconnectedServices(40), true, false,
                                                     german, {}, DesktopHost::linuxDesktop),
                                          ids, german);
    const auto top = crowded.children(NativeMenu::rootID);
    // 40 services are more than the top level holds. The overflow entry is searched for by its
    // label, so the test does not depend on how many rows fit before it.
    EXPECT_NE(std::find_if(top.begin(), top.end(),
                           [](const auto& item) { return item.label == "Weitere VPNs"; }),
              top.end());
    EXPECT_EQ(top.front().label, "VPN 1 — Nicht verbunden");

    const WelcomeNotice notice = welcomeNotice(DesktopHost::linuxDesktop, IconShown::noTray, false,
                                               true, german, TrayDesktop::gnome);
    EXPECT_EQ(notice.alert.messageText, "Keelbar läuft");
    // A sentence the catalogue lacks would come out in English, so the body is compared whole,
    // paragraph breaks included.
    EXPECT_EQ(notice.alert.informativeText,
              "Diese Arbeitsumgebung zeigt keine Symbole im Infobereich, daher kann das Schild "
              "von Keelbar nicht gezeigt werden. GNOME zeigt Symbole im Infobereich nur mit der "
              "Erweiterung AppIndicator: Installieren Sie gnome-shell-extension-appindicator, "
              "melden Sie sich ab und wieder an und schalten Sie sie dann unter „Erweiterungen“ "
              "ein.\n\nBis dahin starten Sie Keelbar erneut, um Ihre VPNs zu sehen und sie ein- "
              "oder auszuschalten, dann öffnet sich sein Menü.\n\nEs startet automatisch bei "
              "der Anmeldung. Das können Sie in seinem Menü abschalten.");
    EXPECT_EQ(notice.alert.buttons, (std::vector<std::string>{"VPNs zeigen", "OK"}));
}

TEST_F(German, TheNotificationsSpeakGermanWithTheNameInItsPlace) {
    ConnectionNotices notices(german);
    const std::string id = idA;
    const auto state = [&](VPNStatus status, std::optional<std::string_view> failure = std::nullopt,
                           std::vector<ConnectionState::Asked> asked = {}) {
        return ConnectionState{{{id, "Büro", status, failure}}, std::nullopt, asked};
    };
    // The first state is only a starting point; the drop is found by comparing the next one with
    // it.
    notices.observe(state(VPNStatus::connected), true);
    EXPECT_EQ(notices.observe(state(VPNStatus::disconnected), true),
              (std::vector<Notice>{{"Büro wurde getrennt", ""}}));
    notices.observe(state(VPNStatus::disconnected, std::nullopt, {{id, true}}), true);
    // The request has gone from the state and a reason has come with it, so the switch-on counts
    // as failed. The reason abgelehnt becomes the body with its first letter raised.
    EXPECT_EQ(notices.observe(state(VPNStatus::disconnected, "abgelehnt"), true),
              (std::vector<Notice>{{"Büro konnte nicht verbunden werden", "Abgelehnt"}}));
    EXPECT_EQ(notices.observe({{}, "weg", {}}, true),
              (std::vector<Notice>{{"VPNs nicht verfügbar", "Weg"}}));
    // The VPN was down before the loss and still is, so only the return is told.
    EXPECT_EQ(notices.observe(state(VPNStatus::disconnected), true),
              (std::vector<Notice>{{"VPNs wieder verfügbar", ""}}));
}

TEST_F(German, ALaterStartSaysInGermanWhatBecameOfIt) {
    testing::FakeInstanceChannel handedOver;
    handedOver.claimAnswers = {false};
    EXPECT_EQ(startInstance(handedOver, german).message,
              "Keelbar läuft bereits; es wurde gebeten, sein Menü zu zeigen.");
    testing::FakeInstanceChannel silent;
    silent.claimAnswers = {false, false};
    // The reason goes in already translated, and the message takes it over unchanged after the
    // colon.
    silent.askFailure = german.translate("no answer");
    EXPECT_EQ(startInstance(silent, german).message,
              "keelbar: Keelbar läuft bereits, hat aber nicht geantwortet: keine Antwort");
}

TEST_F(German, UmlautsComeOutInUTF8WhateverTheCharacterSet) {
    // With the C character set gettext would by default convert its answer to that set and lose
    // the umlaut; the translator must return UTF-8 regardless.
    std::setlocale(LC_CTYPE, "C");
    // The literal is split after the two bytes of Ü because b and e are hexadecimal digits and
    // would be read into the escape.
    EXPECT_EQ(german.translate("About Keelbar"),
              "\xC3\x9C"
              "ber Keelbar");
}

// A command starts in the C locale; its translator puts the user's locale into effect before
// the first text it words, also before a system text that goes into one, keeping errno.
// (Setting the locale happens once per process: this is the only test that asks for it.)
TEST_F(German, ACommandsTranslatorSetsTheLocaleBeforeItsFirstSystemText) {
    // Takes back what SetUp did, so any German below must come from the command's own translator
    // setting the locale.
    std::setlocale(LC_ALL, "C");
    const GettextTranslator command{KEELBAR_TEST_LOCALE_FOLDER, LocaleSetting::setAtFirstText};
    errno = ENOENT;
    command.prepareSystemTexts();
    EXPECT_EQ(errno, ENOENT);
    // strerror is evaluated before translate starts, so a locale set inside translate would come
    // too late for it. Without prepareSystemTexts the German sentence would end in an English
    // reason.
    EXPECT_EQ(command.translate("%1 could not be started: %2", {"/x", std::strerror(ENOENT)}),
              "/x konnte nicht gestartet werden: Datei oder Verzeichnis nicht gefunden");
}

TEST_F(German, ATextTheCatalogueLacksStaysEnglish) {
    // The placeholder is filled in the English fallback too.
    EXPECT_EQ(german.translate("Nothing of the kind %1", {"x"}), "Nothing of the kind x");
}

TEST_F(German, TheCommandLineSaysItsMessagesInGermanAndListsInEnglish) {
    testing::FakePlatform platform;
    platform.tool.listOutput = testing::listLine("Connected", idA, "Büro") +
                               testing::listLine("Disconnected", idB, "Zuhause");
    // Connected at 1000 on a clock that then stands at 1042: 42 seconds, listed as 0:42.
    platform.tool.statusOutput[idA] = testing::connectedStatus("10.8.0.2", 1000);
    platform.clock.uptimeSeconds = 1042.0;
    testing::StringOutput out;
    testing::StringOutput err;
    EXPECT_EQ(CLI::run("--connect", {"nichts"}, platform.services(), platform.switchLock, german,
                       out, err, platform.log),
              CLI::noMatch);
    EXPECT_EQ(err.str(), "Kein einzelnes VPN passt zu „nichts“. Vorhanden: „Büro“, „Zuhause“\n");
    EXPECT_EQ(CLI::run("--list", {}, platform.services(), platform.switchLock, german, out, err,
                       platform.log),
              CLI::succeeded);
    // Both runs write to the same out, so this exact text also shows that the failed connect
    // printed nothing there.
    EXPECT_EQ(out.str(), "Büro\tConnected · 0:42\t10.8.0.2\nZuhause\tNot connected\n");
}

}  // namespace
}  // namespace keelbar
