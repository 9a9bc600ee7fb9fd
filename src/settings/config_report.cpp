/*
 * Builds a readable report of a configuration and compares two of them. report_parts collects the
 * decoded sections (device header, registered devices, phone numbers, channels, then each field
 * domain) and adds a raw hex section for every configuration slot that no decoding covers.
 * build_report flattens these, and render_text and report_json print them. report_changes matches
 * sections and fields by key, and configuration_changes does so part by part, falling back to
 * comparing a part's tables byte by byte when its fields show no difference.
 */
#include "settings/config_report.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "memory/channels.hpp"
#include "memory/phone_numbers.hpp"
#include "memory/registered_devices.hpp"
#include "memory/type_names.hpp"
#include "settings/config_fields.hpp"
#include "shell/messages.hpp"
#include "util/terminal_text.hpp"

namespace vq::settings {

using memory::Configuration;
using memory::ImageId;
using memory::PageId;

namespace {

// Two lowercase hex digits, used by both the text dump and the JSON hex string.
std::string hex2(std::uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(b));
  return buf;
}

// Two model codes have names from the message table; every other code is shown as "модель" and its
// number.
std::string model_name(std::uint16_t model) {
  switch (model) {
    case 517: return shell::msg(15042);
    case 526: return shell::msg(15044);
    default: return "модель " + std::to_string(model);
  }
}

// The fields are keyed device_type, platform and version, so find_field reaches them as
// "device.platform" and so on.
ReportSection device_section(const Configuration& c) {
  ReportSection s{"device", "Прибор", {}, false, 0, {}};
  const auto& d = c.device;
  s.fields.push_back({"device_type", "Тип прибора", std::to_string(d.device_type)});
  s.fields.push_back({"platform", "Платформа", std::to_string(d.platform)});
  s.fields.push_back({"version", "Версия ПО",
                      std::to_string(d.version[0]) + "." + std::to_string(d.version[1]) + "." +
                          std::to_string(d.version[2])});
  return s;
}

ReportSection registered_devices_section(const Configuration& c) {
  const auto& table = c.image(ImageId::registered_devices);
  ReportSection s{"registered_devices", "Зарегистрированные устройства системы", {}, false, 0, {}};
  // Byte 0 of the image is reported as stored. The devices listed are those
  // for_each_counted_device visits, each numbered by the byte at its record start plus one, so a
  // stored 0 shows as "Устройство 1".
  s.fields.push_back({"count", "Количество", std::to_string(table.byte_at(0))});
  memory::for_each_counted_device(table, [&](std::size_t at, std::uint16_t model) {
    const std::string number = std::to_string(table.byte_at(at) + 1);
    s.fields.push_back({"device_" + number, "Устройство " + number, model_name(model)});
  });
  return s;
}

ReportSection phone_section(const Configuration& c) {
  const auto& table = c.page(PageId::phone_numbers);
  ReportSection s{"phone_numbers", "Телефонные номера", {}, false, 0, {}};
  // Eight numbers, each shown only when its bytes are not all zero and phone_number_text gives
  // some text. Keys run from number_1 to number_8, so an empty number leaves a gap in the keys.
  for (int n = 0; n < 8; ++n) {
    // Cleared numbers are zero bytes, not filler: no number either way.
    bool cleared = true;
    for (std::size_t i = 0; i < memory::kPhoneNumberBytes; ++i)
      cleared = cleared && table.byte_at(memory::phone_number_offset(n) + i) == 0;
    const auto text = cleared ? std::string() : memory::phone_number_text(table, n);
    if (!text.empty())
      s.fields.push_back({"number_" + std::to_string(n + 1), "Номер " + std::to_string(n + 1), text});
  }
  return s;
}

ReportSection channel_section(const Configuration& c) {
  const auto& table = c.page(PageId::channels);
  ReportSection s{"channels", "Каналы оповещения", {}, false, 0, {}};
  s.fields.push_back({"count", "Каналов используется", std::to_string(table.byte_at(0))});
  // Channel k+1 is listed only when the first byte of one of the eight records equals k+1. Byte 0
  // is reported separately as the count in use and is not checked against the records.
  for (int k = 0; k < 8; ++k) {
    const bool used = [&] {
      for (int r = 0; r < 8; ++r)
        if (table.byte_at(memory::channel_record_offset(r)) == k + 1) return true;
      return false;
    }();
    if (!used) continue;
    const std::string n = std::to_string(k + 1);
    s.fields.push_back({"channel_" + n, "Канал " + n,
                        "оповещение " + memory::notice_type_name(memory::channel_notice_type(table, k)) +
                            ", телефонная запись " + std::to_string(memory::channel_telephone_record(table, k)) +
                            ", тип коммуникатора " + std::to_string(memory::channel_communicator_type(table, k))});
  }
  return s;
}

// A raw section uses the slot name as both key and title, and carries the block's start address
// and a copy of its bytes.
ReportSection raw_section(std::string_view key, const memory::TMemoryBlock& block) {
  ReportSection s{std::string(key), std::string(key), {}, true, block.start_address(), {}};
  const auto d = block.data();
  s.bytes.assign(d.begin(), d.end());
  return s;
}

}  // namespace

// Each constructor keeps `value` as display text and `number` as the machine value. A flag shows
// "да"/"нет" with 1/0, a choice keeps its name as the value and its code as the number, and text
// carries 0.
ReportField text_field(std::string key, std::string label, std::string value) {
  return {std::move(key), std::move(label), std::move(value), ReportField::Type::text, 0};
}
ReportField number_field(std::string key, std::string label, long long value) {
  return {std::move(key), std::move(label), std::to_string(value), ReportField::Type::number, value};
}
ReportField flag_field(std::string key, std::string label, bool value) {
  return {std::move(key), std::move(label), value ? "да" : "нет", ReportField::Type::flag, value ? 1 : 0};
}
ReportField choice_field(std::string key, std::string label, long long code, std::string name) {
  return {std::move(key), std::move(label), std::move(name), ReportField::Type::choice, code};
}

// Keys have the form "section.field": for "device.platform" the section key "device" must match up
// to the dot, then "platform" is looked up among that section's fields. Raw sections are skipped,
// and the first match in report order wins.
const ReportField* find_field(const std::vector<ReportSection>& report, std::string_view key) {
  for (const auto& s : report) {
    if (s.raw || key.size() <= s.key.size() + 1 || key.substr(0, s.key.size()) != s.key || key[s.key.size()] != '.')
      continue;
    const auto rest = key.substr(s.key.size() + 1);
    for (const auto& f : s.fields)
      if (f.key == rest) return &f;
  }
  return nullptr;
}

namespace {

// The report in parts: the sections of one decoding and the tables they decode.
struct ReportPart {
  std::vector<ReportSection> sections;
  // The tables a part's sections decode. They decide which slots need a raw section and are the
  // bytes compared when the fields show no change; secret_images among them are never shown byte
  // by byte without show_secrets.
  std::vector<ImageId> images;
  std::vector<PageId> pages;
  std::vector<ImageId> secret_images;
};

std::vector<ReportPart> report_parts(const Configuration& c, const ReportOptions& options) {
  std::vector<ReportPart> parts;
  ReportPart base;
  base.sections.push_back(device_section(c));
  base.sections.push_back(registered_devices_section(c));
  base.sections.push_back(phone_section(c));
  base.sections.push_back(channel_section(c));
  base.images = {ImageId::registered_devices};
  base.pages = {PageId::phone_numbers, PageId::channels};
  parts.push_back(std::move(base));
  // Each domain fills its own part, so the parts of two configurations line up one to one.
  for (const auto& domain : field_domains()) {
    ReportPart part;
    domain.report(c, options, part.sections);
    part.images = domain.images;
    part.pages = domain.pages;
    part.secret_images = domain.secret_images;
    parts.push_back(std::move(part));
  }
  std::vector<bool> image_decoded(memory::kImageCount, false), page_decoded(memory::kPageCount, false);
  for (const auto& part : parts) {
    for (auto id : part.images) image_decoded[static_cast<std::size_t>(id)] = true;
    for (auto id : part.pages) page_decoded[static_cast<std::size_t>(id)] = true;
  }
  ReportPart raw;
  // A slot decoded by any part gets no raw section. All undecoded slots go into one last part,
  // whose image and page lists stay empty.
  for (const auto& slot : memory::config_slots()) {
    if (slot.is_page ? page_decoded[slot.index] : image_decoded[slot.index]) continue;
    const auto name = slot.is_page ? memory::layout(static_cast<PageId>(slot.index)).name
                                   : memory::layout(static_cast<ImageId>(slot.index)).name;
    raw.sections.push_back(raw_section(name, c.slot(slot)));
  }
  parts.push_back(std::move(raw));
  return parts;
}

void raw_byte_changes(std::string_view title, const memory::TMemoryBlock& a, const memory::TMemoryBlock& b,
                      std::vector<ReportChange>& changes) {
  // A differing address or length gives one layout change. Bytes are then compared only over the
  // shorter length, so a tail that one side lacks is not listed byte by byte: lengths 10 and 12
  // compare offsets 0–9.
  if (a.start_address() != b.start_address() || a.length() != b.length()) {
    ReportChange c{.kind = ReportChange::Kind::layout, .section = std::string(title)};
    c.address_before = a.start_address();
    c.address_after = b.start_address();
    c.length_before = a.length();
    c.length_after = b.length();
    changes.push_back(std::move(c));
  }
  const std::size_t n = std::min(a.length(), b.length());
  for (std::size_t i = 0; i < n; ++i) {
    if (a.byte_at(i) == b.byte_at(i)) continue;
    ReportChange c{.kind = ReportChange::Kind::byte, .section = std::string(title)};
    c.offset = i;
    c.byte_before = a.byte_at(i);
    c.byte_after = b.byte_at(i);
    changes.push_back(std::move(c));
  }
}

}  // namespace

// Sections in part order: the base part, the domains, then the raw part.
std::vector<ReportSection> build_report(const Configuration& c, const ReportOptions& options) {
  std::vector<ReportSection> report;
  for (auto& part : report_parts(c, options))
    for (auto& s : part.sections) report.push_back(std::move(s));
  return report;
}

std::vector<ReportChange> configuration_changes(const Configuration& a, const Configuration& b,
                                                const ReportOptions& options) {
  std::vector<ReportChange> changes;
  const auto parts_a = report_parts(a, options);
  const auto parts_b = report_parts(b, options);
  // Parts are paired by index; both lists come from report_parts with the same field_domains(), so
  // their counts match.
  for (std::size_t i = 0; i < parts_a.size() && i < parts_b.size(); ++i) {
    auto part = report_changes(parts_a[i].sections, parts_b[i].sections);
    // Bytes no field shows (reserved bytes, bits the pages keep) still make the files
    // differ: when a decoding names no change, its tables speak for themselves.
    if (part.empty()) {
      const auto& secret = parts_a[i].secret_images;
      for (auto id : parts_a[i].images) {
        const auto& ia = a.image(id);
        const auto& ib = b.image(id);
        // Secret images are compared whole, and address and length first, so std::equal never
        // reads past ib. One difference gives a single secret_bytes change with no offsets. Pages
        // are never treated as secret.
        if (!options.show_secrets && std::find(secret.begin(), secret.end(), id) != secret.end()) {
          if (ia.start_address() != ib.start_address() || ia.length() != ib.length() ||
              !std::equal(ia.data().begin(), ia.data().end(), ib.data().begin()))
            part.push_back({.kind = ReportChange::Kind::secret_bytes, .section = std::string(memory::layout(id).name)});
          continue;
        }
        raw_byte_changes(memory::layout(id).name, ia, ib, part);
      }
      for (auto id : parts_a[i].pages) raw_byte_changes(memory::layout(id).name, a.page(id), b.page(id), part);
    }
    changes.insert(changes.end(), part.begin(), part.end());
  }
  return changes;
}

std::vector<std::string> diff_configurations(const Configuration& a, const Configuration& b,
                                             const ReportOptions& options) {
  std::vector<std::string> lines;
  for (const auto& c : configuration_changes(a, b, options)) lines.push_back(change_line(c));
  return lines;
}

// Compares two reports already built, without the byte fallback of configuration_changes.
std::vector<std::string> diff_reports(const std::vector<ReportSection>& a, const std::vector<ReportSection>& b) {
  std::vector<std::string> lines;
  for (const auto& c : report_changes(a, b)) lines.push_back(change_line(c));
  return lines;
}

std::string render_text(const std::vector<ReportSection>& report) {
  std::string out;
  for (const auto& s : report) {
    out += "== " + s.title + " ==\n";
    if (!s.raw) {
      // Values come from the file (names, telephone numbers): nothing in them may act on a terminal.
      for (const auto& f : s.fields) out += "  " + f.label + ": " + terminal_safe(f.value) + "\n";
      continue;
    }
    char head[96];
    std::snprintf(head, sizeof head, "  адрес 0x%06X, %zu байт\n", s.address, s.bytes.size());
    out += head;
    bool any = false;
    // Rows are 16 bytes wide and an all-zero row is left out, so offsets can jump, as from 00000
    // to 00020 when bytes 16–31 are zero. The closing note says whether zero rows were dropped or
    // every row was zero, and an empty section also gets the all-zero note.
    for (std::size_t row = 0; row < s.bytes.size(); row += 16) {
      const std::size_t end = std::min(row + 16, s.bytes.size());
      if (std::all_of(s.bytes.begin() + static_cast<std::ptrdiff_t>(row),
                      s.bytes.begin() + static_cast<std::ptrdiff_t>(end), [](auto b) { return b == 0; }))
        continue;
      any = true;
      char off[32];
      std::snprintf(off, sizeof off, "  %05zx:", row);
      out += off;
      for (std::size_t i = row; i < end; ++i) out += " " + hex2(s.bytes[i]);
      out += "\n";
    }
    out += any ? "  (строки из одних нулей не показаны)\n" : "  (все байты нулевые)\n";
  }
  return out;
}

namespace {

// A field's value as JSON: text as a string, number as a number, flag as true/false,
// choice as its name (the stored number goes beside it as "code").
nlohmann::ordered_json field_value(const ReportField& f) {
  switch (f.type) {
    case ReportField::Type::number: return f.number;
    case ReportField::Type::flag: return f.number != 0;
    case ReportField::Type::choice:
    case ReportField::Type::text: break;
  }
  return f.value;
}

}  // namespace

nlohmann::ordered_json report_json(const std::vector<ReportSection>& report) {
  auto sections = nlohmann::ordered_json::array();
  for (const auto& s : report) {
    nlohmann::ordered_json section = {{"key", s.key}, {"title", s.title}};
    // Raw sections give the address, the length and all bytes as one hex string, with no zero rows
    // dropped; other sections give their fields.
    if (s.raw) {
      std::string hex;
      for (auto b : s.bytes) hex += hex2(b);
      section["address"] = s.address;
      section["length"] = s.bytes.size();
      section["hex"] = std::move(hex);
    } else {
      auto fields = nlohmann::ordered_json::array();
      for (const auto& f : s.fields) {
        nlohmann::ordered_json field = {{"key", f.key}, {"label", f.label}, {"value", field_value(f)}};
        if (f.type == ReportField::Type::choice) field["code"] = f.number;
        fields.push_back(std::move(field));
      }
      section["fields"] = std::move(fields);
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

// Sections are matched by key, and a section found on only one side gives nothing. Fields of `a`
// come in their own order: a field whose value differs or is missing in `b` gives a field change,
// and equal values with a different hidden flag give a secret change. Fields found only in `b`
// follow in key order.
std::vector<ReportChange> report_changes(const std::vector<ReportSection>& a, const std::vector<ReportSection>& b) {
  std::vector<ReportChange> changes;
  std::map<std::string, const ReportSection*> right;
  for (const auto& s : b) right[s.key] = &s;
  for (const auto& s : a) {
    auto it = right.find(s.key);
    if (it == right.end()) continue;
    const ReportSection& t = *it->second;
    if (!s.raw) {
      const auto field_change = [&](const ReportField& f, ReportChange::Kind kind) {
        return ReportChange{.kind = kind, .section = s.title, .key = s.key + "." + f.key, .label = f.label};
      };
      std::map<std::string, const ReportField*> fields_b;
      for (const auto& f : t.fields) fields_b[f.key] = &f;
      for (const auto& f : s.fields) {
        auto fb = fields_b.find(f.key);
        const bool absent = fb == fields_b.end();
        // Values are compared as display text, so a choice whose code changed while its name did
        // not shows no change.
        if (absent || fb->second->value != f.value) {
          auto c = field_change(f, ReportChange::Kind::field);
          c.before = f;
          if (!absent) c.after = *fb->second;
          changes.push_back(std::move(c));
        } else if (f.hidden != fb->second->hidden) {
          changes.push_back(field_change(f, ReportChange::Kind::secret));
        }
        if (!absent) fields_b.erase(fb);
      }
      for (const auto& [key, f] : fields_b) {
        auto c = field_change(*f, ReportChange::Kind::field);
        c.after = *f;
        changes.push_back(std::move(c));
      }
      continue;
    }
    // Raw sections are compared as raw_byte_changes compares blocks, with the section title as the
    // name.
    if (s.address != t.address || s.bytes.size() != t.bytes.size()) {
      ReportChange c{.kind = ReportChange::Kind::layout, .section = s.title};
      c.address_before = s.address;
      c.address_after = t.address;
      c.length_before = s.bytes.size();
      c.length_after = t.bytes.size();
      changes.push_back(std::move(c));
    }
    const std::size_t n = std::min(s.bytes.size(), t.bytes.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (s.bytes[i] == t.bytes[i]) continue;
      ReportChange c{.kind = ReportChange::Kind::byte, .section = s.title};
      c.offset = i;
      c.byte_before = s.bytes[i];
      c.byte_after = t.bytes[i];
      changes.push_back(std::move(c));
    }
  }
  return changes;
}

// A missing side prints as "—". A byte change reads like "service +5: 0x01 → 0x02", with the
// offset in decimal and the bytes in hex.
std::string change_line(const ReportChange& c) {
  switch (c.kind) {
    case ReportChange::Kind::field:
      return c.section + ": " + c.label + ": " + (c.before ? c.before->value : "—") + " → " +
             (c.after ? c.after->value : "—");
    case ReportChange::Kind::secret: return c.section + ": " + c.label + ": изменён (скрыто; --show-secrets)";
    case ReportChange::Kind::secret_bytes: return c.section + ": байты изменены (скрыто; --show-secrets)";
    case ReportChange::Kind::layout:
      return c.section + ": адрес/длина " + std::to_string(c.address_before) + "/" + std::to_string(c.length_before) +
             " → " + std::to_string(c.address_after) + "/" + std::to_string(c.length_after);
    case ReportChange::Kind::byte: break;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, " +%zu: 0x%02x → 0x%02x", c.offset, c.byte_before, c.byte_after);
  return c.section + buf;
}

nlohmann::ordered_json changes_json(const std::vector<ReportChange>& changes) {
  auto out = nlohmann::ordered_json::array();
  // A missing side becomes JSON null.
  const auto side = [](const std::optional<ReportField>& f) {
    return f ? field_value(*f) : nlohmann::ordered_json(nullptr);
  };
  for (const auto& c : changes) {
    nlohmann::ordered_json j;
    switch (c.kind) {
      case ReportChange::Kind::field:
        j = {{"kind", "field"}, {"section", c.section}, {"key", c.key}, {"label", c.label},
             {"before", side(c.before)}, {"after", side(c.after)}};
        // The code pair is added when either side is a choice, with null for a missing side.
        if ((c.before && c.before->type == ReportField::Type::choice) ||
            (c.after && c.after->type == ReportField::Type::choice)) {
          j["before_code"] = c.before ? nlohmann::ordered_json(c.before->number) : nullptr;
          j["after_code"] = c.after ? nlohmann::ordered_json(c.after->number) : nullptr;
        }
        break;
      case ReportChange::Kind::secret:
        j = {{"kind", "secret"}, {"section", c.section}, {"key", c.key}, {"label", c.label}};
        break;
      case ReportChange::Kind::secret_bytes: j = {{"kind", "secret_bytes"}, {"section", c.section}}; break;
      case ReportChange::Kind::layout:
        j = {{"kind", "layout"},
             {"section", c.section},
             {"before", {{"address", c.address_before}, {"length", c.length_before}}},
             {"after", {{"address", c.address_after}, {"length", c.length_after}}}};
        break;
      case ReportChange::Kind::byte:
        // Offset and byte values come out as JSON numbers, not hex text.
        j = {{"kind", "byte"}, {"section", c.section}, {"offset", c.offset}, {"before", c.byte_before},
             {"after", c.byte_after}};
        break;
    }
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace vq::settings
