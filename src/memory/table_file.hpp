#pragma once
// The layout the configuration file (.cfg) and the event log file (.rpt) share: an 8-byte
// device header (device type, platform, three version bytes, one more byte), 40 offset
// fields of 32 bits, then entries of table number, start address, length (32 bits each) and
// the table's bytes. Each format names its entries and adds its own rules.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/configuration.hpp"
#include "memory/memory_block.hpp"
#include "util/bytes.hpp"

namespace vq::memory {

inline constexpr std::size_t kTableFileOffsetFields = 40;
inline constexpr std::size_t kTableFileHeaderSize = 8 + 4 * kTableFileOffsetFields;  // 168
inline constexpr std::size_t kTableEntryHeadSize = 12;
// No table comes near this; a larger length can only be a damaged file.
inline constexpr std::uint32_t kTableEntryMaxLength = 1u << 20;

// Where offset field `position` sits in the header.
constexpr std::size_t offset_field(std::size_t position) { return 8 + 4 * position; }

void put_device_header(Bytes& file, const IdentifiedDevice& device);
// Writes `image` as the entry of offset field `position` at `at` (the file already sized to
// hold it); returns where the entry ends.
std::size_t put_table_entry(Bytes& file, std::size_t position, std::size_t at, const TMemoryBlock& image);
// The header of a file at least 8 bytes long.
IdentifiedDevice device_header(ByteView file);

struct TableEntry {
  std::size_t position;  // its offset field
  std::uint64_t offset;  // of its head in the file
  std::uint32_t table;
  std::uint32_t address;
  std::uint32_t length;
};

// How a format's messages name its entries.
struct TableEntryWords {
  std::function<std::string(std::size_t)> entry;     // "запись 3", "раздел EventLog"
  std::function<std::string(std::size_t)> of_entry;  // "записи 3", "раздела EventLog"
  std::string_view too_long;                         // "слишком длинная", "слишком длинный"
  std::function<std::string(std::size_t, std::size_t)> both;  // "записи 3 и 4"
  std::function<std::string(std::size_t)> following;          // "запись 4", "следующий"
};

// A format's own rule for an entry that is sound by the layout: what is wrong, or nothing.
using TableEntryRule = std::function<std::optional<std::string>(const TableEntry&)>;

// The whole file checked before anything is taken from it: the header is there, and every
// entry of the first `positions` offset fields (0 = absent) starts after the header, fits
// the file with its head and bytes, keeps within kTableEntryMaxLength and passes `rule`, and
// no two entries share bytes. The present entries in field order, or what is wrong in words.
std::expected<std::vector<TableEntry>, std::string> check_table_file(ByteView file, std::size_t positions,
                                                                     const TableEntryWords& words,
                                                                     const TableEntryRule& rule = {});

}  // namespace vq::memory
