#pragma once

#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t; // libxcb's connection

namespace vendrel {

// Whether Qt's platform start would succeed for this command line (the arguments after the
// program name, Qt's own options still in) and this process's environment. Qt aborts the
// program when no platform it tries starts, so the editor asks first: the X display is opened
// as Qt's xcb platform would open it, and Wayland counts when Qt's Wayland platform plugin is
// installed and the compositor's socket answers. A platform other than these two is taken as
// it is named.
class DesktopSession {
public:
  explicit DesktopSession(const std::vector<std::string>& arguments);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Why the platform start would fail, or nothing when it can start.
  const std::optional<std::string>& problem() const { return problem_; }
  // Closes the X connection the check opened. Call it once Qt has connected: an X server
  // (Xvfb) resets when its last client leaves, and would refuse Qt while it does.
  void close();

private:
  std::optional<std::string> problem_;
  xcb_connection_t* connection_ = nullptr;
};

// The arguments without the Qt options that the check reads (-display, -platform,
// -platformpluginpath and their values), for telling a wrong command line before Qt starts.
std::vector<std::string> withoutCheckedQtOptions(const std::vector<std::string>& arguments);

} // namespace vendrel
