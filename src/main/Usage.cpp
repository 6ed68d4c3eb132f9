#include "main/Usage.h"

#include "main/ProgramIdentity.h"

namespace keelbar::Usage {

std::string helpText(const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: the command words, option names, environment variables and keelbar(1)
        // stay as they are; keep the columns aligned.
        "Usage: keelbar                       run in the system tray\n"
        "       keelbar --list                list the VPN configurations\n"
        "       keelbar --connect NAME...     switch a VPN on and wait for it (up to 60 s)\n"
        "       keelbar --disconnect NAME...  switch a VPN off and wait for it\n"
        "       keelbar --toggle NAME...      switch a VPN on if it is off, else off\n"
        "       keelbar --help | --version\n"
        "\n"
        "Switches the VPN configurations the system already holds, one at a time:\n"
        "switching one on first stops the others. --list, and each switch when it is\n"
        "done, print one line per configuration: its name, its status and, while\n"
        "connected, its address, separated by tabs.\n"
        "\n"
        "The NAME words are joined with spaces. They pick the configuration whose\n"
        "identifier (UUID) they are; else the one whose name equals them with the same\n"
        "case; else the one whose name equals them ignoring case; else the one name\n"
        "that contains them.\n"
        "\n"
        "Exit status:\n"
        "  0  the VPN ended up as asked (always for --list)\n"
        "  1  it did not: the back end refused or the switch failed (the reason\n"
        "     follows on standard error), or 60 seconds passed; also a start for the\n"
        "     tray where no display answers\n"
        "  2  the words name no single VPN; standard error lists the names there are\n"
        "  3  the back end cannot be reached: no system bus, NetworkManager not\n"
        "     running or not answering, or the network tool missing or failing\n"
        "\n"
        "Environment:\n"
        "  KEELBAR_BACKEND          where the VPNs come from: networkmanager, tool or demo\n"
        "  KEELBAR_SCUTIL           the network tool that KEELBAR_BACKEND=tool runs\n"
        "                           (an absolute path)\n"
        "  DBUS_SYSTEM_BUS_ADDRESS  the system bus on which NetworkManager is found\n"
        "  XDG_CONFIG_HOME          settings and the login item (default ~/.config)\n"
        "  XDG_STATE_HOME           connect times (default ~/.local/state)\n"
        "  XDG_RUNTIME_DIR          the lock shared by switching commands\n"
        "  DISPLAY, WAYLAND_DISPLAY the display the tray runs on\n"
        "\n"
        "See keelbar(1) for more.\n");
}

std::string versionText() {
    return std::string(ProgramIdentity::executableName) + " " +
           std::string(ProgramIdentity::version()) + "\n";
}

std::string noDisplayText(const DisplayPlan& plan, const Translator& translator) {
    std::string why;
    const auto add = [&why, &translator](const std::string& part) {
        why = why.empty() ? part
                          : translator.translate(
                                // TRANSLATORS: two reasons why no display answers, one after
                                // the other.
                                "%1, and %2", {why, part});
    };
    if (plan.x11) {
        add(plan.display.empty() ? translator.translate("DISPLAY is not set")
                                 : translator.translate(
                                       // TRANSLATORS: %1 is the value of DISPLAY.
                                       "nothing answers at DISPLAY=\"%1\"", {plan.display}));
    }
    if (plan.wayland) {
        add(plan.waylandDisplay.empty()
                ? translator.translate("nothing answers at wayland-0")
                : translator.translate(
                      // TRANSLATORS: %1 is the value of WAYLAND_DISPLAY.
                      "nothing answers at WAYLAND_DISPLAY=\"%1\"", {plan.waylandDisplay}));
    }
    if (why.empty()) why = translator.translate("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return translator.translate(
               // TRANSLATORS: %1 says why no display answers.
               "keelbar: the tray needs a display (X11 or Wayland), but %1; --list, --connect, "
               "--disconnect and --toggle work without one",
               {why}) +
           "\n";
}

std::string noWaylandPluginText(const Translator& translator) {
    return translator.translate(
               // TRANSLATORS: %1 is the name of a package to install.
               "keelbar: the tray cannot show on this Wayland desktop: Qt's Wayland platform "
               "plugin is not installed (install %1); --list, --connect, --disconnect and "
               "--toggle work without it",
               {waylandPluginPackage}) +
           "\n";
}

std::string x11InsteadText(const Translator& translator) {
    return translator.translate(
               // TRANSLATORS: %1 is the name of a package to install.
               "keelbar: Qt's Wayland platform plugin is not installed (install %1), so the tray "
               "runs through XWayland",
               {waylandPluginPackage}) +
           "\n";
}

}  // namespace keelbar::Usage
