// Starts a program on the X display and prints how long it took until its first top-level
// window was mapped, as "map_ms=<milliseconds>". The probe listens for the map on the root
// window before it starts the program, so the figure does not depend on a polling interval.
// After the map it lets the program run for a moment, so that its first paint counts towards
// its memory, then asks the window to close as a window manager would, and returns the
// program's exit status.
//
//   startup_probe <program> [arguments...]
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int mapTimeoutMilliseconds = 30000;
constexpr int settleMilliseconds = 300;
constexpr int exitTimeoutMilliseconds = 5000;

double nowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The next event, or nothing when none arrives within the time left.
std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> nextEvent(xcb_connection_t* connection,
                                                                     double deadline) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
      return {event, &std::free};
    const double left = deadline - nowMilliseconds();
    if (left <= 0 || xcb_connection_has_error(connection))
      return {nullptr, &std::free};
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left) + 1);
  }
}

// The pid the window's owner gave in _NET_WM_PID, 0 when it gave none.
pid_t windowPid(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection, 0, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || xcb_get_property_value_length(reply.get()) != 4)
    return 0;
  return static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply.get())));
}

void askToClose(xcb_connection_t* connection, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom(connection, "WM_PROTOCOLS");
  message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

// Waits for the child until the deadline; true with its status when it ended.
bool waitForChild(pid_t child, double deadline, int& status) {
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child)
      return true;
    if (ended < 0 && errno != EINTR)
      return false;
    if (nowMilliseconds() >= deadline)
      return false;
    usleep(2000);
  }
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "startup_probe: cannot connect to the X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Checked, so that the selection is in force before the program starts.
  if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{
          xcb_request_check(connection, xcb_change_window_attributes_checked(
                                            connection, root, XCB_CW_EVENT_MASK, &mask)),
          &std::free}) {
    std::fprintf(stderr, "startup_probe: cannot watch the root window\n");
    return 2;
  }

  const double start = nowMilliseconds();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("startup_probe: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror("startup_probe: exec");
    _exit(127);
  }

  xcb_window_t window = XCB_WINDOW_NONE;
  double mapped = 0;
  const double mapDeadline = start + mapTimeoutMilliseconds;
  while (window == XCB_WINDOW_NONE) {
    const auto event = nextEvent(connection, mapDeadline);
    if (!event)
      break;
    if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      // Menus and tool tips bypass the window manager; the program's window does not.
      if (!map->override_redirect) {
        mapped = nowMilliseconds();
        window = map->window;
      }
    }
  }
  int status = 0;
  if (window == XCB_WINDOW_NONE) {
    std::fprintf(stderr, "startup_probe: no window was mapped within %d ms\n",
                 mapTimeoutMilliseconds);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return 1;
  }
  std::printf("map_ms=%.2f\n", mapped - start);
  std::fflush(stdout);

  const double settled = mapped + settleMilliseconds;
  while (nextEvent(connection, settled)) {
  }
  const pid_t owner = windowPid(connection, window);
  askToClose(connection, window);
  if (!waitForChild(child, nowMilliseconds() + exitTimeoutMilliseconds, status)) {
    std::fprintf(stderr, "startup_probe: the program did not close its window; ending it\n");
    kill(owner > 0 ? owner : child, SIGTERM);
    waitpid(child, &status, 0);
  }
  xcb_disconnect(connection);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
