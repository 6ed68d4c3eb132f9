#pragma once
// Self-installation: whether the program runs from an Applications folder, and its move there
// with relaunch and disk-image eject. The decisions are plain functions of what the platform
// answered; the flows below them ask the platform and apply the decisions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/MoverPlatform.h"
#include "install/MoverTypes.h"

namespace keelbar::Mover {

inline constexpr std::string_view destination = "/Applications/Keelbar.app";
inline constexpr std::string_view securityLibrary =
    "/System/Library/Frameworks/Security.framework/Security";
inline constexpr std::string_view ejectArgument = "--eject-disk-image";

// The enclosing "*.app" folder when the executable lies in its Contents/MacOS/, else none: the
// program then runs as no bundle and counts as installed.
std::optional<std::string> bundlePath(std::string_view executablePath);
bool isInstalled(const std::optional<std::string>& bundlePath, std::string_view home);
std::string source(const std::string& bundlePath, const TranslocationAnswers& answers);
// Whether the volume of `path` is worth asking about: disk images mount below "/Volumes/".
bool mayBeDiskImage(std::string_view path);
std::optional<std::string> diskImage(std::string_view path,
                                     const std::optional<MountedVolume>& volume);
// `path` without its last component.
std::string holdingFolder(std::string_view path);

MoverAlert offer(std::string_view source, bool onDiskImage, bool replacesInstalledCopy,
                 const Translator& translator);
MoveMethod moveMethod(bool applicationsWritable, bool onDiskImage, bool holdingFolderWritable);
// `path` as one shell word between single quotes.
std::string shellQuoted(std::string_view path);
std::string privilegedCommand(std::string_view sourcePath);
std::string privilegedScript(std::string_view commandLine);
// The failure's description, or none when the privileged copy was done.
std::optional<std::string> privilegedFailure(const ScriptOutcome& outcome,
                                             const Translator& translator);
std::vector<std::string> relaunchArguments(const std::optional<std::string>& diskImage);
MoverAlert failure(std::string_view description, const Translator& translator);
// The volume a relaunched copy is asked to eject, from its process arguments.
std::optional<std::string> ejectVolume(const std::vector<std::string>& arguments);
std::vector<std::string> detachArguments(std::string_view volume, bool force);

bool isInstalled(MoverSystem& system);
// None when the program runs as no bundle.
std::optional<std::string> source(MoverSystem& system);
std::optional<std::string> diskImage(MoverSystem& system, std::string_view path);
// Offers the move; on consent moves, relaunches the installed copy and quits.
void askToMove(MoverPlatform platform);
// Returns at once; ejects the disk image named in the arguments in the background.
void ejectDiskImageIfAsked(MoverPlatform platform);

}  // namespace keelbar::Mover
