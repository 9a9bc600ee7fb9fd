/*
 * Turns the panel's event log, a run of 16-byte records, into list rows. Each row holds a number,
 * a date-time text (or the zero text when the BCD time stamp is no valid date) and up to four text
 * columns taken from the message table. decode_journal builds one Decoder for the whole log, so
 * the module address map and the partition labels are made once; decode_record builds a fresh one
 * for each call. Decoder::decode copies a record into a zero-filled array and picks its fields
 * into Fields. texts then switches on group*256+subcode to choose the columns, with helper methods
 * formatting radio devices, modules, loops, users and partitions. The free functions offer the
 * same lookups and padding to other code.
 */
#include "eventlog/decoder.hpp"

#include <array>
#include <charconv>
#include <initializer_list>
#include <utility>

#include "shell/messages.hpp"
#include "util/calendar.hpp"

namespace vq::eventlog {
namespace {

// Message ids of the decoded texts.
enum : int {
  // Ids into the message table, looked up by t() or shell::msg; only the four string constants
  // below bypass the table.
  kSmk = 15060, kIk = 15061, kAk = 15062, kRpd = 15063, kBr = 15064, kIp = 15065, kIpr = 15066,
  kRtm = 15067, kRpp = 15068, kPin = 15123, kTm = 15124,
  kBadEvent = 15189, kRazd = 15190, kGsm = 15191, kMr = 15192, kInfo = 15193, kSystem = 15194,
  kTamperRestored = 15195, kBatteryLidOpen = 15196, kPanel = 15197, kPowerRestored = 15198,
  kMainsRestored = 15199, kBatteryChargeRestored = 15200, kPowerOn = 15201, kBatteryRestored = 15202,
  kBatteryFitted = 15203, kCircuitRestored = 15204, kChargeRestored = 15205, kSyncRestored = 15206,
  kRadioRestored = 15207, kSimFitted = 15208, kGsmNo = 15209, kPinEntered = 15210, kFaultRestored = 15211,
  kRestored = 15212, kPanelSlash = 15213, kGeneralRestored = 15214, kLinkRestored = 15215, kFault = 15216,
  kTamper = 15217, kPowerFault = 15218, kNoMains220 = 15219, kBatteryLow = 15220, kFirmwareChange = 15221,
  kBuiltInModules = 15222, kRadioDevices = 15223, kUnknown = 15224, kBatteryFault = 15225,
  kNoBattery = 15226, kSettingsRestored = 15227, kOpenCircuit = 15228, kShortCircuit = 15229,
  kNoMains = 15230, kRadioBlocked = 15231, kNoSim = 15232, kNoPin = 15233, kNoRadio = 15234,
  kNotDelivered = 15236, kGeneralFault = 15237, kNoLink = 15238, kFire = 15239, kAttention = 15240,
  kAlarm = 15241, kViolation = 15242, kArmed = 15243, kUser = 15244, kAutoArmed = 15245,
  kAutoArming = 15246, kDeleted = 15247, kArmedNo = 15248, kTestAlarm = 15249, kTestFire = 15250,
  kChange = 15251, kDateTime = 15252, kEngineerIn = 15253, kEngineerOut = 15254, kDisarmed = 15255,
  kAccessAttempt = 15256, kPasswordGuess = 15257, kRegistered = 15258, kRearmed = 15259,
  kRegisteredNew = 15260, kRadioRestoredGsm = 15272, kTest = 15274, kRemoteNotice = 15275,
  kAccountSent = 15276, kDone = 15289, kRemoteCommand = 15290, kCommandNo = 15291, kWrong = 15292,
  kSimSwitch = 15293, kSwitchedOn = 15294, kNotice = 15295, kZone = 15296, kMessage = 15297,
  kCancel = 15298, kTriggeredAuto = 15299, kOpr = 15300, kPstn = 15301, kUnblocked = 15303,
  kRemote = 15304, kRemoteGuess = 15305, kTestViolation = 15307, kService = 15308,
  kMainSupplyLow = 15309, kBackupSupplyLow = 15310, kNoMainSupply = 15311, kNoBackupSupply = 15312,
  kMainSupplyRestored = 15313, kBackupSupplyRestored = 15314, kSzo = 15315, kNoLine = 15318,
  kIpt = 15319, kDuv = 15320, kOps = 15321, kVbr = 15326, kOpi = 15328, kHighTemperature = 15329,
  kLowTemperature = 15330,
};

// Texts that stay as they are in every language.
constexpr std::string_view kFixedRadio = "РПД";
constexpr std::string_view kSos = "SOS";
constexpr std::string_view kSim = "SIM";
constexpr std::string_view kBlank = " ";

// The module type that module_id maps to kGsm. The 51/55, 19/55 and 19/83 events use it to choose
// between battery and power texts, or between radio and line texts.
constexpr std::uint16_t kGsmModule = 517;

// Radio device type code -> message id; 0 = the fixed "РПД".
constexpr std::array<int, 256> kRadioIds = [] {
  std::array<int, 256> ids{};
  ids[1] = kSmk, ids[2] = kIk, ids[3] = kAk, ids[4] = kRpd, ids[5] = kVbr, ids[18] = kBr;
  ids[31] = ids[32] = kIp;
  ids[33] = ids[34] = kIpr;
  ids[35] = kIpt, ids[65] = kSzo, ids[66] = kOpr, ids[70] = kOps, ids[80] = kOpi, ids[90] = kDuv;
  ids[224] = ids[225] = ids[226] = ids[228] = ids[229] = kRtm;
  ids[238] = kRpp;
  return ids;
}();

// A code past 255 gives 0 instead of reading beyond the table.
int radio_id(std::uint32_t code) { return code < kRadioIds.size() ? kRadioIds[code] : 0; }

// 0 for any other type. named() turns 0 into an empty text, so module() then shows only "#" and
// the number.
int module_id(std::uint32_t type) {
  switch (type) {
    case 526: return kMr;
    case 518: return kPstn;
    case 517: return kGsm;
    case 6172: return kRpp;
    default: return 0;
  }
}

int identifier_id(std::uint32_t type) {
  switch (type) {
    case 1: return kPin;
    case 2: return kTm;
    case 3: return kBr;
    default: return 0;
  }
}

// 24 characters hold the 20 digits of the largest 64-bit value, so to_chars always fits.
std::string decimal(std::uint64_t n) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  return std::string(buf, end);
}

// Adds up the sizes first so that the result is allocated once.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string out;
  out.reserve(n);
  for (auto p : parts) out += p;
  return out;
}

// Two digits at least, three for a BCD byte whose nibbles run past 9.
void append_field(std::string& out, int v) {
  // v=5 gives "05", v=42 gives "42" and v=123 gives "123".
  if (v >= 100) out += static_cast<char>('0' + v / 100);
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// Writes a, sep, b, sep, c. With sep '.', day 3, month 7 and year 24 become "03.07.24".
void append_fields(std::string& out, int a, int b, int c, char sep) {
  append_field(out, a);
  out += sep;
  append_field(out, b);
  out += sep;
  append_field(out, c);
}

std::string three_fields(int a, int b, int c, char sep) {
  std::string out;
  append_fields(out, a, b, c, sep);
  return out;
}

// The list shows a date-time only when the text reads back as one; a year field past 99 is
// no two-digit year, so it counts as no date either.
bool valid_date_time(int yy, int month, int day, int hour, int minute, int second) {
  // yy is two BCD digits counted from 2000, so the accepted years run from 2000 to 2099.
  return yy <= 99 && is_valid_date(2000 + yy, month, day) && is_valid_time(hour, minute, second);
}

// Lowers Latin capitals, appends the partition number when the name contains the partition text,
// then removes every space. With razd "part", the name "Part A" of partition 2 becomes "part a2"
// and then "parta2". The search runs on the lowered name, so only a razd in that case can match.
std::string label_of(std::string_view name, std::uint32_t partition, const std::string& razd) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');  // Latin only: Cyrillic keeps its case
  // An empty marker text would match every name.
  if (!razd.empty() && out.find(razd) != std::string::npos) out += decimal(partition);
  std::erase(out, ' ');
  return out;
}

// The group goes in the high byte and the subcode in the low byte: ev(51, 17) = 51*256 + 17 =
// 13073. Being constexpr, it can serve as a case label and as row.event_id.
constexpr unsigned ev(unsigned group, unsigned sub) { return group * 256 + sub; }

// The fields of a 16-byte event record the texts are made from (bytes 10-15 are the time
// stamp). bN is record byte N and wN the little-endian word at bytes N and N+1; what they
// hold depends on the event, so they are named by position:
//   b2  mostly a module's address; a user's or GSM module's number less one
//   b3  a radio device's number or a remote command's number; 255 when the event is the module's own
//   b4  a loop or circuit (bit 7: short circuit), or an identifier (type, number)
//   b9  a radio device's type, or which variant of the event it is
//   w2  bytes 2-3: a user's, zone's or identifier's number
//   w4  bytes 4-5: a module's type
//   w5  bytes 5-6: the number shown for an event not delivered
struct Fields {
  std::uint8_t subcode;    // byte 0
  std::uint8_t group;      // byte 1
  std::uint8_t b2, b3, b4, b9;
  std::uint16_t w2, w4, w5;
  std::uint16_t partition;  // bytes 7-8, from 1; 0 is no partition
};

// One decoding pass: the message table, the module lookup and the partition labels are
// taken once and shared by every record.
class Decoder {
 public:
  // Iterating from back to front and overwriting leaves the earliest entry for each address.
  // Addresses index a 256-entry array.
  explicit Decoder(const Companions& c) : m_(shell::messages()), c_(c) {
    // The first entry with an address wins, as a front-to-back search would find it.
    for (auto it = c.modules.rbegin(); it != c.modules.rend(); ++it) module_types_[it->address] = it->type;
  }

  // A record shorter than kRecordSize is read as if its missing bytes were 0; bytes past
  // kRecordSize are ignored. event_id uses the same key as the switch in texts, so rows can be
  // told apart even when no case matched.
  EventRow decode(ByteView record, std::uint32_t number) {
    std::array<std::uint8_t, kRecordSize> r{};
    for (std::size_t i = 0; i < r.size() && i < record.size(); ++i) r[i] = record[i];
    const Fields f{r[0],         r[1],         r[2],         r[3],         r[4],        r[9],
                   get_u16(r, 2), get_u16(r, 4), get_u16(r, 5), get_u16(r, 7)};

    EventRow row;
    row.number = number;
    row.event_id = ev(f.group, f.subcode);
    // Time stamp order in the record: seconds at byte 10 up to the year at byte 15, each in BCD.
    const int second = bcd_value(r[10]), minute = bcd_value(r[11]), hour = bcd_value(r[12]);
    const int day = bcd_value(r[13]), month = bcd_value(r[14]), yy = bcd_value(r[15]);
    if (valid_date_time(yy, month, day, hour, minute, second)) {
      row.when = EventDateTime{2000 + yy, month, day, hour, minute, second};
      // Two 8-character fields and a space. Passing valid_date_time keeps every field below 100,
      // so each field has exactly two digits.
      row.date_time.reserve(17);
      append_fields(row.date_time, day, month, yy, kDateSeparator);
      row.date_time += ' ';
      append_fields(row.date_time, hour, minute, second, kTimeSeparator);
    } else {
      // The zero text replaces any stamp that is no real date and time, for example the all-0xFF
      // or all-zero bytes of an unused slot.
      row.date_time = kZeroDateText;
    }
    row.columns.reserve(4);
    texts(f, row.columns);
    return row;
  }

 private:
  // A reference to the table and to the companions, so the Decoder must not outlive either of
  // them.
  const shell::MessageTable& m_;
  const Companions& c_;
  std::array<std::uint16_t, 256> module_types_{};  // 0: no module at that address
  // labels_ and labelled_ run in parallel, one slot per named partition. They are sized on the
  // first in-range call to part.
  std::vector<std::string> labels_;                // partition labels as first asked for
  std::vector<bool> labelled_;

  const std::string& t(int id) const { return m_.text(id); }
  std::string_view named(int id, std::string_view fallback = {}) const {
    return id ? std::string_view(t(id)) : fallback;
  }

  // Partition 0 gives the bad-event text. A partition beyond the named ones gives the partition
  // text followed by its number: partition 12 with 10 names gives the partition text then "12".
  // Any other partition gets its label, built on first use and then reused.
  std::string part(std::uint32_t p) {
    if (p == 0) return t(kBadEvent);
    const std::size_t i = p - 1;
    if (i >= c_.partition_names.size()) return cat({t(kRazd), decimal(p)});
    if (labels_.empty()) {
      labels_.resize(c_.partition_names.size());
      labelled_.resize(c_.partition_names.size());
    }
    if (!labelled_[i]) {
      labels_[i] = label_of(c_.partition_names[i], p, t(kRazd));
      labelled_[i] = true;
    }
    return labels_[i];
  }
  // None for partition 0 or one the type table does not reach: no table row names it.
  int part_type(std::uint32_t p) const { return p >= 1 && p <= c_.partition_types.size() ? c_.partition_types[p - 1] : -1; }
  // 0 for an address with no module, which module_id maps to no name.
  std::uint16_t module_type(std::uint8_t address) const { return module_types_[address]; }

  // The type text from b9 (the fixed text when the code is unknown), "#" and the device number b3
  // padded to three characters.
  std::string radio(const Fields& f) const { return cat({named(radio_id(f.b9), kFixedRadio), "#", pad(f.b3, 3)}); }
  std::string module(const Fields& f) const {
    // The type comes from the address map by b2, while the number shown is b2+1: address 4 is
    // shown as module 5.
    return cat({named(module_id(module_type(f.b2))), "#", pad(f.b2 + 1u, 3)});
  }
  // Bit 7 of b4 is the short-circuit flag, so it is masked off before the circuit number is shown
  // +1: b4 = 0x85 shows circuit 6.
  std::string module_circuit(const Fields& f) const { return cat({module(f), "/", pad((f.b4 & 0x7Fu) + 1u, 2)}); }
  std::string panel_loop(const Fields& f) const { return cat({t(kPanelSlash), pad(f.b4, 2)}); }
  // A nonzero b9 means a radio device. Otherwise loop 3 of the panel is shown as SOS and any other
  // loop as panel/loop.
  std::string loop(const Fields& f) const {
    if (f.b9 != 0) return radio(f);
    if (f.b4 == 3) return std::string(kSos);
    return panel_loop(f);
  }
  // b4 = 0 shows the radio device alone. A radio device with a loop adds "/loop", so b9 is checked
  // only after b4.
  std::string fire_loop(const Fields& f) const {
    if (f.b4 == 0) return radio(f);
    if (f.b9 != 0) return cat({radio(f), "/", pad(f.b4, 2)});
    if (f.b4 == 3) return std::string(kSos);
    return panel_loop(f);
  }
  std::string user(std::uint32_t n) const { return cat({t(kUser), pad(n, 3)}); }
  // b4 holds the identifier type in its high nibble and its number in the low one: 0x23 gives type
  // 2 (kTm) and number 3.
  std::string ident(const Fields& f) const { return cat({named(identifier_id(f.b4 >> 4)), "#", pad(f.b4 & 0x0Fu, 3)}); }
  std::string gsm_no(std::uint32_t n) const { return cat({t(kGsmNo), pad(n, 3)}); }
  std::string zone(const Fields& f) const { return cat({t(kZone), "#", decimal(f.w2)}); }
  std::string message(const Fields& f) const { return cat({t(kMessage), "#", decimal(f.b9)}); }
  // Takes the type from w4 in the record instead of the address map, while the number shown is
  // still b2+1.
  std::string numbered_module(const Fields& f) const {
    return cat({named(module_id(f.w4)), "#", pad(f.b2 + 1u, 3)});
  }

  void texts(const Fields& f, std::vector<std::string>& out);
};

// The fold expression appends each argument in order as one column; a string_view argument builds
// a new string.
template <class... T>
void put(std::vector<std::string>& out, T&&... texts) {
  (out.emplace_back(std::forward<T>(texts)), ...);
}

// Each case pushes its columns in order. A case whose condition fails (for example 51/67 with b3
// other than 255) pushes nothing, as the default does.
void Decoder::texts(const Fields& f, std::vector<std::string>& out) {
  const std::string& info = t(kInfo);
  const std::string& system = t(kSystem);
  const std::string& panel = t(kPanel);
  const std::string& fault = t(kFault);

  // Fitted or missing battery: a radio device in a partition, else a module, else the panel.
  auto battery = [&](const std::string& detail) {
    if (f.partition != 0)
      put(out, info, part(f.partition), detail, radio(f));
    else if (f.b2 != 0)
      put(out, info, system, detail, module(f));
    else
      put(out, info, system, detail, panel);
  };
  // Alerts addressed to a zone and a voice message.
  auto notice = [&](int event) { put(out, t(event), t(kNotice), zone(f), message(f)); };

  switch (ev(f.group, f.subcode)) {
    // Group 51: restorations and information.
    case ev(51, 0):
      // b9 picks the variant; any value past 1 leaves out the detail column.
      if (f.b9 == 0)
        put(out, info, system, t(kTamperRestored), panel);
      else if (f.b9 == 1)
        put(out, info, system, t(kBatteryLidOpen), panel);
      else
        put(out, info, system, panel);
      break;
    case ev(51, 1): put(out, info, system, t(f.b9 != 0 ? kMainsRestored : kPowerRestored), panel); break;
    case ev(51, 2): put(out, info, system, t(kBatteryChargeRestored), panel); break;
    case ev(51, 8): put(out, info, system, t(kPowerOn), panel); break;
    case ev(51, 9): put(out, info, system, t(kBatteryRestored), panel); break;
    case ev(51, 17): battery(t(kBatteryFitted)); break;
    case ev(51, 21): put(out, t(kService), part(f.partition), t(kMainSupplyRestored), radio(f)); break;
    case ev(51, 22): put(out, t(kService), part(f.partition), t(kBackupSupplyRestored), radio(f)); break;
    case ev(51, 36): put(out, info, part(f.partition), t(kCircuitRestored), module_circuit(f)); break;
    case ev(51, 55):
      // Only the GSM module type reports a battery here; every other module reports power.
      put(out, info, system, t(module_type(f.b2) == kGsmModule ? kBatteryRestored : kPowerRestored), module(f));
      break;
    case ev(51, 56):
      if (f.partition != 0)
        put(out, info, part(f.partition), t(kChargeRestored), radio(f));
      else
        put(out, info, system, t(kChargeRestored), module(f));
      break;
    case ev(51, 65): put(out, info, system, t(kTamperRestored), module(f)); break;
    case ev(51, 66):
      if (f.b3 == 255)
        put(out, info, system, t(kMainsRestored), module(f));
      else
        put(out, info, part(f.partition), t(kPowerRestored), radio(f));
      break;
    case ev(51, 67):
      if (f.b3 == 255) put(out, info, system, t(kSyncRestored), module(f));
      break;
    case ev(51, 68):
      if (f.b3 == 255) put(out, info, system, t(kRadioRestored), module(f));
      break;
    case ev(51, 83): {
      std::string detail;
      // b9 values 3, 5 and 7 have texts of their own. Any other value shows the restored-fault
      // text followed by its number.
      if (f.b9 == 3)
        detail = t(kSimFitted);
      else if (f.b9 == 5)
        detail = t(kPinEntered);
      else if (f.b9 == 7)
        detail = t(kRadioRestoredGsm);
      else
        detail = cat({t(kFaultRestored), " ", decimal(f.b9)});
      // The GSM module's number is b2+1.
      put(out, info, system, std::move(detail), gsm_no(f.b2 + 1u));
      break;
    }
    case ev(51, 112): put(out, info, part(f.partition), t(kRestored), loop(f)); break;
    case ev(51, 128): put(out, info, part(f.partition), t(kGeneralRestored), radio(f)); break;
    case ev(51, 129): put(out, info, part(f.partition), t(kLinkRestored), radio(f)); break;
    case ev(51, 130): put(out, info, system, t(kLinkRestored), module(f)); break;
    case ev(51, 131): put(out, info, part(f.partition), t(kTamperRestored), radio(f)); break;
    case ev(51, 132):
      put(out, info, part(f.partition), t(f.b9 == 226 ? kBatteryRestored : kPowerRestored), radio(f));
      break;

    // Group 19: faults.
    case ev(19, 0):
      if (f.b9 == 0)
        put(out, fault, system, t(kTamper), panel);
      else if (f.b9 == 1)
        put(out, fault, system, t(kBatteryLidOpen), panel);
      else
        put(out, fault, system, panel);
      break;
    case ev(19, 1):
      // With b9 past 1, the 19/1 event pushes no columns.
      if (f.b9 == 0)
        put(out, fault, system, t(kPowerFault), panel);
      else if (f.b9 == 1)
        put(out, info, system, t(kNoMains220), panel);
      break;
    case ev(19, 2): put(out, fault, system, t(kBatteryLow), panel); break;
    case ev(19, 6): {
      // b9 0, 1 and 2 name the part whose firmware changed; anything else is unknown.
      const int source = f.b9 == 0 ? kPanel : f.b9 == 1 ? kBuiltInModules : f.b9 == 2 ? kRadioDevices : kUnknown;
      put(out, info, system, t(kFirmwareChange), t(source));
      break;
    }
    case ev(19, 9): put(out, fault, system, t(kBatteryFault), panel); break;
    case ev(19, 17): battery(t(kNoBattery)); break;
    case ev(19, 19): put(out, info, system, t(kSettingsRestored), panel); break;
    case ev(19, 21): put(out, t(kService), part(f.partition), t(kNoMainSupply), radio(f)); break;
    case ev(19, 22): put(out, t(kService), part(f.partition), t(kNoBackupSupply), radio(f)); break;
    case ev(19, 23): put(out, t(kService), part(f.partition), t(kMainSupplyLow), radio(f)); break;
    case ev(19, 24): put(out, t(kService), part(f.partition), t(kBackupSupplyLow), radio(f)); break;
    case ev(19, 36):
      // Bit 7 of b4 picks a short circuit over an open one.
      put(out, info, part(f.partition), t(f.b4 & 0x80 ? kShortCircuit : kOpenCircuit), module_circuit(f));
      break;
    case ev(19, 55):
      put(out, fault, system, t(module_type(f.b2) == kGsmModule ? kBatteryFault : kPowerFault), module(f));
      break;
    case ev(19, 56):
      if (f.partition != 0)
        put(out, fault, part(f.partition), t(kBatteryLow), radio(f));
      else
        put(out, fault, system, t(kBatteryLow), module(f));
      break;
    case ev(19, 65): put(out, fault, system, t(kTamper), module(f)); break;
    case ev(19, 66):
      if (f.b3 == 255)
        put(out, info, system, t(kNoMains), module(f));
      else
        put(out, info, part(f.partition), t(kNoMains), radio(f));
      break;
    case ev(19, 68):
      if (f.b3 == 255) put(out, fault, system, t(kRadioBlocked), module(f));
      break;
    case ev(19, 83):
      if (f.b9 == 3)
        put(out, fault, system, t(kNoSim), module(f));
      else if (f.b9 == 5)
        put(out, info, system, t(kNoPin), module(f));
      else if (f.b9 == 7)
        put(out, fault, system, t(module_type(f.b2) == kGsmModule ? kNoRadio : kNoLine), module(f));
      else
        put(out, fault, system, cat({fault, "#", decimal(f.b9)}), module(f));
      break;
    // The number of the undelivered event comes from w5, padded to four characters.
    case ev(19, 84): put(out, info, system, t(kNotDelivered), pad(f.w5, 4)); break;
    case ev(19, 112): put(out, fault, part(f.partition), fault, loop(f)); break;
    case ev(19, 128): put(out, fault, part(f.partition), t(kGeneralFault), radio(f)); break;
    case ev(19, 129): put(out, fault, part(f.partition), t(kNoLink), radio(f)); break;
    case ev(19, 130): put(out, fault, system, t(kNoLink), module(f)); break;
    case ev(19, 131): put(out, fault, part(f.partition), t(kTamper), radio(f)); break;
    case ev(19, 132): {
      // The same type codes that kRadioIds maps to kRtm.
      const bool battery_type = f.b9 == 224 || f.b9 == 225 || f.b9 == 226 || f.b9 == 228 || f.b9 == 229;
      put(out, fault, part(f.partition), t(battery_type ? kBatteryFault : kPowerFault), radio(f));
      break;
    }

    // Group 17: alarms.
    case ev(17, 16): put(out, t(kFire), part(f.partition), t(kFire), fire_loop(f)); break;
    case ev(17, 24): put(out, t(kAttention), part(f.partition), t(kAttention), radio(f)); break;
    case ev(17, 32): notice(kTriggeredAuto); break;
    case ev(17, 48):
      // Security partitions raise an alarm, technological ones a violation; any other
      // type leaves the row to its source.
      if (const int type = part_type(f.partition); type == 0)
        put(out, t(kAlarm), part(f.partition), t(kAlarm), loop(f));
      else if (type == 4)
        put(out, t(kViolation), part(f.partition), t(kViolation), loop(f));
      else
        put(out, loop(f));
      break;
    case ev(17, 88): put(out, t(kViolation), part(f.partition), t(kHighTemperature), radio(f)); break;
    case ev(17, 89): put(out, t(kViolation), part(f.partition), t(kLowTemperature), radio(f)); break;

    // Group 52: arming and users.
    case ev(52, 2): put(out, t(kArmed), part(f.partition), user(f.w2), ident(f)); break;
    case ev(52, 3): put(out, t(kAutoArmed), part(f.partition), t(kAutoArming), kBlank); break;
    case ev(52, 33): put(out, info, system, t(kUnblocked), t(kRemote)); break;
    case ev(52, 49): put(out, info, system, cat({t(kDeleted), pad(f.w2, 3)}), ident(f)); break;
    case ev(52, 86): put(out, t(kArmedNo), part(f.partition), user(f.w2), ident(f)); break;
    // The user's number comes from b4, unpadded, in place of the user() form used elsewhere.
    case ev(52, 101): put(out, t(kCancel), t(kNotice), t(kCancel), cat({t(kUser), "#", decimal(f.b4)})); break;

    // Group 20: disarming, remote commands and access.
    case ev(20, 2): put(out, t(kDisarmed), part(f.partition), user(f.w2), ident(f)); break;
    case ev(20, 18):
      // The user is b2+1 and the command number b3, padded to two characters.
      put(out, t(kDone), t(kRemoteCommand), user(f.b2 + 1u), cat({t(kCommandNo), pad(f.b3, 2)}));
      break;
    case ev(20, 19):
      put(out, t(kWrong), t(kRemoteCommand), user(f.b2 + 1u), cat({t(kCommandNo), pad(f.b3, 2)}));
      break;
    case ev(20, 33): put(out, info, system, t(kAccessAttempt), t(f.b9 != 0 ? kRemoteGuess : kPasswordGuess)); break;
    case ev(20, 49): put(out, info, system, cat({t(kRegistered), pad(f.w2, 3)}), ident(f)); break;
    case ev(20, 99):
      // w2 = 0 means no user, so the automatic-arming text stands in for user and identifier.
      if (f.w2 != 0)
        put(out, t(kRearmed), part(f.partition), user(f.w2), ident(f));
      else
        put(out, t(kRearmed), part(f.partition), t(kAutoArming), kBlank);
      break;

    // Group 21: modules; the type comes with the record.
    case ev(21, 49): put(out, info, system, t(kRegisteredNew), numbered_module(f)); break;
    case ev(21, 50): put(out, info, system, t(kDeleted), numbered_module(f)); break;

    // Group 22: tests and service.
    case ev(22, 4):
      // Types 0 and 5 share the alarm test text, 2 and 3 the fire test text. Any other type leaves
      // only the device.
      if (const int type = part_type(f.partition); type == 0 || type == 5)
        put(out, info, part(f.partition), t(kTestAlarm), radio(f));
      else if (type == 2 || type == 3)
        put(out, info, part(f.partition), t(kTestFire), radio(f));
      else if (type == 4)
        put(out, info, part(f.partition), t(kTestViolation), radio(f));
      else
        put(out, radio(f));
      break;
    case ev(22, 24):
      // Both the SIM number (b9) and the GSM number (w2) are stored less one.
      put(out, info, system, cat({t(kSimSwitch), "#", decimal(f.b9 + 1u)}),
          cat({t(kGsm), "#", pad(f.w2 + 1u, 3)}));
      break;
    case ev(22, 37): put(out, info, system, t(kChange), t(kDateTime)); break;
    case ev(22, 39): put(out, info, system, t(kEngineerIn), panel); break;
    case ev(22, 40): put(out, info, system, t(kEngineerOut), panel); break;

    // Group 102: remote notification and account.
    case ev(102, 2): put(out, info, system, t(kTest), t(kRemoteNotice)); break;
    case ev(102, 22): put(out, info, system, t(kAccountSent), kSim); break;

    // Groups 49 and 54: notification.
    case ev(49, 32): notice(kSwitchedOn); break;
    case ev(54, 20): notice(kTest); break;

    default: break;  // unknown: the row stays incomplete
  }
}

}  // namespace

// Only whole records are decoded, numbered from 1; trailing bytes short of a record are dropped.
// With 16-byte records, 100 bytes give 6 rows and 4 bytes are left unread.
std::vector<EventRow> decode_journal(const Journal& journal, const Companions& companions) {
  const auto log = journal.image(JournalTable::event_log).data();
  const std::size_t count = log.size() / kRecordSize;
  std::vector<EventRow> rows;
  rows.reserve(count);
  Decoder decoder(companions);
  for (std::size_t n = 0; n < count; ++n)
    rows.push_back(decoder.decode(log.subspan(n * kRecordSize, kRecordSize), static_cast<std::uint32_t>(n + 1)));
  return rows;
}

EventRow decode_record(ByteView record16, std::uint32_t number, const Companions& companions) {
  // A fresh Decoder for each call, so the address map and labels are rebuilt every time.
  return Decoder(companions).decode(record16, number);
}

// The same rules as Decoder::part, but with no cache and with the texts fetched through
// shell::msg.
std::string partition_label(std::uint32_t partition, const Companions& companions) {
  if (partition == 0) return shell::msg(kBadEvent);
  const std::string razd = shell::msg(kRazd);
  if (partition > companions.partition_names.size()) return razd + decimal(partition);
  return label_of(companions.partition_names[partition - 1], partition, razd);
}

std::string module_name(std::uint32_t type) {
  const int id = module_id(type);
  return id ? shell::msg(id) : std::string();
}

std::string radio_abbreviation(std::uint32_t code) {
  const int id = radio_id(code);
  return id ? shell::msg(id) : std::string(kFixedRadio);
}

std::string identifier_name(std::uint32_t type) {
  const int id = identifier_id(type);
  return id ? shell::msg(id) : std::string();
}

// Counts UTF-8 characters, skipping continuation bytes of the form 10xxxxxx, so multibyte letters
// pad by letter rather than by byte. Three two-byte letters count 3, so width 5 adds two fills. A
// longer text is never cut.
std::string pad(std::string_view text, std::size_t width, char fill) {
  std::size_t chars = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  std::string out;
  if (chars < width) out.assign(width - chars, fill);
  out += text;
  return out;
}

// Pads the decimal digits with pad's default fill: 7 with width 3 takes two fill characters before
// "7".
std::string pad(std::uint64_t number, std::size_t width) { return pad(decimal(number), width); }

// Unlike decode, no check is made that the BCD bytes form a valid date.
std::string date_text(std::uint8_t day, std::uint8_t month, std::uint8_t year) {
  return three_fields(bcd_value(day), bcd_value(month), bcd_value(year), kDateSeparator);
}

std::string time_text(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
  return three_fields(bcd_value(hours), bcd_value(minutes), bcd_value(seconds), kTimeSeparator);
}

}  // namespace vq::eventlog
