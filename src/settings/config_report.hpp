#pragma once
// A configuration as a person reads it: sections of named fields where the layout is
// known, raw bytes elsewhere. Rendered as text or JSON, and compared field by field.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "memory/configuration.hpp"
#include "util/bytes.hpp"

namespace vq::settings {

struct ReportField {
  // How JSON carries the value: text as a string, number as a number, flag as true/false,
  // choice (an enumeration) as its name in "value" and the stored number in "code".
  enum class Type { text, number, flag, choice };

  std::string key;    // stable, for JSON, diff and `config set/get` (after the section's key)
  std::string label;  // what a person reads
  std::string value;  // the value as a person reads it
  Type type = Type::text;
  long long number = 0;  // number, flag (0/1) or choice code
  // A secret shown masked keeps its value here, never rendered: a diff can still tell
  // that it changed.
  std::string hidden = {};
};

ReportField text_field(std::string key, std::string label, std::string value);
ReportField number_field(std::string key, std::string label, long long value);
ReportField flag_field(std::string key, std::string label, bool value);
ReportField choice_field(std::string key, std::string label, long long code, std::string name);

struct ReportSection {
  std::string key;
  std::string title;
  std::vector<ReportField> fields;  // decoded sections
  bool raw = false;                 // raw sections carry their bytes instead
  std::uint32_t address = 0;
  Bytes bytes;
};

struct ReportOptions {
  bool show_secrets = false;
};

std::vector<ReportSection> build_report(const memory::Configuration& config, const ReportOptions& options = {});

std::string render_text(const std::vector<ReportSection>& report);
// The sections as a JSON array: {"key", "title", "fields": [{"key", "label", "value"(, "code")}]}
// for decoded ones, {"key", "title", "address", "length", "hex"} for raw ones; values typed.
nlohmann::ordered_json report_json(const std::vector<ReportSection>& report);

// The field whose full key (section key, '.', field key) is `key`.
const ReportField* find_field(const std::vector<ReportSection>& report, std::string_view key);

// One difference between two configurations.
struct ReportChange {
  enum class Kind {
    field,         // a field's value; `before`/`after` absent on the side that lacks the field
    secret,        // a masked secret changed (its values are not shown)
    byte,          // one byte no field shows, by offset in `section`
    layout,        // a table's address or length
    secret_bytes,  // bytes of a masked table changed
  };
  Kind kind = Kind::field;
  std::string section = {};  // the section's title, or the table's name
  std::string key = {};      // field and secret: the full key (section key, '.', field key)
  std::string label = {};
  std::optional<ReportField> before = {}, after = {};
  std::size_t offset = 0;
  unsigned byte_before = 0, byte_after = 0;
  std::uint32_t address_before = 0, address_after = 0;
  std::size_t length_before = 0, length_after = 0;
};

// What differs between two configurations: changed fields by name; when a decoding names
// no change but its tables differ (bytes no field shows), those bytes by offset. Two
// configurations that differ anywhere never give an empty list.
std::vector<ReportChange> configuration_changes(const memory::Configuration& a, const memory::Configuration& b,
                                                const ReportOptions& options = {});
std::vector<ReportChange> report_changes(const std::vector<ReportSection>& a, const std::vector<ReportSection>& b);

// "section: label: old → new" for fields, "section +offset: 0xAA → 0xBB" for raw bytes;
// a masked secret that changed: "section: label: изменён (скрыто; --show-secrets)".
std::string change_line(const ReportChange& change);
// The changes as a JSON array: {"kind", "section", ...} with typed values.
nlohmann::ordered_json changes_json(const std::vector<ReportChange>& changes);

// The changes as lines (change_line).
std::vector<std::string> diff_configurations(const memory::Configuration& a, const memory::Configuration& b,
                                             const ReportOptions& options = {});
std::vector<std::string> diff_reports(const std::vector<ReportSection>& a, const std::vector<ReportSection>& b);

}  // namespace vq::settings
