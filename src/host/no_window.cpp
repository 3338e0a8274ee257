/*
 * Stands in for the window: opening one always throws, and the sending settings are defaults, the
 * path unread.
 */
#include "host/window.hpp"

namespace varlok {

std::unique_ptr<Host> openWindow(const WindowOptions&, bool) {
  throw NoWindow("cannot open a window: this build has none; --headless runs without one");
}

SendingSettings sendingSettings(const std::filesystem::path&) { return {}; }

}  // namespace varlok
