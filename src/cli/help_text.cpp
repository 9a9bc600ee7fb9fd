/*
 * Puts CLI11's help and command-line errors into Russian. use_russian_help installs a formatter
 * with translated labels, a 34-character name column, the help flag and an exit-code footer.
 * name_help_groups walks the whole command tree, renaming the default option group and value
 * types, so it must run after every option exists. command_line_failure maps each CLI11 error kind
 * to a Russian sentence by cutting pieces out of its English text. one_of and in_range build
 * validators whose refusals are in Russian.
 */
#include "cli/help_text.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace vq::cli {
namespace {

// Replaces CLI11's default "Options" group title.
constexpr std::string_view kOptions = "Параметры";

// The part of CLI11's text after its first ": " (the words the user typed), or all of it.
std::string after_colon(const std::string& what) {
  const auto at = what.find(": ");
  // For example "Could not convert: --n = x" gives "--n = x".
  return at == std::string::npos ? what : what.substr(at + 2);
}

std::string before(const std::string& what, std::string_view tail) {
  // For example before("--dir is required", " is required") gives "--dir".
  const auto at = what.find(tail);
  return at == std::string::npos ? what : what.substr(0, at);
}

// Any other kind name passes unchanged.
std::string russian_type(const std::string& type) {
  if (type == "TEXT") return "ТЕКСТ";
  if (type == "INT" || type == "UINT") return "ЧИСЛО";
  if (type == "FLOAT") return "ЧИСЛО";
  return type;
}

void name_groups(CLI::App& app) {
  for (CLI::Option* o : app.get_options()) {
    if (o->get_group() == "Options") o->group(std::string(kOptions));
    // An argument's name says what it is (ФАЙЛ, КЛЮЧ); an option's value gets its kind.
    if (!o->nonpositional()) o->type_name("");
    else if (!o->get_type_name().empty()) o->type_name(russian_type(o->get_type_name()));
  }
  // The empty filter returns every subcommand, so the whole tree is renamed recursively.
  for (CLI::App* sub : app.get_subcommands({})) name_groups(*sub);
}

// Characters on the screen, not bytes: Cyrillic takes two bytes a letter.
std::size_t screen_width(std::string_view s) {
  std::size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Файл" is 8 bytes but 4
  // characters. Every character is treated as one column wide.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// CLI11's layout with columns counted in characters and long descriptions wrapped.
class RussianFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool is_positional) const override {
    const std::string name = "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
    return row(name, make_option_desc(opt));
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    return row("  " + sub->get_display_name(true), sub->get_description());
  }

 private:
  // The full line width in characters, the name column included.
  static constexpr std::size_t kLine = 100;

  std::string row(const std::string& name, const std::string& description) const {
    const std::size_t column = get_column_width();
    std::string out = name;
    if (description.empty()) return out + "\n";
    // A name as wide as the column or wider puts the description on the next line, indented to the
    // column. A 13-character name instead gets 21 spaces of padding.
    if (screen_width(name) >= column) out += "\n" + std::string(column, ' ');
    else out += std::string(column - screen_width(name), ' ');
    std::size_t used = column;
    bool first = true;
    std::size_t at = 0;
    // Words are split on single spaces, so a double space yields an empty word.
    while (at < description.size()) {
      auto end = description.find(' ', at);
      if (end == std::string::npos) end = description.size();
      const std::string word = description.substr(at, end - at);
      // A word that begins a line is never wrapped, so a word longer than the line overflows
      // rather than looping forever.
      if (!first && used + 1 + screen_width(word) > kLine) {
        out += "\n" + std::string(column, ' ');
        used = column;
        first = true;
      }
      if (!first) {
        out += ' ';
        ++used;
      }
      out += word;
      used += screen_width(word);
      first = false;
      // On the last word, end equals the size, so at passes the size and the loop ends.
      at = end + 1;
    }
    return out + "\n";
  }
};

}  // namespace

void use_russian_help(CLI::App& app) {
  auto f = std::make_shared<RussianFormatter>();
  f->label("Usage", "Использование");
  f->label("OPTIONS", "ПАРАМЕТРЫ");
  f->label("SUBCOMMAND", "КОМАНДА");
  f->label("SUBCOMMANDS", "КОМАНДЫ");
  f->label("Positionals", "Аргументы");
  f->label("REQUIRED", "ОБЯЗАТЕЛЬНО");
  f->label("Needs", "Требует");
  f->label("Excludes", "не вместе с");
  f->label("Env", "Переменная");
  f->column_width(34);
  app.formatter(f);
  app.set_help_flag("-h,--help", "Показать эту справку и выйти");
  app.group("Команды");
  // The exit codes listed here must match report_failure's 1 and 130.
  app.footer("Коды выхода: 0 — успех, 1 — ошибка (config diff: файлы различаются), 2 — неверная командная строка, "
             "130 — прервано Ctrl+C.");
}

void name_help_groups(CLI::App& app) { name_groups(app); }

std::string command_line_failure(const CLI::Error& e) {
  const std::string what = e.what();
  const std::string kind = e.get_name();
  if (kind == "RequiredError") {
    // A missing subcommand can only be told apart by its text.
    if (what.starts_with("A subcommand") || what.find("subcommands") != std::string::npos) return "не указана команда";
    const std::string name = before(what, " is required");
    // A leading "-" marks an option, anything else a positional argument; "--dir" gives "не задан
    // обязательный параметр --dir".
    return (name.starts_with("-") ? "не задан обязательный параметр " : "не задан обязательный аргумент ") + name;
  }
  // CLI11 names this error after the command it happened in, so it is told by its text.
  if (what.starts_with("The following argument")) return "лишнее в командной строке: " + after_colon(what);
  if (kind == "ConversionError") {
    if (what.starts_with("Could not convert: ")) {
      const std::string rest = after_colon(what);  // "NAME = VALUES"
      // With rest "--n = x", eq is 3, which yields "--n" and "x".
      const auto eq = rest.find(" = ");
      if (eq != std::string::npos) return "неверное значение параметра " + rest.substr(0, eq) + ": " + rest.substr(eq + 3);
    }
    return "неверное значение (" + what + ")";
  }
  if (kind == "ArgumentMismatch") return "нет значения у параметра " + before(what, ":");
  if (kind == "ValidationError") return what;  // our checks' texts are Russian: "--name: why"
  if (kind == "RequiresError") return "параметр " + before(what, " requires ") + " требует " + after_colon(what);
  if (kind == "ExcludesError") {
    const auto at = what.find(" excludes ");
    // 10 is the length of " excludes ", so "--a excludes --b" yields "--a" and "--b".
    if (at != std::string::npos) return "параметры " + what.substr(0, at) + " и " + what.substr(at + 10) + " несовместимы";
    return "параметры несовместимы (" + what + ")";
  }
  return "неверная командная строка (" + what + ")";
}

CLI::Validator one_of(std::initializer_list<std::string> values) {
  std::vector<std::string> allowed(values);
  // Matching is exact and case-sensitive. An empty return means the value is valid, and the empty
  // description adds nothing to the help.
  return CLI::Validator(
      [allowed](std::string& value) -> std::string {
        std::string list;
        for (const auto& a : allowed) {
          if (a == value) return {};
          list += (list.empty() ? "" : ", ") + a;
        }
        return "допустимы значения " + list + ", получено «" + value + "»";
      },
      "");
}

CLI::Validator in_range(long long low, long long high) {
  return CLI::Validator(
      [low, high](std::string& value) -> std::string {
        long long n = 0;
        std::size_t used = 0;
        try {
          // Base 0 accepts decimal, hex such as "0x10" (16) and octal with a leading 0.
          n = std::stoll(value, &used, 0);
        } catch (const std::exception&) {
          // Non-numbers and values outside long long both throw, and are turned into a refusal
          // here.
          used = 0;
        }
        // Trailing characters are refused: "08" parses only "0" (used 1 of 2) and "12abc" stops at
        // "a".
        if (used == 0 || used != value.size() || n < low || n > high)
          return "нужно число от " + std::to_string(low) + " до " + std::to_string(high) + ", получено «" + value +
                 "»";
        return {};
      },
      "");
}

}  // namespace vq::cli
