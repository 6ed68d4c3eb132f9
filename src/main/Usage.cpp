/*
 * Builds the program's messages as strings and returns them, leaving the printing to the caller.
 * The help and version texts come in pairs: the overload that takes only a translator gathers this
 * build's facts from ProgramIdentity and hands them to the one that does the wording. The error
 * and display texts first settle on a reason, then complete the message around it. Short messages
 * get their newline after translation, while the longer blocks carry theirs inside the translated
 * text.
 */
#include "main/Usage.h"

#include "main/ProgramIdentity.h"
#include "model/Escaping.h"

namespace keelbar::Usage {

std::string helpText(const HelpFacts& facts, const Translator& translator) {
    // This block ends with the "Environment:" heading, so the variables appended below must follow
    // it directly.
    std::string text = translator.translate(
        // TRANSLATORS: the command words, option names, environment variables and keelbar(1)
        // stay as they are; keep the columns aligned.
        "Usage: keelbar                       run in the system tray\n"
        "       keelbar --list                list the VPN configurations\n"
        "       keelbar --list-json           list them for programs, in JSON\n"
        "       keelbar --connect NAME...     switch a VPN on and wait for it (up to 60 s)\n"
        "       keelbar --disconnect NAME...  switch a VPN off and wait for it\n"
        "       keelbar --toggle NAME...      switch a VPN on if it is off, else off\n"
        "       keelbar -h | --help           print this help\n"
        "       keelbar -V | --version        print the version and the licence\n"
        "\n"
        "Switches the VPN configurations the system already holds, one at a time:\n"
        "switching one on first stops the others. --list, and each switch when it is\n"
        "done, print one line per configuration: its name, its status and, while\n"
        "connected, its address, separated by tabs. --list-json prints one JSON object\n"
        "per configuration and line, with its id, name, kind, state, connected_since\n"
        "and address.\n"
        "\n"
        "The NAME words are joined with spaces. They pick the configuration whose\n"
        "identifier (UUID) they are; else the one whose name equals them with the same\n"
        "case; else the one whose name equals them ignoring case; else the one name\n"
        "that contains them. A word that begins with - is an option; the words after\n"
        "-- are names whatever they begin with: keelbar --connect -- -lab\n"
        "\n"
        "Exit status:\n"
        "  0  the VPN ended up as asked, or the list was printed\n"
        "  1  it did not: the back end refused or the switch failed (the reason\n"
        "     follows on standard error), or 60 seconds passed; also a start for the\n"
        "     tray where no display answers\n"
        "  2  the words name no single VPN (standard error lists the names there are),\n"
        "     or the command line is wrong: an unknown option, say\n"
        "  3  the back end cannot be reached, also for a list: no system bus,\n"
        "     NetworkManager not running or not answering, or the network tool\n"
        "     missing or failing\n"
        "\n"
        "Environment:\n");
    if (facts.backends.standin) {
        text += facts.backends.networkManager
                    ? translator.translate(
                          "  KEELBAR_BACKEND          where the VPNs come from: networkmanager, "
                          "tool or demo\n")
                    : translator.translate(
                          "  KEELBAR_BACKEND          where the VPNs come from: tool or demo\n");
        text += translator.translate(
            "  KEELBAR_SCUTIL           the network tool that KEELBAR_BACKEND=tool runs\n"
            "                           (an absolute path)\n");
    }
    if (facts.backends.networkManager) {
        text += translator.translate(
            "  DBUS_SYSTEM_BUS_ADDRESS  the system bus on which NetworkManager is found\n");
    }
    // In the variable blocks a description starts after 27 characters, indent included. "DISPLAY,
    // WAYLAND_DISPLAY" takes 26 of them with its indent, which leaves a single space; a longer
    // name would break the column.
    text += translator.translate(
        "  XDG_CONFIG_HOME          settings and the login item (default ~/.config)\n"
        "  XDG_STATE_HOME           connect times (default ~/.local/state)\n"
        "  XDG_RUNTIME_DIR          the lock shared by switching commands\n"
        "  DISPLAY, WAYLAND_DISPLAY the display the tray runs on\n"
        "\n"
        "See keelbar(1) for more.\n");
    if (!facts.homePage.empty()) {
        text += translator.translate(
                    // TRANSLATORS: %1 is the program's web address.
                    "Home page: %1", {facts.homePage}) +
                "\n";
    }
    return text;
}

std::string helpText(const Translator& translator) {
    return helpText({ProgramIdentity::backendOffer(), ProgramIdentity::homePage()}, translator);
}

std::string versionText(const VersionFacts& facts, const Translator& translator) {
    return std::string(ProgramIdentity::executableName) + " " + std::string(facts.version) + "\n" +
           std::string(facts.copyright) + "\n" +
           translator.translate(
               // TRANSLATORS: %1 is the licence's name, "MIT".
               "License: %1", {facts.licence}) +
           "\n" +
           translator.translate(
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n");
}

std::string versionText(const Translator& translator) {
    // The facts are filled by position and all three are string views, so a changed order would
    // still compile and print the wrong text.
    return versionText(
        {ProgramIdentity::version(), ProgramIdentity::copyright(), ProgramIdentity::licence()},
        translator);
}

std::string usageErrorText(const UsageError& error, const Translator& translator) {
    // The argument is the user's, and may hold anything a shell can pass: escaped, so that it
    // reaches the terminal as text.
    const std::string argument = Escaping::escaped(error.argument);
    std::string what;
    // There is no default case: a kind added without its own case would leave the first line blank
    // above the hint.
    switch (error.kind) {
        // "keelbar --connect -lab" ends here with '-lab'; after "--" the same word would be a
        // name.
        case UsageError::Kind::unknownOption:
            what = translator.translate(
                // TRANSLATORS: %1 is the argument as given.
                "keelbar: unknown option '%1'", {argument});
            break;
        // "keelbar --connect --help" ends here with '--help', an option the program knows but
        // takes only in first place.
        case UsageError::Kind::misplacedOption:
            what = translator.translate(
                // TRANSLATORS: %1 is one of keelbar's options, given after another.
                "keelbar: '%1' must be the first argument", {argument});
            break;
        // "keelbar -platform" ends here, as nothing follows the option.
        case UsageError::Kind::missingValue:
            what = translator.translate(
                // TRANSLATORS: %1 is an option that takes a value.
                "keelbar: option '%1' requires an argument", {argument});
            break;
        // "keelbar lab" ends here, and so does a word after "--" when no command was given.
        case UsageError::Kind::extraOperand:
            what = translator.translate(
                // TRANSLATORS: %1 is a word given where only options can stand.
                "keelbar: extra operand '%1'", {argument});
            break;
    }
    return what + "\n" + translator.translate("Try 'keelbar --help'.") + "\n";
}

std::string noDisplayText(const DisplayPlan& plan, const Translator& translator) {
    std::string why;
    // The first reason is taken as it is; a later one is joined to the text so far, which becomes
    // %1. With DISPLAY ":0" and no WAYLAND_DISPLAY, both planned, the result is: nothing answers
    // at DISPLAY=":0", and nothing answers at wayland-0. The joined text is complete before it
    // replaces the old one.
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
        // An empty name still means a place was tried, since Wayland clients fall back to
        // wayland-0; X11 has no such default, so there an empty DISPLAY is itself the reason.
        add(plan.waylandDisplay.empty()
                ? translator.translate("nothing answers at wayland-0")
                : translator.translate(
                      // TRANSLATORS: %1 is the value of WAYLAND_DISPLAY.
                      "nothing answers at WAYLAND_DISPLAY=\"%1\"", {plan.waylandDisplay}));
    }
    // Reached with no reason only when the plan holds neither display; it must come after both
    // tests, or the sentence below would lack its cause.
    if (why.empty()) why = translator.translate("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return translator.translate(
               // TRANSLATORS: %1 says why no display answers.
               "keelbar: the tray needs a display (X11 or Wayland), but %1; --list, --connect, "
               "--disconnect and --toggle work without one",
               {why}) +
           "\n";
}

std::string noWaylandPluginText(const Translator& translator) {
    // The package name goes in as a value from the constant shared with the XWayland notice, so
    // both name the same package and translations need not repeat it.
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
