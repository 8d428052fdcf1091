// Runs wb_lock_probe (tests/kill/lock_probe.cpp), a second program on a program folder, and
// talks to it line by line: what it got of the writer lock, then what each save it is asked
// for did.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wb::test {

class LockProbe {
 public:
  // Starts the probe on `program_folder`, as the user `uid` when given.
  explicit LockProbe(const std::filesystem::path& program_folder, std::optional<unsigned> uid = std::nullopt)
      : LockProbe(uid ? std::vector<std::string>{program_folder.string(), std::to_string(*uid)}
                      : std::vector<std::string>{program_folder.string()}) {}
  // Starts the probe with these arguments (as "land" and a library).
  explicit LockProbe(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<char*> argv{const_cast<char*>("wb_lock_probe")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::execv(WB_LOCK_PROBE, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~LockProbe() { finish(); }
  LockProbe(const LockProbe&) = delete;
  LockProbe& operator=(const LockProbe&) = delete;

  // Its next line of output; empty once it has ended.
  std::string line() {
    std::string s;
    char c;
    while (from_ >= 0 && ::read(from_, &c, 1) == 1 && c != '\n') s += c;
    return s;
  }
  // Asks for a save of the record "XXXX" (X = `letter`) and gives the answer.
  std::string save(char letter) { return ask(std::string(1, letter)); }
  // Sends one line and does not wait for an answer (read it later with line()).
  bool send(const std::string& text) {
    const std::string sent = text + "\n";
    return to_ >= 0 && ::write(to_, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size());
  }
  // Sends one line and gives the answer ("pX": a save that stops at its moment, answered
  // "journaled"; the next line sent lets it go on).
  std::string ask(const std::string& text) {
    const std::string sent = text + "\n";
    if (to_ < 0 || ::write(to_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return {};
    return line();
  }
  // Kills it at once (SIGKILL), as a power cut or a crash ends a program, and waits for it.
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    finish();
  }
  // Ends its input and waits for it; its exit status.
  int finish() {
    if (to_ >= 0) ::close(to_);
    to_ = -1;
    int status = -1;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (from_ >= 0) ::close(from_);
    from_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

}  // namespace wb::test
