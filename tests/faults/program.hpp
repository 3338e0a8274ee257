#pragma once
// The program itself as a child process, for faults that need a whole
// process: a file-size limit, a signal, standard output on a pipe.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace varlok::faults {

struct ProgramOptions {
  std::optional<rlim_t> fileSizeLimit{};  // RLIMIT_FSIZE, with SIGXFSZ ignored: writes past it fail (EFBIG)
  bool outputToPipe = false;              // standard output a pipe nobody reads (else /dev/null)
};

// Runs in `folder`, with standard error to its stderr.txt.
class Program {
 public:
  Program(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
          const ProgramOptions& options = {}) {
    int pipeEnds[2] = {-1, -1};
    if (options.outputToPipe && pipe(pipeEnds) != 0) throw std::runtime_error("cannot make a pipe");
    const std::string errors = (folder / "stderr.txt").string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      if (options.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      }
      const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int nothing = open("/dev/null", O_RDWR);
      if (errorFile < 0 || nothing < 0) _exit(126);
      dup2(errorFile, 2);
      dup2(options.outputToPipe ? pipeEnds[1] : nothing, 1);
      dup2(nothing, 0);
      std::vector<char*> argv;
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (options.outputToPipe) {
      close(pipeEnds[1]);
      readEnd_ = pipeEnds[0];
    }
  }
  ~Program() {
    if (!status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (readEnd_ >= 0) close(readEnd_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void send(int signal) const { kill(pid_, signal); }

  // The exit status, or 128 + the signal that ended it; -1 if it runs on
  // past `limit`.
  int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!status_) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      } else if (std::chrono::steady_clock::now() > giveUp) {
        return -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return *status_;
  }

 private:
  pid_t pid_ = 0;
  int readEnd_ = -1;
  std::optional<int> status_;
};

}  // namespace varlok::faults
