// One language for what a user reads: every --help, every refusal of a bad command line and
// the operating system's errors are Russian (the system's own text kept after, in brackets);
// texts about the link name the link that was used.
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_fixture.hpp"

namespace {

using vq::test::Cli;

bool has_cyrillic(const std::string& s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    if ((a == 0xD0 || a == 0xD1) && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

// The subcommands listed under "Команды:" in a help text.
std::vector<std::string> subcommands_of(const std::string& help) {
  std::vector<std::string> names;
  const auto at = help.find("\nКоманды:\n");
  if (at == std::string::npos) return names;
  static const std::regex line(R"(\n  ([a-z0-9-]+) )");
  const std::string rest = help.substr(at);
  for (std::sregex_iterator it(rest.begin(), rest.end(), line), end; it != end; ++it) names.push_back((*it)[1]);
  return names;
}

TEST_F(Cli, EveryHelpIsRussian) {
  std::vector<std::string> commands = {""};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const auto r = run(commands[i] + " --help");
    ASSERT_EQ(r.status, 0) << commands[i];
    for (const char* english : {"Print this help", "Usage", "Options", "REQUIRED", "Subcommands", "Positionals",
                                "TEXT", "INT", "Display program version"})
      EXPECT_EQ(r.out.find(english), std::string::npos) << commands[i] << ": " << english << "\n" << r.out;
    // Each option, argument and subcommand row says what it is in Russian.
    std::size_t described = 0;
    for (std::size_t at = 0; (at = r.out.find("\n  ", at)) != std::string::npos; ++at) {
      const auto end = r.out.find('\n', at + 1);
      const std::string row = r.out.substr(at + 1, end - at - 1);
      if (row.size() > 2 && row[2] != ' ') {
        ++described;
        // The row's words and, when long, the lines after it.
        const auto next = r.out.find("\n  ", end);
        EXPECT_TRUE(has_cyrillic(r.out.substr(at, next == std::string::npos ? std::string::npos : next - at)))
            << commands[i] << ": " << row;
      }
    }
    EXPECT_GT(described, 0u) << commands[i];
    for (const auto& sub : subcommands_of(r.out)) commands.push_back(commands[i].empty() ? sub : commands[i] + " " + sub);
  }
  // Every command was reached: the top, its subcommands and theirs.
  EXPECT_GT(commands.size(), 20u);
}

TEST_F(Cli, ABadCommandLineIsRefusedInRussian) {
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      {"", "не указана команда"},
      {"config get", "не задан обязательный аргумент ФАЙЛ"},
      {"--device sim config read", "не задан обязательный параметр --output"},
      {"config show a.cfg b.cfg", "лишнее в командной строке: b.cfg"},
      {"--timeout abc identify", "неверное значение параметра --timeout: abc"},
      {"--pacing fast identify", "--pacing: допустимы значения panel, none, получено «fast»"},
      {"sim serve --listen tcp:127.0.0.1:0 --chunk 300", "--chunk: нужно число от 1 до 254, получено «300»"},
      {"config show --device", "нет значения у параметра --device"},
      {"log export x.rpt", "нужен один из параметров --html, --xlsx или --csv"},
      {"log show --json --csv j.rpt", "параметры --csv и --json несовместимы"},
      {"identfy", "неизвестная команда identfy"},
      {"--devcie sim identify", "неизвестный параметр --devcie"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(std::string("vantorq-cli: ") + c.reason + "\n"), std::string::npos) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find("Справка: vantorq-cli --help"), std::string::npos) << c.args;
    for (const char* english : {"required", "expected", "Run with", "convert", "not in"})
      EXPECT_EQ(r.err.find(english), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST_F(Cli, SystemErrorsAreSaidInRussianWithTheSystemsText) {
  const std::string missing = (dir / "no-such.cfg").string();
  const struct {
    std::string args;
    const char* said;
  } cases[] = {
      {"config show " + missing, "нет такого файла или папки (No such file or directory)"},
      {"log show " + (dir / "no-such.rpt").string(), "нет такого файла или папки (No such file or directory)"},
      {"config show " + dir.string(), "это папка"},
      {"--device sim --trace " + (dir / "no" / "t.txt").string() + " identify",
       "нет такого файла или папки (No such file or directory)"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
  }
}

// The virtual panel and a bridge are no USB line; USB keeps the panel's own words.
TEST_F(Cli, TextsAboutTheLinkNameTheLinkUsed) {
  const auto sim = run("--device sim --trace " + (dir / "t.txt").string() + " config read -o " + (dir / "a.cfg").string());
  ASSERT_EQ(sim.status, 0) << sim.err;
  EXPECT_NE(sim.err.find("Обнаружен прибор марки Сорвел: встроенный виртуальный прибор!"), std::string::npos) << sim.err;
  EXPECT_EQ(sim.err.find("USB"), std::string::npos) << sim.err;

  vq::test::ServedPanel served({"--listen", "unix:" + (dir / "p.sock").string()});
  const auto bridge = run("--device " + served.uri() + " log read -o " + (dir / "j.rpt").string());
  ASSERT_EQ(bridge.status, 0) << bridge.err;
  EXPECT_NE(bridge.err.find("Обнаружен прибор марки Сорвел: мост " + served.uri() + "!"), std::string::npos)
      << bridge.err;
  EXPECT_EQ(bridge.err.find("USB"), std::string::npos) << bridge.err;
}

}  // namespace
