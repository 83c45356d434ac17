#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vendrel {

// Why Qt's platform start would fail for this command line (the arguments after the program
// name, Qt's own options still in) and this process's environment, or nothing when it can
// start. Qt aborts the program when no platform it tries starts, so the editor asks first:
// the X display is opened (and closed again) as Qt's xcb platform would open it, and Wayland
// counts when Qt's Wayland platform plugin is installed and the compositor's socket answers.
// A platform other than these two is taken as it is named.
std::optional<std::string> whyNoDesktopSession(const std::vector<std::string>& arguments);

// The arguments without the Qt options that the check reads (-display, -platform,
// -platformpluginpath and their values), for telling a wrong command line before Qt starts.
std::vector<std::string> withoutCheckedQtOptions(const std::vector<std::string>& arguments);

} // namespace vendrel
