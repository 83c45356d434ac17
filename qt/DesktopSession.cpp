/*
 * Predicts whether Qt can start by trying, in order, the platforms that the options or the
 * environment name. The constructor stops at the first platform without a reason against it and
 * leaves the problem unset; if each one fails, the reasons are joined into one message. An X
 * connection opened on the way is kept until close() or the destructor, while the Wayland probe
 * closes its socket at once. A separate function strips the options read here from an argument
 * list.
 */
#include "qt/DesktopSession.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vendrel {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// True also for a variable that is set but empty, which variable() cannot tell from an unset one.
bool isSet(const char* name) {
  return std::getenv(name) != nullptr;
}

constexpr const char* checkedQtOptions[] = {"display", "platform", "platformpluginpath"};

bool isCheckedQtOption(const std::string& argument) {
  for (const char* name : checkedQtOptions)
    if (argument == std::string("-") + name || argument == std::string("--") + name)
      return true;
  return false;
}

// The value of Qt's option "-name VALUE" (or "--name VALUE"); the last one counts, as in Qt.
std::optional<std::string> optionValue(const std::vector<std::string>& arguments,
                                       const std::string& name) {
  std::optional<std::string> value;
  // Stepping over the value keeps it from being read as an option itself. An option in last place
  // has no value and is ignored.
  for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == "-" + name || argument == "--" + name)
      value = arguments[++index];
  }
  return value;
}

// The platforms Qt tries, in its order: the -platform option, else QT_QPA_PLATFORM, else
// Wayland first where a Wayland session is announced, then X.
QStringList platformsToTry(const std::vector<std::string>& arguments) {
  // An option given with an empty value still overrides QT_QPA_PLATFORM, and the choice then falls
  // to the session's default below.
  std::string named = optionValue(arguments, "platform").value_or(variable("QT_QPA_PLATFORM"));
  if (named.empty())
    named = isSet("WAYLAND_DISPLAY") || variable("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb"
                                                                                  : "xcb";
  QStringList platforms;
  // Only the name before the first colon is kept, in lower case: "Wayland;xcb:a=1" gives "wayland"
  // and "xcb".
  for (const QString& entry : QString::fromStdString(named).split(u';', Qt::SkipEmptyParts))
    platforms.append(entry.section(u':', 0, 0).toLower());
  return platforms;
}

// Opens the X display; the connection stays open (in connection) when it works.
std::optional<std::string> whyNoXDisplay(const std::vector<std::string>& arguments,
                                         xcb_connection_t*& connection) {
  const std::optional<std::string> displayOption = optionValue(arguments, "display");
  const std::string display = displayOption.value_or(variable("DISPLAY"));
  if (display.empty())
    return std::string("DISPLAY is not set");
  xcb_connection_t* const opened = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns a connection object even on failure, so the error is asked for separately
  // and the failed object still has to be released.
  if (xcb_connection_has_error(opened) != 0) {
    xcb_disconnect(opened);
    return "the X display \"" + display + "\" cannot be opened";
  }
  connection = opened;
  return std::nullopt;
}

bool waylandPluginInstalled(const std::vector<std::string>& arguments) {
  QStringList folders;
  if (const std::optional<std::string> path = optionValue(arguments, "platformpluginpath"))
    folders.append(QString::fromStdString(*path));
  folders.append(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH")));
  for (const QString& folder :
       QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(u':', Qt::SkipEmptyParts))
    folders.append(folder + QStringLiteral("/platforms"));
  folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  // An unset QT_QPA_PLATFORM_PLUGIN_PATH leaves an empty entry, which QDir would take for the
  // current directory.
  for (const QString& folder : folders)
    if (!folder.isEmpty() &&
        !QDir(folder).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
      return true;
  return false;
}

// The compositor's socket, found as the Wayland client library finds it.
bool waylandSocketAnswers(const std::string& display) {
  std::string path = display;
  // An absolute name is used as it is; "wayland-1" with the runtime directory /run/user/1000
  // becomes /run/user/1000/wayland-1.
  if (path.empty() || path[0] != '/') {
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    if (runtime.empty())
      return false;
    path = runtime + "/" + (display.empty() ? "wayland-0" : display);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path exactly as long as sun_path is refused too, because the copy below includes the
  // terminating zero.
  if (path.size() >= sizeof(address.sun_path))
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0)
    return false;
  const bool answers =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(socket);
  return answers;
}

std::optional<std::string> whyNoWayland(const std::vector<std::string>& arguments) {
  if (!waylandPluginInstalled(arguments))
    return std::string("Qt's Wayland platform plugin is not installed (package qt6-wayland)");
  const std::string display = variable("WAYLAND_DISPLAY");
  if (!waylandSocketAnswers(display))
    return "the Wayland display \"" + (display.empty() ? std::string("wayland-0") : display) +
           "\" cannot be reached";
  return std::nullopt;
}

} // namespace

std::vector<std::string> withoutCheckedQtOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    // From "--" on everything is kept, the "--" included, even words that look like Qt options.
    if (arguments[index] == "--") {
      rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(index),
                  arguments.end());
      break;
    }
    // Skips the option and its value together; an option in last place, without a value, stays in
    // the result.
    if (isCheckedQtOption(arguments[index]) && index + 1 < arguments.size())
      ++index;
    else
      rest.push_back(arguments[index]);
  }
  return rest;
}

DesktopSession::DesktopSession(const std::vector<std::string>& arguments) {
  const QStringList platforms = platformsToTry(arguments);
  // When xcb is the only candidate and neither display is given, one message covers both variables
  // instead of naming DISPLAY alone.
  if (platforms == QStringList{QStringLiteral("xcb")} && variable("DISPLAY").empty() &&
      !isSet("WAYLAND_DISPLAY") && !optionValue(arguments, "display")) {
    problem_ = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return;
  }
  std::string reasons;
  for (const QString& platform : platforms) {
    // Stays empty for a platform that is neither xcb nor Wayland, so such a name ends the loop as
    // startable.
    std::optional<std::string> reason;
    if (platform == u"xcb")
      reason = whyNoXDisplay(arguments, connection_);
    else if (platform.startsWith(u"wayland"))
      reason = whyNoWayland(arguments);
    if (!reason)
      return;
    reasons += (reasons.empty() ? "" : ", and ") + *reason;
  }
  // No reasons at this point means the list was empty, as with QT_QPA_PLATFORM set to ";".
  problem_ = reasons.empty() ? "no Qt platform is named" : reasons;
}

DesktopSession::~DesktopSession() {
  close();
}

void DesktopSession::close() {
  if (connection_ != nullptr)
    xcb_disconnect(connection_);
  // Clearing the pointer lets the destructor run after an explicit close() without disconnecting
  // twice.
  connection_ = nullptr;
}

} // namespace vendrel
