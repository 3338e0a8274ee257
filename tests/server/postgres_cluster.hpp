#pragma once
// A throwaway PostgreSQL cluster: made by Debian's initdb in a temporary
// folder, started by pg_ctl on a free local port with its socket in that
// folder, stopped and removed at the end. initdb refuses root, so a test run
// as root runs them as the "postgres" user that Debian's package makes.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "free_port.hpp"
#include "support/temp_dir.hpp"

namespace varlok::test {

class PostgresCluster {
 public:
  // The newest installed server's programs, or nothing.
  static std::optional<std::filesystem::path> programs() {
    std::optional<std::filesystem::path> newest;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
      const auto bin = entry.path() / "bin";
      if (!std::filesystem::exists(bin / "initdb") || !std::filesystem::exists(bin / "pg_ctl")) continue;
      if (!newest ||
          std::stoi(entry.path().filename().string()) > std::stoi(newest->parent_path().filename().string())) {
        newest = bin;
      }
    }
    return newest;
  }

  PostgresCluster() : bin_(*programs()), port_(freePort()) {
    if (getuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (user == nullptr) throw std::runtime_error("running as root, and there is no user 'postgres' to run initdb");
      if (chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot give " + folder_.path().string() + " to 'postgres'");
      }
      asUser_ = "runuser -u postgres -- ";
    }
    run(asUser_ + quoted(bin_ / "initdb") + " -D " + quoted(data()) +
        " -U varlok -A trust -E UTF8 --locale=C --no-sync --no-instructions");
    run(asUser_ + quoted(bin_ / "pg_ctl") + " -D " + quoted(data()) + " -l " + quoted(folder_.path() / "log") +
        " -w -t 60 -o '-p " + std::to_string(port_) + " -k " + folder_.path().string() +
        " -c listen_addresses=127.0.0.1 -c fsync=off' start");
    started_ = true;
  }
  ~PostgresCluster() {
    if (started_) {
      std::system(
          (asUser_ + quoted(bin_ / "pg_ctl") + " -D " + quoted(data()) + " -m immediate -w stop > /dev/null 2>&1")
              .c_str());
    }
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A new, empty database of the cluster, and its URL.
  std::string newDatabase(const std::string& name) {
    run(quoted(bin_ / "createdb") + " -h 127.0.0.1 -p " + std::to_string(port_) + " -U varlok " + name);
    return url(name);
  }
  std::string url(const std::string& database) const {
    return "postgresql://varlok@127.0.0.1:" + std::to_string(port_) + "/" + database;
  }

 private:
  static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
  std::filesystem::path data() const { return folder_.path() / "data"; }

  void run(const std::string& command) const {
    const std::string log = (folder_.path() / "command.log").string();
    if (std::system((command + " > " + log + " 2>&1").c_str()) != 0) {
      throw std::runtime_error("failed: " + command + "\n" + textOf(log) +
                               (std::filesystem::exists(folder_.path() / "log") ? textOf(folder_.path() / "log") : ""));
    }
  }

  TempDir folder_;
  std::filesystem::path bin_;
  int port_;
  std::string asUser_;
  bool started_ = false;
};

}  // namespace varlok::test
