// varlok: parses the command line and runs the game in a window or headless.
#include <iostream>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "host/command_line.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  varlok::Options options;
  try {
    options = varlok::parseCommandLine(arguments);
  } catch (const varlok::CommandLineError& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 2;
  }
  if (options.help) {
    std::cout << varlok::usage();
    return 0;
  }
  if (options.version) {
    std::cout << "varlok " << VARLOK_VERSION << '\n';
    return 0;
  }
  return varlok::run(options);
}
