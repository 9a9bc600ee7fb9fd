// `vantorq-cli log`: the panel's event log, its .rpt files, the local database and exports.
#include <cstdio>

#include "cli/commands.hpp"
#include "cli/json_output.hpp"
#include "cli/terminal_progress.hpp"
#include "eventlog/csv_export.hpp"
#include "eventlog/decoder.hpp"
#include "eventlog/event_database.hpp"
#include "eventlog/export.hpp"
#include "eventlog/html_export.hpp"
#include "eventlog/journal_reader.hpp"
#include "eventlog/log_file.hpp"
#include "eventlog/xlsx_export.hpp"
#include "shell/data_folders.hpp"
#include "shell/messages.hpp"
#include "util/terminal_text.hpp"

namespace vq::cli {
namespace {

using eventlog::EventRow;

// A single static instance is shared by every log subcommand. Each subcommand binds only the
// fields it uses, so a field that is not bound keeps its default.
struct LogOptions {
  std::string output, input;
  bool csv = false;
  bool json = false;
  std::string db;
  std::optional<std::int64_t> last;
  std::string from, to;
  std::optional<std::string> partition;
  std::vector<std::string> sources;
  std::vector<std::uint32_t> event_ids;
  std::string html, xlsx, csv_out;
  std::string code_word;
  bool open = false;
  bool yes = false;
};

// Keeps the journal, the device record read from the file, and the rows decoded from that same
// journal.
struct LoadedLog {
  eventlog::Journal journal;
  memory::IdentifiedDevice device;
  std::vector<EventRow> rows;
};

// A .rpt file or the older INI journal, told by content; any other file is refused.
Result<LoadedLog> load_log(const std::string& path) {
  // open_journal_file chooses the format from the file's content, not from its extension.
  auto file = eventlog::open_journal_file(path);
  if (!file) return std::unexpected(file.error());
  // The rows start empty and are decoded only after the journal has been moved into out, so the
  // decoding reads the copy that out owns.
  LoadedLog out{std::move(file->journal), file->device, {}};
  // The companion data parsed from the same journal is the second input that decode_journal needs.
  out.rows = eventlog::decode_journal(out.journal, eventlog::parse_companions(out.journal));
  return out;
}

// Decoded texts come from panel or file bytes: nothing in them may steer the terminal.
std::vector<EventRow> printable(std::vector<EventRow> rows) {
  // Only the texts are cleaned; number and event_id are integers and are printed with to_string.
  for (auto& r : rows) {
    r.date_time = terminal_safe(r.date_time);
    for (auto& c : r.columns) c = terminal_safe(c);
  }
  return rows;
}

// The default database's Report folder is made when missing; a file the user names goes only
// into a folder that is there, so a mistyped path is told, not created.
Result<eventlog::EventDatabase> open_database(const GlobalOptions& g, const std::string& db) {
  // An explicit --db path is opened as given; only its folder is checked first.
  if (!db.empty()) {
    // A bare name such as events.db has an empty parent path, which means the current folder, and
    // is accepted.
    const auto folder = std::filesystem::path(db).parent_path();
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be examined is refused as
    // missing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return fail("Нет такой папки: " + folder.string() + " (база событий --db " + db + " не создана)");
    return eventlog::EventDatabase::open_file(db);
  }
  // Without --db, the database is opened in the resolved data folder, where EventDatabase::open
  // makes the Report folder when it is missing.
  const auto dir = shell::resolve_data_dir(g.data_dir);
  return eventlog::EventDatabase::open(dir);
}

// Aligned columns for a terminal; widths in characters, not bytes.
void print_table(const std::vector<EventRow>& rows) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). Thus "Событие", 14 bytes,
  // is 7 wide, and ASCII text is one per byte.
  auto width = [](const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  // w is sized from these seven headings, so the three fixed cells of a row plus its stored
  // columns must not exceed seven.
  const std::vector<std::string> head = {"#", "EventID", shell::msg(15252), "Событие", "Область действия",
                                         "Детализация события", "Источник события"};
  std::vector<std::vector<std::string>> cells;
  cells.push_back(head);
  for (const auto& r : rows) {
    std::vector<std::string> line = {std::to_string(r.number), std::to_string(r.event_id), r.date_time};
    for (const auto& c : eventlog::stored_columns(r)) line.push_back(c);
    cells.push_back(std::move(line));
  }
  std::vector<std::size_t> w(head.size(), 0);
  for (const auto& line : cells)
    for (std::size_t i = 0; i < line.size(); ++i) w[i] = std::max(w[i], width(line[i]));
  for (const auto& line : cells) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      out += line[i];
      // Every cell except the last is padded to its column's widest cell plus two spaces. A 7-wide
      // cell in a 10-wide column gets 5 spaces.
      if (i + 1 < line.size()) out += std::string(w[i] - width(line[i]) + 2, ' ');
    }
    std::printf("%s\n", out.c_str());
  }
}

// ISO 8601 local time, or null for a record without a time stamp.
nlohmann::ordered_json time_json(const eventlog::EventDateTime& t) {
  // A zero time stamp becomes JSON null rather than an all-zero date string.
  if (t.is_zero()) return nullptr;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

nlohmann::ordered_json events_json(const std::vector<EventRow>& rows) {
  auto events = nlohmann::ordered_json::array();
  for (const auto& r : rows) {
    // Elements 0 to 3 are read, so stored_columns must give at least four texts.
    const auto c = eventlog::stored_columns(r);
    events.push_back({{"number", r.number},
                      {"event_id", r.event_id},
                      {"time", time_json(r.when)},
                      {"date_time", r.date_time},
                      {"event", c[0]},
                      {"range", c[1]},
                      {"detail", c[2]},
                      {"source", c[3]}});
  }
  return events;
}

void print_rows(const std::vector<EventRow>& decoded, const LogOptions& o) {
  // JSON takes the decoded texts unchanged because the serializer escapes control characters
  // itself; only table and CSV output go through printable.
  if (o.json) {
    print_json({{"count", decoded.size()}, {"events", events_json(decoded)}});
    return;
  }
  const auto rows = printable(decoded);
  if (o.csv) {
    const std::string text = eventlog::csv_text(rows);
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    print_table(rows);
  }
}

Result<std::chrono::year_month_day> parse_day(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // sscanf returns 3 only when nothing follows the day. A trailing character makes it 4, so
  // "2024-01-05x" is refused. Then day.ok() refuses a month 13 or day 31 in a 30-day month.
  if (std::sscanf(text.c_str(), "%d-%u-%u%c", &y, &m, &d, &tail) == 3) {
    const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (day.ok()) return day;
  }
  return fail("Дата должна иметь вид ГГГГ-ММ-ДД: " + text);
}

int log_read(const GlobalOptions& g, const LogOptions& o) {
  // The output target is checked before the link is opened, so a bad path is refused without a
  // panel session.
  if (auto r = check_output_target(o.output, "файл журнала"); !r) return report_failure(r.error());
  auto ctx = Context::open(g);
  if (!ctx) return report_failure(ctx.error());
  auto& s = (*ctx)->session();
  TerminalProgress progress;
  // The progress display is passed into the read so the terminal shows it while the journal is
  // read.
  auto read = eventlog::read_journal(s, &progress);
  if (!read) return report_failure(read.error());
  // The warnings come from the read and are made terminal-safe, but they do not stop the command.
  for (const auto& w : read->warnings) std::fprintf(stderr, "%s\n", terminal_safe(w).c_str());
  // Copies the found device's type, platform and version into the record saved with the file.
  const memory::IdentifiedDevice device{read->device.device_type, read->device.platform,
                                        {read->device.version[0], read->device.version[1], read->device.version[2]},
                                        0};
  // The file is written before the database is touched, so a database failure still leaves the
  // saved journal.
  if (auto r = eventlog::save_log_file(read->journal, device, o.output); !r) return report_failure(r.error());
  // The rows are decoded with the companions returned by the read, not parsed again from the file.
  const auto rows = eventlog::decode_journal(read->journal, read->companions);
  auto db = open_database(g, o.db);
  if (!db) return report_failure(db.error());
  if (auto r = db->store_rows(rows); !r) return report_failure(r.error());
  progress.finish();
  // The summary goes to the stream summary_stream picks for the output target, and every
  // interpolated text is made terminal-safe.
  std::fprintf(summary_stream(o.output), "%s\nСобытий: %zu. Журнал сохранён в %s, база: %s\n",
               terminal_safe(link::identification_line(read->device)).c_str(), rows.size(),
               terminal_safe(output_name(o.output)).c_str(), terminal_safe(db->file().string()).c_str());
  return 0;
}

// Needs no link: the rows come from the file alone.
int log_show(const LogOptions& o) {
  auto log = load_log(o.input);
  if (!log) return report_failure(log.error());
  print_rows(log->rows, o);
  return 0;
}

int log_import(const GlobalOptions& g, const LogOptions& o) {
  // The file is loaded and decoded before the database is opened, so an unreadable file leaves the
  // database untouched.
  auto log = load_log(o.input);
  if (!log) return report_failure(log.error());
  // Storing replaces the whole current log: an empty journal would only wipe it.
  if (log->rows.empty())
    return report_failure(Error{0,
                                "В файле журнала " + terminal_safe(o.input) +
                                    " нет ни одного события; база событий не изменена",
                                {}});
  auto db = open_database(g, o.db);
  if (!db) return report_failure(db.error());
  if (auto r = db->store_rows(log->rows); !r) return report_failure(r.error());
  std::printf("Событий: %zu, база: %s\n", log->rows.size(), terminal_safe(db->file().string()).c_str());
  return 0;
}

// Builds one filter from every option given; the conditions act together, and an option that is
// not given adds no condition.
int log_query(const GlobalOptions& g, const LogOptions& o) {
  eventlog::EventFilter filter;
  filter.last_events = o.last;  // the database refuses what it cannot take (a count below 1, a reversed period)
  if (!o.from.empty() || !o.to.empty()) {
    // One end of a period alone is refused; both must be given.
    if (o.from.empty() || o.to.empty()) return report_failure(Error{0, "Период задаётся парой --from и --to", {}});
    auto first = parse_day(o.from);
    if (!first) return report_failure(first.error());
    auto last = parse_day(o.to);
    if (!last) return report_failure(last.error());
    // The period is set only after both ends have parsed.
    filter.period = eventlog::DatePeriod{*first, *last};
  }
  if (o.partition) filter.partition = o.partition;
  if (!o.sources.empty()) filter.sources = o.sources;
  if (!o.event_ids.empty()) filter.event_ids = o.event_ids;

  // A query only reads: a database the user may not write is still one they may ask.
  const auto file = o.db.empty() ? eventlog::EventDatabase::file_in(shell::resolve_data_dir(g.data_dir))
                                 : std::filesystem::path(o.db);
  auto db = eventlog::EventDatabase::open_for_reading(file);
  if (!db) return report_failure(db.error());
  // When checked() gives zero, the whole database is listed instead of running an empty filter.
  auto rows = filter.checked() == 0 ? db->show_all() : db->run_filter(filter);
  if (!rows) return report_failure(rows.error());
  // The "nothing found" notice goes to stderr for text output only. JSON still prints a count of 0
  // and an empty array.
  if (rows->empty() && !o.json) std::fprintf(stderr, "%s\n", shell::msg(15264).c_str());
  print_rows(*rows, o);
  return 0;
}

// Writes the targets in the order HTML, XLSX, CSV. A failure returns at once, and files already
// written stay.
int log_export(const LogOptions& o) {
  auto log = load_log(o.input);
  if (!log) return report_failure(log.error());
  // Refused before anything is written; the HTML page always goes to a folder, never to standard
  // output.
  if (is_standard_output(o.xlsx) && is_standard_output(o.csv_out))
    return report_failure(Error{0, "В стандартный вывод можно направить только одну выгрузку: --xlsx - или --csv -", {}});
  if (!o.html.empty()) {
    auto page = eventlog::write_html_report(log->rows, o.html);
    if (!page) return report_failure(page.error());
    std::printf("%s\n", terminal_safe(page->string()).c_str());
    // A failure to open with the desktop program is printed but leaves the exit status at 0.
    if (o.open)
      if (auto r = eventlog::open_with_desktop(*page); !r) std::fprintf(stderr, "%s\n", r.error().full().c_str());
  }
  if (!o.xlsx.empty()) {
    if (auto r = eventlog::write_xlsx(log->rows, o.xlsx); !r) return report_failure(r.error());
    std::fprintf(summary_stream(o.xlsx), "%s\n", terminal_safe(output_name(o.xlsx)).c_str());
    // A workbook written to standard output has no file to open, so --open skips it.
    if (o.open && !is_standard_output(o.xlsx))
      if (auto r = eventlog::open_with_desktop(o.xlsx); !r) std::fprintf(stderr, "%s\n", r.error().full().c_str());
  }
  if (!o.csv_out.empty()) {
    if (auto r = eventlog::write_csv(log->rows, o.csv_out); !r) return report_failure(r.error());
    std::fprintf(summary_stream(o.csv_out), "%s\n", terminal_safe(output_name(o.csv_out)).c_str());
  }
  return 0;
}

int log_fill_test(const GlobalOptions& g, const LogOptions& o) {
  auto ctx = Context::open(g);
  if (!ctx) return report_failure(ctx.error());
  auto& s = (*ctx)->session();
  TerminalProgress progress(false);  // a started fill runs to its end
  auto found = link::connect_panel(s, link::SearchKind::byte_wise, &progress);
  if (!found) return report_failure(found.error());
  // FillDate takes day, month 1..12 and a two-digit year. tm_mon counts from 0, and tm_year counts
  // from 1900, so tm_year 124 gives 24.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const eventlog::FillDate today{tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100};
  if (auto r = eventlog::fill_test_journal(s, o.code_word, today, &progress); !r) return report_failure(r.error());
  progress.finish();
  std::printf("Запись журнала выполнена!\n");
  return 0;
}

int log_erase(const GlobalOptions& g, const LogOptions& o) {
  // The confirmation is checked before any connection, so a missing --yes touches nothing.
  if (!o.yes)
    return report_failure(Error{0, "Стирание всего журнала прибора нужно подтвердить ключом --yes", {}});
  auto ctx = Context::open(g);
  if (!ctx) return report_failure(ctx.error());
  auto& s = (*ctx)->session();
  TerminalProgress progress(false);  // a started erase runs to its end
  auto found = link::connect_panel(s, link::SearchKind::byte_wise, &progress);
  if (!found) return report_failure(found.error());
  if (auto r = eventlog::erase_journal(s, o.code_word, &progress); !r) return report_failure(r.error());
  progress.finish();
  std::printf("Журнал событий прибора стёрт.\n");
  return 0;
}

}  // namespace

// Every callback only stores a lambda in action; it runs after parsing and reads g by reference,
// so g must outlive the call.
void add_log_command(CLI::App& app, const GlobalOptions& g, Action& action) {
  auto* log = app.add_subcommand("log", "Журнал событий прибора, файлы .rpt, локальная база событий и выгрузки");
  // A bare "log" is refused: exactly one subcommand must follow.
  log->require_subcommand(1);
  // Static so the deferred actions can read it after this function has returned.
  static LogOptions o;
  // Adds the same --db option, bound to o.db, to read, import and query.
  auto db_option = [](CLI::App* cmd) {
    cmd->add_option("--db", o.db, "Файл базы событий (по умолчанию Report/meslog.db в папке данных)");
  };

  auto* read = log->add_subcommand("read", "Прочитать журнал событий из прибора, сохранить его в файл и занести в базу");
  read->add_option("-o,--output", o.output, "Файл журнала для записи (.rpt); - — стандартный вывод")->required();
  db_option(read);
  read->callback([&g, &action] { action = [&g] { return log_read(g, o); }; });

  auto* show = log->add_subcommand("show", "Показать события файла журнала");
  show->add_option("ФАЙЛ", o.input, "Файл журнала (.rpt или журнал старого формата INI)")->required();
  // excludes makes --csv together with --json a command-line error.
  show->add_flag("--csv", o.csv, "CSV вместо выровненной таблицы")
      ->excludes(show->add_flag("--json", o.json, "Документ JSON вместо таблицы"));
  show->callback([&action] { action = [] { return log_show(o); }; });

  auto* import = log->add_subcommand("import", "Занести события файла журнала в базу");
  import->add_option("ФАЙЛ", o.input, "Файл журнала")->required();
  db_option(import);
  import->callback([&g, &action] { action = [&g] { return log_import(g, o); }; });

  auto* query = log->add_subcommand("query", "События из базы; несколько условий отбора действуют вместе");
  db_option(query);
  query->add_option("--last", o.last, "Последние N событий");
  query->add_option("--from", o.from, "Первый день, ГГГГ-ММ-ДД");
  query->add_option("--to", o.to, "Последний день, ГГГГ-ММ-ДД");
  query->add_option("--partition", o.partition, "Область действия (имя раздела) равна ИМЕНИ");
  query->add_option("--source", o.sources, "Источник начинается с ПРЕФИКСА; можно повторять");
  query->add_option("--event-id", o.event_ids, "Код события; можно повторять");
  query->add_flag("--csv", o.csv, "CSV вместо выровненной таблицы")
      ->excludes(query->add_flag("--json", o.json, "Документ JSON вместо таблицы"));
  query->callback([&g, &action] { action = [&g] { return log_query(g, o); }; });

  auto* exp = log->add_subcommand("export", "Выгрузить события файла журнала в HTML, книгу Excel или CSV");
  exp->add_option("ФАЙЛ", o.input, "Файл журнала")->required();
  auto* html = exp->add_option("--html", o.html, "Папка для страницы HTML (имя — по дате и времени)");
  auto* xlsx = exp->add_option("--xlsx", o.xlsx, "Книга для записи (.xlsx); - — стандартный вывод");
  auto* csv = exp->add_option("--csv", o.csv_out, "Файл CSV для записи; - — стандартный вывод");
  exp->add_flag("--open", o.open, "Открыть страницу или книгу программой, назначенной в системе");
  // count() tells whether each target option was given. Throwing ValidationError here turns a
  // missing target into a command-line refusal caught in main.
  exp->callback([&action, html, xlsx, csv] {
    if (html->count() + xlsx->count() + csv->count() == 0)
      throw CLI::ValidationError("нужен один из параметров --html, --xlsx или --csv");
    action = [] { return log_export(o); };
  });

  auto* fill = log->add_subcommand("fill-test", "Заполнить журнал прибора 9900 тестовыми событиями");
  // The code word is required at parse time for both fill-test and erase.
  fill->add_option("--code-word", o.code_word, "Кодовое слово сервисных функций")->required();
  fill->callback([&g, &action] { action = [&g] { return log_fill_test(g, o); }; });

  auto* erase = log->add_subcommand("erase", "Стереть журнал прибора (те места, что заполняет тестовая запись)");
  erase->add_option("--code-word", o.code_word, "Кодовое слово сервисных функций")->required();
  erase->add_flag("--yes", o.yes, "Подтверждение: стёртые события не восстановить");
  erase->callback([&g, &action] { action = [&g] { return log_erase(g, o); }; });
}

}  // namespace vq::cli
