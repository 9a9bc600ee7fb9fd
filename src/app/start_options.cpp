/*
 * Turns the command line into StartOptions with QCommandLineParser. OptionSet declares every
 * option once and is used both for parsing and for the help text, so the two always list the same
 * options. Values are checked as they are read, and the first bad one ends parsing with an error
 * text. A bare /gentranstable word is recognised on its own, apart from the parser.
 */
#include "app/start_options.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "link/rs485/adapter.hpp"
#include "link/usb_transport.hpp"
#include "shell/ui/qt_text.hpp"
#include "shell/ui/ui_services.hpp"

namespace vq::gui {
namespace {

const QString kGenTransTable = QStringLiteral("/gentranstable");

// Accepts usb, sim, sim:empty, unix: with a non-empty path, and tcp: with a host and a port from 1
// to 65535. The port follows the last colon, which must come after position 4: "tcp:h:502" passes,
// while "tcp::80" (colon at 4, empty host) and "tcp:80" fail.
bool valid_device(const QString& uri) {
  if (uri == QLatin1String("usb") || uri == QLatin1String("sim") || uri == QLatin1String("sim:empty")) return true;
  if (uri.startsWith(QLatin1String("unix:"))) return uri.size() > 5;
  if (uri.startsWith(QLatin1String("tcp:"))) {
    const qsizetype colon = uri.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = uri.mid(colon + 1).toInt(&ok);
    return colon > 4 && ok && port > 0 && port < 65536;
  }
  return false;
}

}  // namespace

// Only an exact /gentranstable as the first argument after the program name counts.
bool is_gentranstable(const QStringList& args) { return args.size() > 1 && args.at(1) == kGenTransTable; }

// Returns whether the path was shown, so the caller can tell that the special start was
// recognised.
bool announce_program_path(const QStringList& args, const QString& program_path) {
  if (!is_gentranstable(args)) return false;
  ui().show_message(nullptr, BoxIcon::information, kGenTransTable, program_path);
  return true;
}

namespace {
// A fresh set of option objects per parser; the device option defaults to "usb", so value() is
// never empty for it.
struct OptionSet {
  QCommandLineOption device{QStringLiteral("device"),
                            QStringLiteral("Где прибор: usb, sim (виртуальный прибор), sim:empty, tcp:ХОСТ:ПОРТ, unix:ПУТЬ."),
                            QStringLiteral("URI"), QStringLiteral("usb")};
  QCommandLineOption data_dir{QStringLiteral("data-dir"), QStringLiteral("Папка данных (Conf, Base, Report, Help)."),
                              QStringLiteral("ПАПКА")};
  QCommandLineOption pacing{QStringLiteral("pacing"), QStringLiteral("Паузы протокола: panel (как нужно настоящему прибору) или none."),
                            QStringLiteral("panel|none")};
  QCommandLineOption timeout{QStringLiteral("timeout"), QStringLiteral("Время ожидания ответа, мс."),
                             QStringLiteral("МС")};
  QCommandLineOption trace{QStringLiteral("trace"), QStringLiteral("Писать протокол обмена в файл."),
                           QStringLiteral("ФАЙЛ")};
  QCommandLineOption usb_id{QStringLiteral("usb-id"), QStringLiteral("VID:PID прибора (шестнадцатеричные); можно повторять. Без него "
                                           "действует переменная VANTORQ_USB_IDS, без неё — «Настройки программы» → «Система»."),
                            QStringLiteral("VID:PID")};
  QCommandLineOption rs485{QStringLiteral("rs485"),
                           QStringLiteral("Адаптер USB-RS-485 для модуля реле: ftdi, ftdi:НОМЕР, serial:ПУТЬ или sim (виртуальный модуль)."),
                           QStringLiteral("URI")};
  QCommandLineOption portable{QStringLiteral("portable"), QStringLiteral("Файл настроек рядом с программой.")};
  QCommandLineOption exit_when_shown{QStringLiteral("exit-when-shown"),
                                     QStringLiteral("Выйти, как только показано стартовое окно.")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Справка по параметрам.")};
  QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Версия программы.")};

  // exit-when-shown is accepted but left out of the help; registering /gentranstable as a
  // positional argument lets the parser accept it.
  void add_to(QCommandLineParser& parser) {
    exit_when_shown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({device, data_dir, pacing, timeout, trace, usb_id, rs485, portable, exit_when_shown, help, version});
    parser.addPositionalArgument(kGenTransTable, QStringLiteral("Показать полный путь программы."),
                                 QStringLiteral("[/gentranstable]"));
  }
};
}  // namespace

// Parsing fails on the first problem: unknown options, a bad device, pacing other than panel or
// none, a timeout that is not a positive integer (for example "0" or "abc"), a USB id that
// link::parse_usb_id rejects, or an adapter that parse_adapter_uri rejects. Accepted USB ids are
// kept as the original text, and "sim" skips adapter parsing.
Result<StartOptions> parse_start_options(const QStringList& args) {
  QCommandLineParser parser;
  OptionSet set;
  set.add_to(parser);
  if (!parser.parse(args)) return fail(to_std(parser.errorText()));
  StartOptions o;
  o.help = parser.isSet(set.help);
  const QString device = parser.value(set.device);
  if (!valid_device(device))
    return fail("Неизвестный прибор \"" + to_std(device) + "\": нужно usb, sim, sim:empty, tcp:ХОСТ:ПОРТ или unix:ПУТЬ");
  o.device = to_std(device);
  if (parser.isSet(set.data_dir)) o.data_dir = std::filesystem::path(to_std(parser.value(set.data_dir)));
  if (parser.isSet(set.pacing)) {
    const QString pacing = parser.value(set.pacing);
    if (pacing != QLatin1String("panel") && pacing != QLatin1String("none"))
      return fail("Неизвестный режим пауз \"" + to_std(pacing) + "\": нужно panel или none");
    o.pacing = to_std(pacing);
  }
  if (parser.isSet(set.timeout)) {
    bool ok = false;
    const int ms = parser.value(set.timeout).toInt(&ok);
    if (!ok || ms <= 0) return fail("Время ожидания должно быть положительным числом миллисекунд: " + to_std(parser.value(set.timeout)));
    o.timeout_ms = ms;
  }
  if (parser.isSet(set.trace)) o.trace_file = to_std(parser.value(set.trace));
  for (const QString& id : parser.values(set.usb_id)) {
    if (auto parsed = link::parse_usb_id(to_std(id)); !parsed) return fail(parsed.error());
    o.usb_ids.push_back(to_std(id));
  }
  if (parser.isSet(set.rs485)) {
    const std::string adapter = to_std(parser.value(set.rs485));
    if (adapter != "sim")
      if (auto parsed = link::rs485::parse_adapter_uri(adapter); !parsed) return fail(parsed.error());
    o.rs485 = adapter;
  }
  o.portable = parser.isSet(set.portable);
  o.exit_when_shown = parser.isSet(set.exit_when_shown);
  return o;
}

// Builds the help from a parser that is never run, then replaces Qt's English headings and
// placeholder with Russian text.
QString start_options_help() {
  QCommandLineParser parser;
  OptionSet set;
  set.add_to(parser);
  parser.setApplicationDescription(QStringLiteral("VantorQ: настройка ППКОП 630М-Q, журнал событий, обновление ПО."));
  // Without a running application Qt cannot name the program itself.
  QString text = parser.helpText();
  text.replace(QStringLiteral("<executable_name>"), QStringLiteral("vantorq"));
  // Help is printed before Qt's translations are loaded (it needs no display): the parser's
  // own headings are said here.
  text.replace(QStringLiteral("Usage: "), QStringLiteral("Использование: "));
  text.replace(QStringLiteral("[options]"), QStringLiteral("[ПАРАМЕТРЫ]"));
  text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nПараметры:\n"));
  text.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nАргументы:\n"));
  return text;
}

}  // namespace vq::gui
