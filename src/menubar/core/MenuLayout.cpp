/*
 * Builds the menu as a flat list of entries, through helpers that set only what differs from the
 * defaults of MenuEntry. The top section holds the rows or one line in their place, the middle one
 * the settings, the last one About and Quit. Nothing is kept between calls, so a changed setting
 * or service list shows only in a newly built list.
 */
#include "menubar/core/MenuLayout.h"

#include "menubar/core/NetworkSettings.h"
#include "menubar/core/Sentence.h"
#include "menubar/core/TrayText.h"

namespace keelbar {

namespace {

MenuEntry separator() {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::separator;
    return entry;
}

MenuEntry command(std::string title, MenuCommand which) {
    MenuEntry entry;
    entry.title = std::move(title);
    entry.command = which;
    return entry;
}

// The check mark only mirrors the value passed in; building the entry changes no setting.
MenuEntry toggle(std::string title, MenuCommand which, bool on) {
    MenuEntry entry = command(std::move(title), which);
    entry.checkable = true;
    entry.checked = on;
    return entry;
}

// Disabled and without a command, so the line can be read but asks for nothing.
MenuEntry notice(std::string title) {
    MenuEntry entry = command(std::move(title), MenuCommand::none);
    entry.enabled = false;
    return entry;
}

}  // namespace

std::string settingsMissingText(const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: %1 is the name of a package to install.
        "Install %1 for VPN Settings", {NetworkSettings::editorPackage});
}

std::vector<MenuEntry> menuLayout(const std::vector<std::shared_ptr<VPNService>>& services,
                                  bool showsName, bool opensAtLogin, const Translator& translator,
                                  const BackendState& backend, DesktopHost host,
                                  const MenuOptions& options) {
    std::vector<MenuEntry> entries;
    // Stands outside the choice below, so it also heads a menu that shows the unreachable reason:
    // a demo with three services starts with this line, three rows and a separator.
    if (backend.isDemo)
        entries.push_back(notice(translator.translate("Demo configurations, not real VPNs")));
    // The order of these cases matters: an unreachable back end with an empty list must not read
    // as having no configurations, and the single row stands only where there is at least one
    // service.
    if (backend.unreachable) {
        // What was last read would be shown as current: the reason stands in its place.
        entries.push_back(notice(asSentence(trayText(*backend.unreachable))));
    } else if (services.empty()) {
        entries.push_back(notice(translator.translate("No VPN configurations found")));
    } else if (options.rowsAsOne) {
        // The service of this row stays null, so whoever reads a row's service has to check it
        // first.
        MenuEntry rows;
        rows.kind = MenuEntry::Kind::row;
        entries.push_back(std::move(rows));
    } else {
        for (const auto& service : services) {
            MenuEntry row;
            row.kind = MenuEntry::Kind::row;
            // The entry shares ownership, keeping the service alive as long as the list is held.
            row.service = service;
            entries.push_back(row);
        }
    }
    entries.push_back(separator());
    if (options.hostDrawsLabels) {
        entries.push_back(
            toggle(showNameTitle(host, translator), MenuCommand::toggleShowsName, showsName));
    }
    entries.push_back(toggle(translator.translate("Notify When a VPN Drops"),
                             MenuCommand::toggleNotifiesDrops, options.notifiesDrops));
    entries.push_back(
        toggle(translator.translate("Open at Login"), MenuCommand::toggleLoginItem, opensAtLogin));
    if (options.settingsInstalled) {
        entries.push_back(
            command(translator.translate("VPN Settings\u2026"), MenuCommand::openVPNSettings));
    } else {
        entries.push_back(notice(settingsMissingText(translator)));
    }
    entries.push_back(separator());
    entries.push_back(command(translator.translate("About Keelbar"), MenuCommand::showAbout));
    MenuEntry quit = command(translator.translate("Quit Keelbar"), MenuCommand::quit);
    quit.shortcut = "q";
    entries.push_back(quit);
    return entries;
}

}  // namespace keelbar
