/*
 * Writes and checks the shared header-plus-entries layout of table files. put_device_header and
 * put_table_entry fill a buffer already sized for the whole file, and each entry's offset field
 * points at its head. device_header reads the header back. check_table_file tests every present
 * entry against the file size, the length cap, a format's own rule and its neighbours before any
 * bytes are used, and words each problem in the format's own terms.
 */
#include "memory/table_file.hpp"

#include <algorithm>

namespace vq::memory {
namespace {

std::string num(std::uint64_t v) { return std::to_string(v); }

}  // namespace

// Type and platform take bytes 0–3 as 16-bit values, the three version bytes sit at 4–6 and the
// extra byte at 7.
void put_device_header(Bytes& file, const IdentifiedDevice& device) {
  put_u16(file, 0, device.device_type);
  put_u16(file, 2, device.platform);
  std::copy(device.version.begin(), device.version.end(), file.begin() + 4);
  file[7] = device.extra;
}

// The head at `at` holds table number, start address and length, and the image bytes follow at at
// + 12: a 512-byte page written at 168 ends at 692, where the next entry can start.
std::size_t put_table_entry(Bytes& file, std::size_t position, std::size_t at, const TMemoryBlock& image) {
  put_u32(file, offset_field(position), static_cast<std::uint32_t>(at));
  put_u32(file, at, image.table_number());
  put_u32(file, at + 4, image.start_address());
  put_u32(file, at + 8, image.length());
  const auto data = image.data();
  std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + kTableEntryHeadSize));
  return at + kTableEntryHeadSize + data.size();
}

IdentifiedDevice device_header(ByteView file) {
  IdentifiedDevice device;
  device.device_type = get_u16(file, 0);
  device.platform = get_u16(file, 2);
  std::copy_n(file.begin() + 4, 3, device.version.begin());
  device.extra = file[7];
  return device;
}

std::expected<std::vector<TableEntry>, std::string> check_table_file(ByteView file, std::size_t positions,
                                                                     const TableEntryWords& words,
                                                                     const TableEntryRule& rule) {
  using std::unexpected;
  const std::uint64_t size = file.size();
  if (size < kTableFileHeaderSize)
    return unexpected("файл короче заголовка (размер файла " + num(size) + ", заголовок занимает " +
                      num(kTableFileHeaderSize) + " байт)");

  std::vector<TableEntry> entries;
  for (std::size_t p = 0; p < positions; ++p) {
    // Offsets are read as 32 bits but held in 64, so the sums of offset, head and length below
    // cannot wrap.
    const std::uint64_t at = get_u32(file, offset_field(p));
    if (at == 0) continue;
    const std::string name = words.entry(p);
    if (at < kTableFileHeaderSize)
      return unexpected(name + " начинается внутри заголовка (смещение " + num(at) + ", заголовок занимает " +
                        num(kTableFileHeaderSize) + " байт)");
    if (at >= size)
      return unexpected(name + " начинается за концом файла (смещение " + num(at) + ", размер файла " + num(size) +
                        ")");
    if (at + kTableEntryHeadSize > size)
      return unexpected("заголовок " + words.of_entry(p) + " выходит за конец файла (смещение " + num(at) +
                        ", размер файла " + num(size) + ")");
    // The length is read only once the 12-byte head is known to lie inside the file.
    const std::uint32_t length = get_u32(file, at + 8);
    if (length > kTableEntryMaxLength)
      return unexpected(name + " " + std::string(words.too_long) + " (длина " + num(length) +
                        ", допускается не больше " + num(kTableEntryMaxLength) + ")");
    if (at + kTableEntryHeadSize + length > size)
      return unexpected(name + " выходит за конец файла (смещение " + num(at) + ", длина " + num(length) +
                        ", размер файла " + num(size) + ")");
    const TableEntry entry{p, at, get_u32(file, at), get_u32(file, at + 4), length};
    // The format's rule sees only entries that already fit the file.
    if (rule)
      if (auto wrong = rule(entry)) return unexpected(std::move(*wrong));
    entries.push_back(entry);
  }

  // The writers lay entries out back to back; another order or a gap is harmless, but two
  // entries sharing bytes cannot both be what was saved.
  auto by_offset = entries;
  // Once the entries are sorted by start, comparing neighbours is enough: an entry that overlaps a
  // later one also overlaps the entry right after it. Two entries at one offset always clash,
  // since a head takes 12 bytes. The returned list keeps field order.
  std::stable_sort(by_offset.begin(), by_offset.end(),
                   [](const TableEntry& a, const TableEntry& b) { return a.offset < b.offset; });
  for (std::size_t i = 1; i < by_offset.size(); ++i) {
    const auto& prev = by_offset[i - 1];
    const auto& next = by_offset[i];
    const std::uint64_t prev_end = prev.offset + kTableEntryHeadSize + prev.length;
    if (next.offset < prev_end)
      return unexpected(words.both(prev.position, next.position) + " перекрываются (" + words.entry(prev.position) +
                        " занимает байты " + num(prev.offset) + "–" + num(prev_end - 1) + ", " +
                        words.following(next.position) + " начинается со смещения " + num(next.offset) + ")");
  }
  return entries;
}

}  // namespace vq::memory
