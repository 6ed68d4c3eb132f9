/*
 * Decides whether the running bundle lies in an Applications folder and, if the user agrees, puts
 * it at the fixed destination and starts it from there. `askToMove` drives this: it finds the real
 * source, asks, moves or copies, relaunches and quits. The plain functions judge answers already
 * obtained; their overloads on `MoverSystem` fetch those answers and pass them on. A disk image
 * found before the move travels to the new copy in its process arguments, where
 * `ejectDiskImageIfAsked` picks it up. No state is kept between calls.
 */
#include "install/Mover.h"

namespace keelbar::Mover {

namespace {

constexpr std::string_view applicationsFolder = "/Applications";
constexpr std::string_view xattrTool = "/usr/bin/xattr";
constexpr std::string_view diskImageTool = "/usr/bin/hdiutil";
// Together with the count below this bounds the wait for other instances to about 3 seconds (30 x
// 0.1).
constexpr double quitPause = 0.1;
constexpr int quitPauses = 30;
// The background wait before the eject is longer, about 10 seconds (50 x 0.2), since it holds up
// no one.
constexpr double ejectPause = 0.2;
constexpr int ejectPauses = 50;

// A lone "/" survives because the loop stops at one character, and an empty path stays empty.
std::string withoutTrailingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

std::string lastComponent(std::string_view path) {
    const std::string trimmed = withoutTrailingSlash(path);
    // Without this the root would yield an empty name, as nothing follows its slash.
    if (trimmed == "/") return trimmed;
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Gives none on success, else the description to show. The steps run in a fixed order: other
// instances leave first, then the way is chosen, then an old copy is cleared from the destination.
std::optional<std::string> move(MoverPlatform platform, const std::string& source,
                                const std::optional<std::string>& diskImage) {
    MoverSystem& system = platform.system;
    const std::string target(destination);

    // Quitting is only requested. An instance still running after the last pause is not forced,
    // and the move goes on regardless.
    for (const int instance : system.otherInstances()) system.askToQuit(instance);
    auto others = system.otherInstances();
    for (int pauses = 0; !others.empty() && pauses < quitPauses; ++pauses) {
        platform.clock.sleep(Seconds(quitPause));
        others = system.otherInstances();
    }

    const bool applicationsWritable = system.isWritable(std::string(applicationsFolder));
    // A rename takes the bundle out of its holding folder, so that folder must be writable too.
    // The question is skipped where its answer could not lead to a rename.
    const bool holderWritable =
        applicationsWritable && !diskImage && system.isWritable(holdingFolder(source));
    const MoveMethod method =
        moveMethod(applicationsWritable, diskImage.has_value(), holderWritable);
    // This branch ends here because the shell command removes the old copy and clears the
    // quarantine mark itself.
    if (method == MoveMethod::privileged) {
        return privilegedFailure(
            system.runPrivilegedScript(privilegedScript(privilegedCommand(source))),
            platform.translator);
    }
    // The old copy goes to the trash before the new one is put in place. If that fails, the source
    // has not been touched yet.
    if (system.fileExists(target)) {
        if (auto error = system.moveToTrash(target)) return error;
    }
    auto error = method == MoveMethod::move ? system.moveItem(source, target)
                                            : system.copyItem(source, target);
    if (error) return error;
    // The exit status is ignored on purpose of the flow: a quarantine mark that stays does not
    // turn a finished move into a failure.
    system.runTool(std::string(xattrTool), {"-dr", "com.apple.quarantine", target});
    return std::nullopt;
}

// Ends the program after the alert, so callers must have nothing left to do. `askToMove` calls it
// directly or from a task posted to the loop.
void failed(MoverPlatform platform, const std::string& description) {
    platform.desktop.activate();
    platform.desktop.runModal(failure(description, platform.translator));
    platform.desktop.terminate();
}

}  // namespace

// Works on the text alone. "/Applications/Keelbar.app/Contents/MacOS/Keelbar" is cut after its
// last slash, then loses "/Contents/MacOS/", which leaves "/Applications/Keelbar.app".
std::optional<std::string> bundlePath(std::string_view executablePath) {
    constexpr std::string_view inside = "/Contents/MacOS/";
    constexpr std::string_view extension = ".app";
    const auto slash = executablePath.rfind('/');
    // An empty path, as given for an unknown executable, fails the first test; a path ending in a
    // slash names no executable.
    if (!executablePath.starts_with('/') || slash == std::string_view::npos ||
        slash + 1 == executablePath.size()) {
        return std::nullopt;
    }
    const std::string_view folder = executablePath.substr(0, slash + 1);
    if (!folder.ends_with(inside)) return std::nullopt;
    const std::string_view bundle = folder.substr(0, folder.size() - inside.size());
    const std::string name = lastComponent(bundle);
    // The length test refuses a folder called just ".app", which has the extension but no name
    // before it.
    if (bundle.empty() || name.size() <= extension.size() || !name.ends_with(extension)) {
        return std::nullopt;
    }
    return std::string(bundle);
}

bool isInstalled(const std::optional<std::string>& bundlePath, std::string_view home) {
    if (!bundlePath) return true;
    // The closing slash keeps a sibling such as "/Applications Old/" from matching. Any depth
    // below either folder counts, under any bundle name, not just `destination`.
    return bundlePath->starts_with("/Applications/") ||
           bundlePath->starts_with(std::string(home) + "/Applications/");
}

// The system may run a quarantined bundle from a temporary read-only path. The original path is
// used only when every step of the query succeeded; otherwise the running path stands.
std::string source(const std::string& bundlePath, const TranslocationAnswers& answers) {
    if (answers.libraryOpened && answers.functionsFound && answers.queryWorked &&
        answers.translocated && answers.originalPath) {
        return withoutTrailingSlash(*answers.originalPath);
    }
    return bundlePath;
}

bool mayBeDiskImage(std::string_view path) {
    return path.starts_with("/Volumes/");
}

std::optional<std::string> diskImage(std::string_view path,
                                     const std::optional<MountedVolume>& volume) {
    // An unknown read-only answer counts as writable, so a volume is taken for a disk image only
    // on a definite yes. A writable external drive is thus never ejected.
    if (!mayBeDiskImage(path) || !volume || !volume->readOnly.value_or(false) || !volume->root) {
        return std::nullopt;
    }
    return withoutTrailingSlash(*volume->root);
}

// "/Volumes/Keelbar/Keelbar.app/" gives "/Volumes/Keelbar", "/Keelbar.app" gives "/", and a bare
// name gives ".".
std::string holdingFolder(std::string_view path) {
    const std::string trimmed = withoutTrailingSlash(path);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

MoverAlert offer(std::string_view source, bool onDiskImage, bool replacesInstalledCopy,
                 const Translator& translator) {
    std::string informative;
    if (onDiskImage) {
        informative = translator.translate(
            "Keelbar is running from its disk image, but it only works from your Applications "
            "folder.\n\nMove to Applications copies it there, ejects the disk image and opens "
            "Keelbar again.");
    } else {
        informative = translator.translate(
            // TRANSLATORS: %1 is the name of the folder Keelbar runs from.
            "Keelbar is running from \u201C%1\u201D, but it only works from your Applications "
            "folder.\n\nMove to Applications moves it there and opens it again.",
            {lastComponent(holdingFolder(source))});
    }
    if (replacesInstalledCopy) {
        informative += " " + translator.translate("It replaces the copy of Keelbar already there.");
    }
    // The order matters: `askToMove` takes index 0 as consent and anything else as refusal.
    return {translator.translate("Move Keelbar to Applications?"),
            informative,
            {translator.translate("Move to Applications"), translator.translate("Quit")}};
}

MoveMethod moveMethod(bool applicationsWritable, bool onDiskImage, bool holdingFolderWritable) {
    // This test comes first because neither a rename nor a plain copy can succeed without write
    // access to the target folder.
    if (!applicationsWritable) return MoveMethod::privileged;
    return !onDiskImage && holdingFolderWritable ? MoveMethod::move : MoveMethod::copy;
}

std::string shellQuoted(std::string_view path) {
    std::string quoted = "'";
    for (const char c : path) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added, and a new quote opened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string privilegedCommand(std::string_view sourcePath) {
    const std::string target = shellQuoted(destination);
    // The old copy is removed first because ditto merges into an existing folder and would leave
    // stale files behind. With "&&" each step runs only if the one before succeeded.
    return "rm -rf " + target + " && /usr/bin/ditto " + shellQuoted(sourcePath) + " " + target +
           " && /usr/bin/xattr -dr com.apple.quarantine " + target;
}

// Wraps a finished shell command in an AppleScript string, the second layer of quoting after
// `shellQuoted`. Backslashes are doubled as well as quotes escaped, so the shell receives '\''
// unchanged.
std::string privilegedScript(std::string_view commandLine) {
    std::string escaped;
    for (const char c : commandLine) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '"') {
            escaped += "\\\"";
        } else {
            escaped += c;
        }
    }
    return "do shell script \"" + escaped + "\" with administrator privileges";
}

std::optional<std::string> privilegedFailure(const ScriptOutcome& outcome,
                                             const Translator& translator) {
    const std::string copyFailed = translator.translate("Copying it to Applications didn't work.");
    switch (outcome.kind) {
        case ScriptOutcome::Kind::succeeded:
            return std::nullopt;
        case ScriptOutcome::Kind::failed:
            // The runner's own message is preferred; the general sentence stands in when it gave
            // none.
            return outcome.errorMessage.value_or(copyFailed);
        case ScriptOutcome::Kind::notMade:
            break;
    }
    // Without a script nothing was copied; carrying on would relaunch whatever stands at the
    // destination as though the move had worked.
    return copyFailed;
}

std::vector<std::string> relaunchArguments(const std::optional<std::string>& diskImage) {
    if (!diskImage) return {};
    // Flag and path are separate arguments, so a volume name with spaces needs no quoting.
    // `ejectVolume` expects exactly this pair.
    return {std::string(ejectArgument), *diskImage};
}

MoverAlert failure(std::string_view description, const Translator& translator) {
    return {translator.translate("Keelbar couldn't move itself"),
            std::string(description) + "\n\n" +
                translator.translate(
                    "Drag Keelbar to your Applications folder yourself, then open it from there."),
            {},
            true};
}

std::optional<std::string> ejectVolume(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The first flag decides: if its path is absent or lies outside "/Volumes/", later
        // arguments are not tried.
        if (arguments[i] != ejectArgument) continue;
        if (i + 1 == arguments.size() || !arguments[i + 1].starts_with("/Volumes/")) {
            return std::nullopt;
        }
        return arguments[i + 1];
    }
    return std::nullopt;
}

std::vector<std::string> detachArguments(std::string_view volume, bool force) {
    if (force) return {"detach", "-quiet", "-force", std::string(volume)};
    return {"detach", "-quiet", std::string(volume)};
}

bool isInstalled(MoverSystem& system) {
    return isInstalled(bundlePath(system.executablePath()), system.homeDirectory());
}

std::optional<std::string> source(MoverSystem& system) {
    const auto bundle = bundlePath(system.executablePath());
    if (!bundle) return std::nullopt;
    return source(*bundle, system.translocation(std::string(securityLibrary), *bundle));
}

std::optional<std::string> diskImage(MoverSystem& system, std::string_view path) {
    // Spares the system a volume query for paths that could not be on a disk image anyway.
    if (!mayBeDiskImage(path)) return std::nullopt;
    return diskImage(path, system.volume(std::string(path)));
}

void askToMove(MoverPlatform platform) {
    const auto from = source(platform.system);
    // Without a bundle there is nothing to move, so the program carries on with neither alert nor
    // quit.
    if (!from) return;
    const auto volume = diskImage(platform.system, *from);
    // This only shapes the alert's wording; `move` checks the destination again, as it may change
    // while the alert is open.
    const bool replaces = platform.system.fileExists(std::string(destination));

    platform.desktop.activate();
    // Closing the alert without a choice gives -1 and quits just like the second button.
    if (platform.desktop.runModal(
            offer(*from, volume.has_value(), replaces, platform.translator)) != 0) {
        platform.desktop.terminate();
        return;
    }
    if (auto error = move(platform, *from, volume)) {
        failed(platform, *error);
        return;
    }
    // The completion may arrive on another thread after this function has returned. It therefore
    // captures the platform by value, which copies only its references, and posts the rest to the
    // loop. The program quits only once the outcome is known.
    platform.desktop.openApplication(std::string(destination), relaunchArguments(volume),
                                     [platform](std::optional<std::string> error) {
                                         platform.loop.post([platform, error] {
                                             if (error) {
                                                 failed(platform, *error);
                                             } else {
                                                 platform.desktop.terminate();
                                             }
                                         });
                                     });
}

void ejectDiskImageIfAsked(MoverPlatform platform) {
    const auto volume = ejectVolume(platform.system.processArguments());
    if (!volume) return;
    platform.desktop.inBackground([platform, volume = *volume] {
        // The instance that started this one may still be running from the image and keep it busy.
        // After the last pause the eject is tried anyway.
        for (int pauses = 0; pauses < ejectPauses; ++pauses) {
            if (platform.system.otherInstances().empty()) break;
            platform.clock.sleep(Seconds(ejectPause));
        }
        if (platform.system.runTool(std::string(diskImageTool), detachArguments(volume, false)) !=
            0) {
            // Only a failed polite detach leads to the forced one, whose own result is not
            // reported.
            platform.system.runTool(std::string(diskImageTool), detachArguments(volume, true));
        }
    });
}

}  // namespace keelbar::Mover
