// vantorq-cli on a terminal (a pseudo-terminal carries both stdout and stderr, as a user's
// does): what follows the progress bar starts a line of its own, Ctrl+C included, and a
// closing line the status already showed is not said twice.
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_fixture.hpp"

namespace {

class Terminal : public vq::test::Cli {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    Cli::TearDown();
  }

  void start(std::vector<std::string> args) {
    std::string path = VQ_CLI_PATH;
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::execv(path.c_str(), argv.data());
      ::_exit(127);
    }
  }
  // Reads what the program shows until `text` appears (true) or it closes the terminal.
  bool read_until(const std::string& text) {
    while (text.empty() || shown.find(text) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 120000) <= 0) return false;  // a hung program fails, it does not block the run
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;  // EIO: every end of the terminal is closed
      shown.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Ctrl+C typed at the terminal: the line discipline echoes ^C and signals the program.
  void interrupt() { ASSERT_EQ(::write(master_, "\x03", 1), 1); }
  int finish() {
    read_until("");
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The text at `at` begins a line: the screen's line is fresh or was just erased.
  bool starts_a_line(std::size_t at) const {
    if (at == 0 || shown[at - 1] == '\n') return true;
    const std::string erase = "\r\033[K";
    return at >= erase.size() && shown.compare(at - erase.size(), erase.size(), erase) == 0;
  }

  std::string shown;

 private:
  pid_t pid_ = 0;
  int master_ = -1;
};

TEST_F(Terminal, CtrlCAndTheReasonStartTheirOwnLines) {
  // Typed while the bar is drawn, and while a status line stands with no bar under it.
  for (const std::string at : {"%", "Связь успешно установлена!"}) {
    shown.clear();
    // With the real panel's waits a read of all tables takes about a minute.
    start({"--device", "sim", "--pacing", "panel", "config", "read", "-o", (dir / "x.cfg").string()});
    ASSERT_TRUE(read_until(at)) << shown;
    interrupt();
    EXPECT_EQ(finish(), 130) << shown;
    for (const char* text : {"Прерывание:", "vantorq-cli: "}) {
      const auto where = shown.find(text);
      ASSERT_NE(where, std::string::npos) << text << "\n" << shown;
      EXPECT_TRUE(starts_a_line(where)) << at << ": " << text << " follows: "
                                        << shown.substr(where > 60 ? where - 60 : 0, std::min<std::size_t>(where, 60));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.cfg"));
  }
}

TEST_F(Terminal, AFailureDuringTheBarStartsItsOwnLine) {
  auto served = std::make_unique<vq::test::ServedPanel>(
      std::vector<std::string>{"--listen", "unix:" + (dir / "p.sock").string()});
  start({"--device", served->uri(), "--pacing", "panel", "config", "read", "-o", (dir / "x.cfg").string()});
  ASSERT_TRUE(read_until("%")) << shown;
  served.reset();  // the panel goes away in the middle of the read
  EXPECT_EQ(finish(), 1) << shown;
  const auto where = shown.find("vantorq-cli: ");
  ASSERT_NE(where, std::string::npos) << shown;
  EXPECT_TRUE(starts_a_line(where)) << shown.substr(where > 60 ? where - 60 : 0, std::min<std::size_t>(where, 60));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.cfg"));
}

TEST_F(Terminal, AClosingLineTheStatusShowedIsSaidOnce) {
  const auto cfg = demo_cfg();
  const auto file = dir / "630M_2_4_8.tsk";
  {
    std::ofstream f(file, std::ios::binary);
    for (int b : {0x76, 0x02, 0x61, 0x00, 2, 4, 8}) f.put(static_cast<char>(b));
    for (int i = 0; i < 500; ++i) f.put(static_cast<char>(i));
  }
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--device", "sim", "config", "write", "--no-backup", cfg.string()}, "Запись настроек в прибор успешно завершена."},
      {{"--device", "sim", "firmware", "write", "--yes", file.string()}, "Обновление ПО успешно завершено!"},
  };
  for (const auto& c : cases) {
    shown.clear();
    start(c.args);
    EXPECT_EQ(finish(), 0) << shown;
    std::size_t times = 0;
    for (std::size_t at = 0; (at = shown.find(c.line, at)) != std::string::npos; at += c.line.size()) ++times;
    EXPECT_EQ(times, 1u) << shown;
  }
}

}  // namespace
