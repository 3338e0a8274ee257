#pragma once
// varlok-server run as the tests' own child on a port the system picks, which
// its first line names; stopped with SIGTERM at the end, which it must obey.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace varlok::test {

// Runs the server program with `arguments` to its end: its exit status, its
// standard output and error.
struct Finished {
  int status;
  std::string out;
  std::string err;
};

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {VARLOK_SERVER_BINARY, "--port", "0"});
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    pid_ = spawn(arguments, out[1], errors());
    close(out[1]);
    std::string line;
    char c = 0;
    pollfd waiting{out[0], POLLIN, 0};
    while (poll(&waiting, 1, 20'000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::string lead = "varlok-server: http://127.0.0.1:";
    if (!line.starts_with(lead)) {
      stop();
      throw std::runtime_error("the server did not start: " + line + textOf(errors()));
    }
    port_ = std::stoi(line.substr(lead.size()));
    firstLine_ = line;
  }
  ~ServerProcess() { stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  // What it said when it started listening.
  const std::string& firstLine() const { return firstLine_; }
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30);
    return client;
  }
  // Its standard error so far.
  std::string errorText() const { return textOf(errors()); }

  // Stops it with SIGTERM; its exit status.
  int stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

  static Finished run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VARLOK_SERVER_BINARY);
    TempDir folder;
    const std::string out = folder.file("out");
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = spawn(arguments, outFile, folder.file("err"));
    close(outFile);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(out), textOf(folder.file("err"))};
  }

 private:
  std::string errors() const { return folder_.file("stderr"); }

  static pid_t spawn(const std::vector<std::string>& arguments, int out, const std::string& err) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(errFile, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  TempDir folder_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string firstLine_;
  int status_ = 0;
};

}  // namespace varlok::test
