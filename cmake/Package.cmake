# The Debian package: `cpack -G DEB` in a build folder, or scripts/package, which configures
# a release build for it. Its dependencies on shared libraries are computed from the binaries
# (dpkg-shlibdeps); the Qt plugins that the program loads at run time are named here.
set(CPACK_PACKAGE_NAME keelbar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${KEELBAR_MAKER_DOMAIN}")
set(CPACK_PACKAGE_CONTACT "${KEELBAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VPN switcher for the system tray and the command line")
# Lines of the long description stay below 80 characters, as Debian asks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Keelbar lives in the system tray and switches the VPN configurations that"
    "NetworkManager already holds, one at a time: switching one on first stops"
    "the others. Its menu shows each configuration with a switch, its status, how"
    "long it has been connected and its address, and keeps that current as the"
    "network changes."
    ""
    "The same program is a command-line tool (keelbar --list, --connect,"
    "--disconnect, --toggle) that waits for the outcome and reports it in its exit"
    "status.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KEELBAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KEELBAR_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin and the SVG icon engine are loaded by Qt, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "network-manager, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "network-manager-gnome")
include(CPack)
