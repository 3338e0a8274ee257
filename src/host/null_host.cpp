/*
 * Gives the silent host its wait, a blocking 20 ms sleep.
 */
#include <chrono>
#include <thread>

#include "host/host.hpp"

namespace varlok {

void NullHost::wait() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace varlok
