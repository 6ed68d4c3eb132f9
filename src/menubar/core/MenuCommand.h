#pragma once
// The commands the status item's menu can send.

namespace keelbar {

enum class MenuCommand { none, toggleShowsName, toggleLoginItem, openVPNSettings, showAbout, quit };

}  // namespace keelbar
