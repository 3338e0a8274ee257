#pragma once
// Runs the real program in a real window: an Xvfb server of the test's own
// (a free display number chosen by the server), the program started as a
// child with the environment the test gives, and xdotool to type into it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace varlok::test {

// Environment changes for a child: "NAME=value" sets, "NAME" removes.
using Environment = std::vector<std::string>;

// A child process, started in `folder` with standard error to `errors` and
// standard output to `output`.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const Environment& environment, const std::string& folder,
        const std::string& errors, const std::string& output = "/dev/null") {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
      for (const std::string& change : environment) {
        const auto equals = change.find('=');
        if (equals == std::string::npos) {
          unsetenv(change.c_str());
        } else {
          setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
        }
      }
      if (chdir(folder.c_str()) != 0) _exit(126);
      const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int outputFile = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int nothing = open("/dev/null", O_RDWR);
      if (errorFile < 0 || outputFile < 0 || nothing < 0) _exit(126);
      dup2(errorFile, 2);
      dup2(outputFile, 1);
      dup2(nothing, 0);
      std::vector<char*> argv;
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit status once the child has ended within `limit`; -1 when it is
  // still running then.
  int wait(std::chrono::seconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (running()) {
      if (std::chrono::steady_clock::now() > giveUp) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return *status_;
  }
  // Sends it a signal.
  void signal(int number) const { kill(pid_, number); }

  bool running() {
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !status_;
  }

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An X server in memory, with a display number of its own.
class Xvfb {
 public:
  Xvfb() {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("cannot make a pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, 1);
      dup2(nothing, 2);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // The server writes its display number and a newline once it takes
    // connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20'000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    if (c == '\n' && !number.empty()) display_ = ":" + number;
    close(ready[0]);
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // Empty when the server did not start (Xvfb is missing).
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// xdotool on that display; returns its exit status.
inline int xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " timeout 30 xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

// The program's window, once it shows (0 if it never does within 60 s).
inline unsigned long findWindow(const std::string& display) {
  // xdotool gives up at an X error when a window goes away while it looks
  // (the last run's, closing): it is asked again until the minute is out.
  const std::string command =
      "DISPLAY=" + display + " timeout 10 xdotool search --sync --onlyvisible --name '^Varlok' 2> /dev/null";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return 0;
    unsigned long window = 0;
    const bool found = std::fscanf(out, "%lu", &window) == 1;
    pclose(out);
    if (found) return window;
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

// What a window manager does when the player clicks the close button: asks
// the window to close itself.
inline void askToClose(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return;
  // A window already gone is no failure of the test's own process.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XCloseDisplay(x);
}

// What another program may do to the window: destroy it outright.
inline void destroyWindow(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XDestroyWindow(x, window);
  XSync(x, False);
  XCloseDisplay(x);
}

// Gives the keyboard focus to a window, or to none at all (window 0), as a
// window manager does when the player clicks elsewhere.
inline void setFocus(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XSetInputFocus(x, window == 0 ? None : window, RevertToNone, CurrentTime);
  XCloseDisplay(x);
}

// A window manager on the display, as a desktop has one: it draws frames,
// keeps the windows' minimum sizes, minimises and gives the focus.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, 1);
      dup2(nothing, 2);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it owns the screen's window manager selection.
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return;
    const Atom selection = XInternAtom(x, "WM_S0", False);
    for (int tries = 0; tries < 200 && !ready_; ++tries) {
      ready_ = XGetSelectionOwner(x, selection) != None;
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(x);
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ready() const { return ready_; }

 private:
  pid_t pid_ = 0;
  bool ready_ = false;
};

// A window's own area on the screen, and the frame the window manager put
// around it.
struct Placed {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  long frameLeft = 0;
  long frameRight = 0;
  long frameTop = 0;
  long frameBottom = 0;
};

inline Placed placed(const std::string& display, unsigned long window) {
  Placed found;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return found;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) != 0) {
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &found.x, &found.y, &child);
    found.width = attributes.width;
    found.height = attributes.height;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (count == 4) {
      const auto* extents = reinterpret_cast<const long*>(data);
      found.frameLeft = extents[0];
      found.frameRight = extents[1];
      found.frameTop = extents[2];
      found.frameBottom = extents[3];
    }
    XFree(data);
  }
  XCloseDisplay(x);
  return found;
}

// The window's title as the window manager shows it.
inline std::string titleOf(const std::string& display, unsigned long window) {
  std::string title;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return title;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  char* name = nullptr;
  if (XFetchName(x, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  XCloseDisplay(x);
  return title;
}

// The window's class (WM_CLASS), by which a desktop ties it to its menu
// entry.
inline std::string classOf(const std::string& display, unsigned long window) {
  std::string found;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return found;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XClassHint hint{};
  if (XGetClassHint(x, window, &hint) != 0) {
    if (hint.res_class != nullptr) found = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XCloseDisplay(x);
  return found;
}

// What one window shows, as the server's bytes; empty once the window is
// gone. (Copied whole rather than pixel by pixel, to leave the processor to
// the program under test.)
inline std::vector<char> grabWindow(const std::string& display, unsigned long window) {
  std::vector<char> bytes;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return bytes;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) != 0) {
    if (XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
      bytes.assign(image->data, image->data + static_cast<std::ptrdiff_t>(image->bytes_per_line) * image->height);
      XDestroyImage(image);
    }
  }
  XCloseDisplay(x);
  return bytes;
}

// What the screen shows, every pixel.
inline std::vector<unsigned long> grabScreen(const std::string& display) {
  std::vector<unsigned long> pixels;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return pixels;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, root, &attributes);
  if (XImage* image = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
    for (int y = 0; y < attributes.height; ++y) {
      for (int column = 0; column < attributes.width; ++column) pixels.push_back(XGetPixel(image, column, y));
    }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return pixels;
}

// Waits until `done` holds, checking every 100 ms, at most `limit`.
template <typename Test>
bool waitUntil(std::chrono::seconds limit, Test done) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace varlok::test
