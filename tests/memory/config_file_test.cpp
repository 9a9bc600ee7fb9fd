// The .cfg file: its byte layout, save/load round trips, refusal of damaged files without
// touching the configuration, and saves that fail without harming the previous file.
#include <cerrno>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "memory/config_file.hpp"
#include "support/file_size_cap.hpp"
#include "support/scratch_dir.hpp"
#include "util/system_error_text.hpp"

using namespace vq::memory;
using vq::Bytes;
namespace fs = std::filesystem;

namespace {

// Written out here rather than taken from the memory map, so a slip in either shows.
struct SlotLayout {
  std::uint32_t address;
  std::uint32_t length;
};
// Entries follow slot order: a fresh file is the 168-byte header, then one entry per slot, each a
// 12-byte head and its data, packed without gaps. Summing gives 168 + 36 × 12 + 67267 data bytes =
// 67867, the value of kFreshFileSize.
constexpr SlotLayout kFileSlots[kConfigSlotsUsed] = {
    {0x000040, 192},  {0x147000, 192},  {0x004100, 96},   {0x000034, 1},    {0x003B00, 1500}, {0x002000, 506},
    {0x000039, 6},    {0x002500, 873},  {0x000100, 5000}, {0x10D800, 8001}, {0x000035, 3},    {0x003406, 500},
    {0x101C00, 11004}, {0x104A00, 6005}, {0x106800, 4004}, {0x107A00, 12004}, {0x000037, 2},  {0x00002C, 6},
    {0x000004, 6},    {0x000028, 1},    {0x000023, 4},    {0x000003, 1},    {0x000013, 16},   {0x10AE00, 512},
    {0x10B400, 512},  {0x10B600, 512},  {0x10B800, 512},  {0x10BA00, 512},  {0x10BC00, 512},  {0x10D000, 512},
    {0x10D200, 512},  {0x10D400, 512},  {0x143C00, 9216}, {0x146000, 3072}, {0x149080, 192},  {0x149400, 256},
};
constexpr std::size_t kFreshFileSize = 67867;

// The header holds eight device bytes and then one u32 offset per slot, so slot s's offset is at 8
// + 4·s; an offset of 0 means the slot is absent.
std::uint32_t slot_offset(const Bytes& file, std::size_t slot) { return vq::get_u32(file, 8 + 4 * slot); }
void set_slot_offset(Bytes& file, std::size_t slot, std::uint32_t at) { vq::put_u32(file, 8 + 4 * slot, at); }

// Gives the device and the first and last byte of every slot values a fresh configuration
// does not have, so any image swapped in or left out shows in the serialisation.
void mark(Configuration& c) {
  // A nonzero device, so a load that drops the header's device or keeps the old one shows.
  c.device = {0x0102, 0xA0B1, {4, 5, 6}, 9};
  const auto& slots = config_slots();
  for (std::size_t s = 0; s < slots.size(); ++s) {
    // Slot s gets 0x40 + s first and 0x80 + s last, distinct for all 36 slots. In one-byte slots
    // such as slot 3 the second write wins, and only 0x80 + s remains.
    auto data = c.slot(slots[s]).data();
    data.front() = static_cast<std::uint8_t>(0x40 + s);
    data.back() = static_cast<std::uint8_t>(0x80 + s);
  }
}

struct RecordingProgress : vq::link::Progress {
  std::vector<int> values;
  void percent(int value) override { values.push_back(value); }
};

// A save reports 3, 6, … 96 and then 97, 98, 100, 100: thirty-six values in this order.
std::vector<int> save_steps() {
  std::vector<int> v;
  for (int s = 0; s < 32; ++s) v.push_back(3 * (s + 1));
  v.insert(v.end(), {97, 98, 100, 100});
  return v;
}

// A load starts at 0 and ends with 99 and three 100s; the steps in between are the same multiples
// of 3 as a save's.
std::vector<int> load_steps() {
  std::vector<int> v{0};
  for (int s = 0; s < 32; ++s) v.push_back(3 * (s + 1));
  v.insert(v.end(), {99, 100, 100, 100});
  return v;
}

// A missing file reads as no bytes.
Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed, flushing the bytes, at the end of the statement.
void write_file(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Builds a file entry by entry at chosen offsets.
struct FileBuilder {
  // Starts as an all-zero header, so every slot that is never placed keeps offset 0 and counts as
  // absent.
  Bytes bytes = Bytes(kConfigHeaderSize, 0);
  void place(std::size_t slot, std::size_t at, std::uint32_t address, vq::ByteView data, std::uint32_t table = 0) {
    // Grows with 0xEE filler, so gaps and tails hold junk rather than zeros. It never shrinks, so
    // placing an earlier entry after a later one keeps the later entry intact.
    if (bytes.size() < at + kConfigEntryHeadSize + data.size()) bytes.resize(at + kConfigEntryHeadSize + data.size(), 0xEE);
    set_slot_offset(bytes, slot, static_cast<std::uint32_t>(at));
    // Entry head: table number, start address and data length, each a u32.
    vq::put_u32(bytes, at, table);
    vq::put_u32(bytes, at + 4, address);
    vq::put_u32(bytes, at + 8, static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + kConfigEntryHeadSize));
  }
};

}  // namespace

// A fresh configuration saves as exactly serialize_configuration's bytes. That means a zero
// device, entries packed from offset 168 in slot order with table 0 and the addresses and lengths
// above, and zero offsets for slots 36 to 39. The save must also report the expected progress
// values and leave no other file beside the target.
TEST(ConfigFile, FreshConfigurationHasTheFixedLayout) {
  vq::test::ScratchDir dir;
  const Configuration fresh;
  RecordingProgress progress;
  ASSERT_TRUE(save_configuration(fresh, dir / "fresh.cfg", &progress));
  const Bytes file = read_file(dir / "fresh.cfg");

  ASSERT_EQ(file.size(), kFreshFileSize);
  EXPECT_EQ(file, serialize_configuration(fresh));
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), Bytes(8, 0));
  std::size_t at = kConfigHeaderSize;
  for (std::size_t s = 0; s < kConfigSlotsUsed; ++s) {
    ASSERT_EQ(slot_offset(file, s), at) << "slot " << s;
    EXPECT_EQ(vq::get_u32(file, at), 0u) << "slot " << s;
    EXPECT_EQ(vq::get_u32(file, at + 4), kFileSlots[s].address) << "slot " << s;
    EXPECT_EQ(vq::get_u32(file, at + 8), kFileSlots[s].length) << "slot " << s;
    // Slot 0 spans 168 to 371, so slot 1 starts at 372 and slot 2 at 576, each head adding 12.
    at += kConfigEntryHeadSize + kFileSlots[s].length;
  }
  for (std::size_t s = kConfigSlotsUsed; s < kConfigSlots; ++s) EXPECT_EQ(slot_offset(file, s), 0u);
  EXPECT_EQ(progress.values, save_steps());
  EXPECT_EQ(dir.names(), std::set<std::string>{"fresh.cfg"});
}

TEST(ConfigFile, SaveLoadSaveKeepsEveryByte) {
  vq::test::ScratchDir dir;
  const auto path = dir / "edited.cfg";
  Configuration edited;
  mark(edited);
  edited.image(ImageId::identifier_partitions).set_byte(6000, 0x5A);
  edited.page(PageId::service).set_byte(38, 0x11);
  edited.page(PageId::service).set_byte(40, 0x22);
  ASSERT_TRUE(save_configuration(edited, path));
  const Bytes first = read_file(path);
  // Device fields are stored little-endian: 0x0102 becomes 02 01 and 0xA0B1 becomes B1 A0,
  // followed by the three bytes and 9.
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), (Bytes{0x02, 0x01, 0xB1, 0xA0, 4, 5, 6, 9}));

  Configuration loaded;
  RecordingProgress progress;
  ASSERT_TRUE(load_configuration(loaded, path, &progress));
  EXPECT_EQ(progress.values, load_steps());
  EXPECT_EQ(loaded.device, edited.device);
  EXPECT_EQ(loaded.image(ImageId::identifier_partitions).byte_at(6000), 0x5A);
  EXPECT_EQ(loaded.page(PageId::service).byte_at(40), 0x22);
  // control_times is slot 35, 256 bytes at 0x149400, so its last byte, index 255, carries mark's
  // 0x80 + 35.
  EXPECT_EQ(loaded.image(ImageId::control_times).start_address(), 0x149400u);
  EXPECT_EQ(loaded.image(ImageId::control_times).byte_at(255), 0x80 + 35);

  // Saving over the existing file replaces its contents and keeps its permissions.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The mode set just before must survive a save over the file, and no extra file may remain
  // afterwards.
  ASSERT_TRUE(save_configuration(loaded, path));
  EXPECT_EQ(read_file(path), first);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.names(), std::set<std::string>{"edited.cfg"});
}

// Only slot 9 is present, so only registered_devices changes and the other images keep mark's
// values. Progress goes 0 then 30, which is 3 × (9 + 1), the step load_steps gives slot 9.
TEST(ConfigFile, FileWithOnlySlot9ReplacesOnlyThatImage) {
  Bytes devices(8001);
  // i * 7 wraps to a byte, giving a pattern unlike mark's.
  for (std::size_t i = 0; i < devices.size(); ++i) devices[i] = static_cast<std::uint8_t>(i * 7);
  FileBuilder file;
  file.place(9, kConfigHeaderSize, 0x10D800, devices);

  Configuration config;
  mark(config);
  RecordingProgress progress;
  ASSERT_TRUE(load_configuration_bytes(config, file.bytes, &progress));
  EXPECT_EQ(progress.values, (std::vector<int>{0, 30}));

  Configuration expected;
  mark(expected);
  expected.device = {};  // the header's device is always taken
  std::copy(devices.begin(), devices.end(), expected.image(ImageId::registered_devices).data().begin());
  EXPECT_EQ(serialize_configuration(config), serialize_configuration(expected));
}

// Because the result equals the canonical bytes, the load must ignore entry order, gaps, the table
// numbers in the heads and the four unused header slots; the partitions image still ends with
// table number 0.
TEST(ConfigFile, EntriesInAnyOrderWithGapsLoad) {
  Configuration source;
  mark(source);
  const Bytes canonical = serialize_configuration(source);

  // Last slot first, junk between entries and after the last, junk table numbers, and
  // junk in the unused header slots 36..39 (one of them pointing into the header).
  FileBuilder file;
  // The same device that mark sets, so the header contributes the same eight bytes.
  vq::put_u16(file.bytes, 0, 0x0102);
  vq::put_u16(file.bytes, 2, 0xA0B1);
  file.bytes[4] = 4, file.bytes[5] = 5, file.bytes[6] = 6, file.bytes[7] = 9;
  std::size_t at = kConfigHeaderSize + 5;
  // Counts s down from 35 to 0, so the last slot lies first in the file.
  for (std::size_t s = kConfigSlotsUsed; s-- > 0;) {
    const auto& image = source.slot(config_slots()[s]);
    file.place(s, at, image.start_address(), image.data(), 99);
    at += kConfigEntryHeadSize + image.length() + 7;
  }
  file.bytes.resize(at + 3, 0xEE);
  set_slot_offset(file.bytes, 36, 0xFFFFFFFF);
  set_slot_offset(file.bytes, 39, 20);

  Configuration loaded;
  ASSERT_TRUE(load_configuration_bytes(loaded, file.bytes, nullptr));
  EXPECT_EQ(serialize_configuration(loaded), canonical);
  EXPECT_EQ(loaded.image(ImageId::partitions).table_number(), 0u);
}

// Slot 3 is integration_time, one byte at 0x34 when fresh; the file's address 0x30 and its 1 MiB
// length both replace those.
TEST(ConfigFile, ImageTakesAddressAndLengthFromTheFile) {
  // An image is not tied to the memory map's length; the largest accepted entry is 1 MiB.
  const Bytes big(kConfigEntryMaxLength, 0x3C);
  FileBuilder file;
  file.place(3, kConfigHeaderSize, 0x30, big);

  Configuration config;
  ASSERT_TRUE(load_configuration_bytes(config, file.bytes, nullptr));
  const auto& image = config.image(ImageId::integration_time);
  EXPECT_EQ(image.start_address(), 0x30u);
  EXPECT_EQ(image.length(), kConfigEntryMaxLength);
  EXPECT_EQ(image.byte_at(kConfigEntryMaxLength - 1), 0x3C);
}

// Each case damages a copy of a fresh file and loads it into a marked configuration. The exact
// message, an unchanged configuration and no progress at all show that the whole file is checked
// before any image is replaced.
TEST(ConfigFile, DamagedFileIsRefusedAndChangesNothing) {
  const Bytes fresh_file = serialize_configuration(Configuration{});
  ASSERT_EQ(fresh_file.size(), kFreshFileSize);
  const std::uint32_t slot0 = slot_offset(fresh_file, 0);
  const std::uint32_t slot12 = slot_offset(fresh_file, 12);
  const std::uint32_t slot35 = slot_offset(fresh_file, 35);

  struct Case {
    const char* name;
    // std::function lets lambdas that capture and lambdas that do not sit in one table.
    std::function<void(Bytes&)> damage;
    std::string message;
  };
  // Worked numbers: offset 67862 leaves only five bytes, too few for a 12-byte head. Slot 4 starts
  // at 697 (168 + 204 + 204 + 108 + 13) and spans 697 + 12 + 1500 − 1 = 2208.
  const Case cases[] = {
      {"shorter than the header", [](Bytes& f) { f.resize(167); },
       "файл короче заголовка (размер файла 167, заголовок занимает 168 байт)"},
      {"offset past the end", [](Bytes& f) { set_slot_offset(f, 12, 70000); },
       "запись 12 начинается за концом файла (смещение 70000, размер файла 67867)"},
      {"entry head past the end", [](Bytes& f) { set_slot_offset(f, 12, 67862); },
       "заголовок записи 12 выходит за конец файла (смещение 67862, размер файла 67867)"},
      // The last entry fails after 35 good ones: nothing may have been swapped in by then.
      {"data past the end", [](Bytes& f) { f.pop_back(); },
       "запись 35 выходит за конец файла (смещение " + std::to_string(slot35) +
           ", длина 256, размер файла 67866)"},
      {"length over 1 MiB", [&](Bytes& f) { vq::put_u32(f, slot12 + 8, kConfigEntryMaxLength + 1); },
       "запись 12 слишком длинная (длина 1048577, допускается не больше 1048576)"},
      {"page of 511 bytes", [](Bytes& f) { vq::put_u32(f, slot_offset(f, 23) + 8, 511); },
       "запись 23 (таблица 30) должна быть длиной 512 байт, а не 511"},
      // Starts on the last data byte of entry 0: its 12-byte head counts too.
      {"entries overlapping by one byte", [&](Bytes& f) { set_slot_offset(f, 1, slot0 + 12 + 192 - 1); },
       "записи 0 и 1 перекрываются (запись 0 занимает байты 168–371, запись 1 начинается со смещения 371)"},
      {"two slots share an entry", [](Bytes& f) { set_slot_offset(f, 5, slot_offset(f, 4)); },
       "записи 4 и 5 перекрываются (запись 4 занимает байты 697–2208, запись 5 начинается со смещения 697)"},
      {"entry overlapping the header", [](Bytes& f) { set_slot_offset(f, 0, 100); },
       "запись 0 начинается внутри заголовка (смещение 100, заголовок занимает 168 байт)"},
  };
  Configuration config;
  mark(config);
  const Bytes before = serialize_configuration(config);
  for (const auto& c : cases) {
    Bytes file = fresh_file;
    c.damage(file);
    RecordingProgress progress;
    const auto result = load_configuration_bytes(config, file, &progress);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().text, "Файл конфигурации повреждён: " + c.message) << c.name;
    EXPECT_EQ(serialize_configuration(config), before) << c.name;
    EXPECT_TRUE(progress.values.empty()) << c.name;
  }
}

// Cut to 1000 bytes, slots 0 to 3 still fit below 697, but slot 4 needs 697 + 12 + 1500 = 2209
// bytes, so it is the entry named. The on-disk messages add the path: a missing file carries the
// system text for ENOENT, and a folder gets its own message.
TEST(ConfigFile, DamagedOrUnreadableFileOnDiskNamesTheFile) {
  vq::test::ScratchDir dir;
  Bytes truncated = serialize_configuration(Configuration{});
  truncated.resize(1000);
  write_file(dir / "short.cfg", truncated);
  fs::create_directory(dir / "folder.cfg");

  struct Case {
    fs::path path;
    std::string message;
  };
  const Case cases[] = {
      {dir / "short.cfg", "Файл конфигурации " + (dir / "short.cfg").string() +
                              " повреждён: запись 4 выходит за конец файла (смещение 697, длина 1500, размер файла 1000)"},
      {dir / "missing.cfg",
       "Не удалось открыть файл конфигурации " + (dir / "missing.cfg").string() + ": " + vq::system_error_text(ENOENT)},
      {dir / "folder.cfg", (dir / "folder.cfg").string() + " — это папка, а не файл конфигурации"},
  };
  Configuration config;
  mark(config);
  const Bytes before = serialize_configuration(config);
  for (const auto& c : cases) {
    const auto result = load_configuration(config, c.path);
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().text, c.message);
    EXPECT_EQ(serialize_configuration(config), before) << c.path;
  }
}

// Each save fails for a different reason: no parent folder, a folder at the target, or a file
// where the parent folder should be. Afterwards the folder holds only its two original entries,
// with their contents unchanged, so no partial or temporary file is left.
TEST(ConfigFile, SaveThatCannotFinishLeavesNoTrace) {
  vq::test::ScratchDir dir;
  fs::create_directory(dir / "taken.cfg");
  write_file(dir / "taken.cfg" / "inside", Bytes{1, 2, 3});
  write_file(dir / "plain", Bytes{4, 5});

  struct Case {
    fs::path target;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "no-such-folder" / "x.cfg", vq::system_error_text(ENOENT)},
      {dir / "taken.cfg", vq::system_error_text(EISDIR)},              // fails at the rename
      {dir / "plain" / "x.cfg", vq::system_error_text(ENOTDIR)},       // the folder is a file
  };
  const Configuration config;
  for (const auto& c : cases) {
    const auto result = save_configuration(config, c.target);
    ASSERT_FALSE(result) << c.target;
    EXPECT_EQ(result.error().text,
              "Не удалось сохранить файл конфигурации " + c.target.string() + ": " + c.reason);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"plain", "taken.cfg"})) << c.target;
  }
  EXPECT_EQ(read_file(dir / "taken.cfg" / "inside"), (Bytes{1, 2, 3}));
  EXPECT_EQ(read_file(dir / "plain"), (Bytes{4, 5}));
}

// Inside the block, a 20000-byte cap, below the 67867-byte file, makes the write fail with EFBIG.
// The old file keeps its bytes, nothing else is left, and progress stops short of 100.
TEST(ConfigFile, WriteFailureKeepsThePreviousFile) {
  vq::test::ScratchDir dir;
  const auto path = dir / "kept.cfg";
  const Configuration fresh;
  ASSERT_TRUE(save_configuration(fresh, path));
  const Bytes previous = read_file(path);

  Configuration edited;
  mark(edited);
  RecordingProgress progress;
  vq::Result<> result;
  {
    const vq::test::FileSizeCap cap(20000);
    result = save_configuration(edited, path, &progress);
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, "Не удалось сохранить файл конфигурации " + path.string() + ": " + vq::system_error_text(EFBIG));
  EXPECT_EQ(read_file(path), previous);
  EXPECT_EQ(dir.names(), std::set<std::string>{"kept.cfg"});
  ASSERT_FALSE(progress.values.empty());
  EXPECT_LT(progress.values.back(), 100);
}

// Files of other kinds get a message naming their kind. A file whose header offsets are all zero
// is refused as holding no table, even at fresh size. In every case the configuration stays
// unchanged.
TEST(ConfigFile, FilesOfOtherKindsOrWithNoTableAreRefusedAndChangeNothing) {
  Bytes bare(kConfigHeaderSize, 0);
  vq::put_u16(bare, 0, 630);
  bare[4] = 2, bare[5] = 4, bare[6] = 7;
  // An event log file: seven sections under the journal's table numbers.
  FileBuilder rpt;
  vq::put_u16(rpt.bytes, 0, 630);
  rpt.place(6, kConfigHeaderSize, 0x112E00, Bytes(32, 1), 200);
  Bytes tsk(7 + 1000, 0x5A);
  vq::put_u16(tsk, 0, 630);
  const std::string ini = "[EventLogTableSection]\nTableNum=200\nSize=0\n";
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  const Case cases[] = {
      {"event log", rpt.bytes, "Файл не подходит: это файл журнала событий, а не файл настроек"},
      {"old journal", Bytes(ini.begin(), ini.end()),
       "Файл не подходит: это файл журнала событий старого формата, а не файл настроек"},
      {"firmware", tsk, "Файл не подходит: это файл прошивки, а не файл настроек"},
      {"all zero", Bytes(kFreshFileSize, 0),
       "Файл конфигурации не содержит ни одной таблицы настроек (все смещения в заголовке нулевые)"},
      {"bare header", bare,
       "Файл конфигурации не содержит ни одной таблицы настроек (все смещения в заголовке нулевые)"},
  };
  Configuration config;
  mark(config);
  const Bytes before = serialize_configuration(config);
  for (const auto& c : cases) {
    const auto result = load_configuration_bytes(config, c.bytes, nullptr);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().text, c.message) << c.name;
    EXPECT_EQ(serialize_configuration(config), before) << c.name;
  }

  // On disk the file is named, and a FIFO is refused without being opened.
  vq::test::ScratchDir dir;
  write_file(dir / "demo.rpt", rpt.bytes);
  // A FIFO with no writer would block on open, so this load would hang if the file type were not
  // checked first.
  ASSERT_EQ(::mkfifo((dir / "pipe.cfg").c_str(), 0600), 0);
  const auto wrong = load_configuration(config, dir / "demo.rpt");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().text, "Файл " + (dir / "demo.rpt").string() +
                                    " не подходит: это файл журнала событий, а не файл настроек");
  const auto fifo = load_configuration(config, dir / "pipe.cfg");
  ASSERT_FALSE(fifo);
  EXPECT_NE(fifo.error().text.find("не обычный файл"), std::string::npos) << fifo.error().text;
  EXPECT_EQ(serialize_configuration(config), before);
}
