// The .rpt log file: its byte layout, byte-identical round trips, refusal of damaged files
// without touching the journal, saves that fail without harming the previous file, and the
// older INI journal reader.
#include <cerrno>
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "eventlog/log_file.hpp"
#include "support/file_size_cap.hpp"
#include "support/scratch_dir.hpp"
#include "util/system_error_text.hpp"

using namespace vq::eventlog;
using vq::Bytes;
using vq::memory::IdentifiedDevice;
using vq::memory::TMemoryBlock;
namespace fs = std::filesystem;

namespace {

// Directory order: EventLog, SectNames, SectNamePointers, AddInfo, RegDevs, RegRPDs, RazdelTypes.
struct ImageLayout {
  std::uint32_t table, address, length;
};
// Indexed in JournalTable order, so index 0 is EventLog. The file still writes EventLog last (see
// file_order in the first test), which is why the Position enum below differs from this order.
constexpr ImageLayout kImages[kJournalTables] = {
    {40, 0x112E00, 64}, {41, 0x4500, 21}, {42, 0x4600, 8}, {43, 0x44FC, 4},
    {44, 0x4700, 9},    {45, 0x4800, 5},  {46, 0x4900, 3},
};
// Each section is a 12-byte head plus its data after the 168-byte header, so 168 + 84 + 114 = 366.
// The damage messages quote this as the file size.
constexpr std::size_t kFullFileSize = 168 + 7 * 12 + 64 + 21 + 8 + 4 + 9 + 5 + 3;
// These values become the first eight file bytes: 630 as little-endian 0x76 0x02, 0x0102 as 0x02
// 0x01, then 3, 4, 5, then the last field 0.
const IdentifiedDevice kDevice{630, 0x0102, {3, 4, 5}, 0};

// Every byte tells its table and position apart, so a byte from the wrong place shows.
Journal make_journal() {
  Journal j;
  for (std::size_t t = 0; t < kJournalTables; ++t) {
    const auto& s = kImages[t];
    // Each image gets the length from kImages and starts zeroed; the loop below overwrites every
    // byte.
    j.images[t] = std::make_unique<TMemoryBlock>(s.address, s.length, 0);
    j.images[t]->set_table_number(s.table);
    auto data = j.images[t]->data();
    // Byte i of table t is t*37+i+1, wrapping at 256. EventLog data starts at 1 and SectNames at
    // 38, so data read from another table's place fails the compare.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(t * 37 + i + 1);
  }
  return j;
}

// The journal is serialized in memory only. Tests compare journals by these bytes, which cover
// every image, its head and the device header.
Bytes serialized(const Journal& j, const IdentifiedDevice& d = kDevice) { return *serialize_log_file(j, d); }

// Offsets are seven little-endian u32 values starting at byte 8, in Position order. A value of 0
// marks the section as absent.
std::uint32_t offset_of(const Bytes& file, std::size_t position) { return vq::get_u32(file, 8 + 4 * position); }
void set_offset(Bytes& file, std::size_t position, std::uint32_t at) { vq::put_u32(file, 8 + 4 * position, at); }

// Positions of the offset fields (file order).
enum Position : std::size_t { kSectNames, kPointers, kAddInfo, kRegDevs, kRegRpds, kRazdelTypes, kEventLog };

// Keeps every reported percent, so a test can check the whole sequence and see whether 100 ever
// arrives.
struct RecordingProgress : vq::link::Progress {
  std::vector<int> values;
  void percent(int value) override { values.push_back(value); }
};

Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens in binary mode and truncates, so the \r\n line ends in INI text reach the file unchanged.
void write_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

void write_file(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

TEST(LogFile, LayoutAndByteIdenticalRoundTrip) {
  vq::test::ScratchDir dir;
  const auto path = dir / "log.rpt";
  const Journal journal = make_journal();
  RecordingProgress saving;
  // There is one step per section, seven in all. Steps rise by 14, and the last one is 100 rather
  // than 98.
  ASSERT_TRUE(save_log_file(journal, kDevice, path, &saving));
  EXPECT_EQ(saving.values, (std::vector<int>{14, 28, 42, 56, 70, 84, 100}));

  const Bytes file = read_file(path);
  ASSERT_EQ(file.size(), kFullFileSize);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x76, 0x02, 0x02, 0x01, 3, 4, 5, 0}));
  // The seven offsets fill bytes 8 to 35. The rest of the header, up to byte 168, must be zero.
  EXPECT_EQ(Bytes(file.begin() + 36, file.begin() + 168), Bytes(132, 0));
  // Companions first, the journal last, back to back from 168.
  const std::size_t file_order[] = {1, 2, 3, 4, 5, 6, 0};
  // at tracks where each section should start: right after the previous head and data. For
  // example, SectNamePointers starts at 168 + 12 + 21 = 201.
  std::size_t at = 168;
  for (std::size_t p = 0; p < kJournalTables; ++p) {
    const auto& want = kImages[file_order[p]];
    ASSERT_EQ(offset_of(file, p), at) << p;
    EXPECT_EQ(vq::get_u32(file, at), want.table) << p;
    EXPECT_EQ(vq::get_u32(file, at + 4), want.address) << p;
    EXPECT_EQ(vq::get_u32(file, at + 8), want.length) << p;
    // The first data byte shows which table's data was written here, using make_journal's pattern.
    EXPECT_EQ(file[at + 12], static_cast<std::uint8_t>(file_order[p] * 37 + 1)) << p;
    at += 12 + want.length;
  }

  Journal loaded;
  IdentifiedDevice device;
  RecordingProgress loading;
  ASSERT_TRUE(load_log_file(loaded, device, path, &loading));
  // Loading reports 0 first where saving reports 14; the remaining steps are the same.
  EXPECT_EQ(loading.values, (std::vector<int>{0, 28, 42, 56, 70, 84, 100}));
  EXPECT_EQ(device, kDevice);
  EXPECT_EQ(loaded.image(JournalTable::event_log).table_number(), 40u);
  // The 64-byte EventLog image counts as four records.
  EXPECT_EQ(loaded.record_count(), 4u);

  // Saving what was opened gives the same file, over the old one, keeping its permissions.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(save_log_file(loaded, device, path));
  // The result is byte-identical: loading then saving changes no header byte, head, data or
  // section order.
  EXPECT_EQ(read_file(path), file);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // No extra file is left beside the saved one.
  EXPECT_EQ(dir.names(), std::set<std::string>{"log.rpt"});
}

TEST(LogFile, AbsentSectionsKeepTheirImages) {
  // A journal with only EventLog and RegDevs writes only those sections.
  Journal partial = make_journal();
  // A reset image is null, and the writer treats null as absent: its offset is written as 0 and no
  // section follows.
  for (auto t : {JournalTable::sect_names, JournalTable::sect_name_pointers, JournalTable::add_info,
                 JournalTable::reg_rpds, JournalTable::razdel_types})
    partial.images[static_cast<std::size_t>(t)].reset();
  partial.image(JournalTable::event_log).set_byte(0, 0xE1);
  partial.image(JournalTable::reg_devs).set_byte(0, 0xD1);
  // The eighth header byte is 6 here, so the load below can show that it comes back unchanged.
  const Bytes file = serialized(partial, IdentifiedDevice{1, 2, {3, 4, 5}, 6});
  // The size is 168 + RegDevs (12 + 9) + EventLog (12 + 64) = 265. RegDevs comes first because
  // companions precede the journal.
  ASSERT_EQ(file.size(), 168u + 12 + 9 + 12 + 64);
  EXPECT_EQ(offset_of(file, kRegDevs), 168u);
  EXPECT_EQ(offset_of(file, kEventLog), 168u + 12 + 9);
  for (auto p : {kSectNames, kPointers, kAddInfo, kRegRpds, kRazdelTypes}) EXPECT_EQ(offset_of(file, p), 0u) << p;

  // Opened over a full journal: the two are replaced, the rest stay, the eighth header
  // byte is kept as it came.
  Journal journal = make_journal();
  IdentifiedDevice device;
  // Loading over a full journal replaces only the two sections that are present in the file.
  ASSERT_TRUE(load_log_file_bytes(journal, device, file));
  EXPECT_EQ(device, (IdentifiedDevice{1, 2, {3, 4, 5}, 6}));
  Journal expected = make_journal();
  expected.image(JournalTable::event_log).set_byte(0, 0xE1);
  expected.image(JournalTable::reg_devs).set_byte(0, 0xD1);
  EXPECT_EQ(serialized(journal), serialized(expected));

  // Opened into an empty journal: the absent ones stay null, and it saves as it came.
  Journal empty;
  ASSERT_TRUE(load_log_file_bytes(empty, device, file));
  EXPECT_FALSE(empty.images[static_cast<std::size_t>(JournalTable::sect_names)]);
  // Re-serializing the partly filled journal reproduces the file exactly, including header byte 6.
  EXPECT_EQ(serialized(empty, device), file);

  // Nothing read yet: a bare header, which does not open as a log.
  const Bytes bare = serialized(Journal{}, IdentifiedDevice{});
  // With no images and a zero device, all 168 header bytes are 0 and no section follows.
  EXPECT_EQ(bare, Bytes(168, 0));
  // The load is refused because EventLog is absent, even though the header itself is well formed.
  const auto refused = load_log_file_bytes(journal, device, bare);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "В файле журнала нет журнала событий (раздела EventLog)");
}

TEST(LogFile, SectionsInAnyOrderWithGapsLoad) {
  // Another writer's layout: journal first, junk between and after, up to the 1 MiB cap.
  const Journal source = make_journal();
  // The device bytes are set by hand. The offsets are filled in as each section is placed.
  Bytes file(168, 0);
  file[0] = 0x76, file[1] = 0x02, file[2] = 0x02, file[3] = 0x01, file[4] = 3, file[5] = 4, file[6] = 5;
  const std::size_t file_order[] = {1, 2, 3, 4, 5, 6, 0};
  // The loop walks positions backwards, so EventLog (position 6) lands first and SectNames last.
  // This reverses the writer's order.
  for (std::size_t p = kJournalTables; p-- > 0;) {
    const auto& image = *source.images[file_order[p]];
    // Each section starts five bytes past the current end, so the first one lands at 173 after a
    // five-byte gap.
    const auto at = file.size() + 5;
    // The gap and the head are filled with 0xEE; the put_u32 calls below then overwrite the head.
    file.resize(at + 12, 0xEE);
    set_offset(file, p, static_cast<std::uint32_t>(at));
    vq::put_u32(file, at, image.table_number());
    vq::put_u32(file, at + 4, image.start_address());
    vq::put_u32(file, at + 8, image.length());
    file.insert(file.end(), image.data().begin(), image.data().end());
  }
  // Three junk bytes follow the last section and must be ignored.
  file.resize(file.size() + 3, 0xEE);

  Journal journal;
  IdentifiedDevice device;
  ASSERT_TRUE(load_log_file_bytes(journal, device, file));
  // Re-serialized in the writer's order, the result matches a standard file from the same source,
  // so gaps and section order do not matter.
  EXPECT_EQ(serialized(journal, device), serialized(source));

  // This is the largest allowed section: an EventLog of exactly kLogTableMaxLength bytes at 168.
  // The cap is therefore inclusive.
  Bytes biggest(168 + 12 + kLogTableMaxLength, 0x3C);
  // This clears the header and the section head, leaving table number and address 0. The data
  // stays 0x3C.
  std::fill(biggest.begin(), biggest.begin() + 168 + 12, 0);
  set_offset(biggest, kEventLog, 168);
  vq::put_u32(biggest, 168 + 8, kLogTableMaxLength);
  ASSERT_TRUE(load_log_file_bytes(journal, device, biggest));
  EXPECT_EQ(journal.image(JournalTable::event_log).length(), kLogTableMaxLength);
}

TEST(LogFile, DamagedFileIsRefusedAndChangesNothing) {
  const Bytes good = serialized(make_journal());
  const std::uint32_t names = offset_of(good, kSectNames);
  const std::uint32_t devs = offset_of(good, kRegDevs);
  // EventLog sits at 290, because the six companions occupy 168 to 289. RegDevs sits at 237.
  const std::uint32_t log = offset_of(good, kEventLog);
  ASSERT_EQ(good.size(), kFullFileSize);

  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string message;
  };
  // Each case trips a different check. Offset 360 leaves only 6 of the 12 head bytes. 0x7FFFFFF0
  // shows as 2147483632. SectNames occupies 168 + 12 + 21 bytes, so its range ends at 200.
  const Case cases[] = {
      {"shorter than the header", [](Bytes& f) { f.resize(100); },
       "файл короче заголовка (размер файла 100, заголовок занимает 168 байт)"},
      {"offset inside the header", [](Bytes& f) { set_offset(f, kAddInfo, 36); },
       "раздел AddInfo начинается внутри заголовка (смещение 36, заголовок занимает 168 байт)"},
      {"offset past the end", [](Bytes& f) { set_offset(f, kRegDevs, 0x7FFFFFF0); },
       "раздел RegDevs начинается за концом файла (смещение 2147483632, размер файла 366)"},
      {"section head past the end", [](Bytes& f) { set_offset(f, kRegRpds, 360); },
       "заголовок раздела RegRPDs выходит за конец файла (смещение 360, размер файла 366)"},
      // The journal is the last section: every companion before it is good.
      {"data one byte short", [](Bytes& f) { f.pop_back(); },
       "раздел EventLog выходит за конец файла (смещение " + std::to_string(log) + ", длина 64, размер файла 365)"},
      {"length over 1 MiB", [&](Bytes& f) { vq::put_u32(f, devs + 8, kLogTableMaxLength + 1); },
       "раздел RegDevs слишком длинный (длина 1048577, допускается не больше 1048576)"},
      {"length of 4 GiB", [&](Bytes& f) { vq::put_u32(f, log + 8, 0xFFFFFFFF); },
       "раздел EventLog слишком длинный (длина 4294967295, допускается не больше 1048576)"},
      {"two sections at one offset", [&](Bytes& f) { set_offset(f, kAddInfo, names); },
       "разделы SectNames и AddInfo перекрываются (раздел SectNames занимает байты 168–200, следующий "
       "начинается со смещения 168)"},
  };
  Journal journal = make_journal();
  // The device values here appear in no case file, so a partial load would show up in the
  // serialization.
  IdentifiedDevice device{1, 1, {1, 1, 1}, 1};
  // The snapshot is taken once; every refused load must leave the journal and device byte-for-byte
  // like this.
  const Bytes before = serialized(journal, device);
  for (const auto& c : cases) {
    Bytes file = good;
    c.damage(file);
    RecordingProgress progress;
    const auto result = load_log_file_bytes(journal, device, file, &progress);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().text, "Файл журнала повреждён: " + c.message) << c.name;
    EXPECT_EQ(serialized(journal, device), before) << c.name;
    // A refused file reports no progress at all, so every check runs before any section is taken.
    EXPECT_TRUE(progress.values.empty()) << c.name;
  }

  // Companions whose journal section is gone: nothing of them is taken either.
  Bytes no_journal = good;
  // Offset 0 removes EventLog while every companion stays valid; the companions must still be left
  // untouched.
  set_offset(no_journal, kEventLog, 0);
  ASSERT_FALSE(load_log_file_bytes(journal, device, no_journal));
  EXPECT_EQ(serialized(journal, device), before);
}

TEST(LogFile, FileThatCannotBeOpenedNamesPathAndReason) {
  vq::test::ScratchDir dir;
  Bytes truncated = serialized(make_journal());
  // The file is cut at 300, but the EventLog head at 290 needs bytes up to 302.
  truncated.resize(300);
  write_file(dir / "short.rpt", truncated);
  fs::create_directory(dir / "folder.rpt");
  { std::ofstream(dir / "huge.rpt"); }
  // The size is one byte over 16 MiB (16777216), the read cap quoted in the message.
  fs::resize_file(dir / "huge.rpt", (std::uintmax_t{16} << 20) + 1);  // sparse: costs no disk

  struct Case {
    fs::path path;
    std::string message;
  };
  // A damaged file gets the path plus the damage text. Files that cannot be opened get the path
  // plus a system or size reason.
  const Case cases[] = {
      {dir / "short.rpt", "Файл журнала " + (dir / "short.rpt").string() +
                              " повреждён: заголовок раздела EventLog выходит за конец файла (смещение 290, "
                              "размер файла 300)"},
      {dir / "missing.rpt", "Не удалось открыть файл журнала " + (dir / "missing.rpt").string() +
                                ": " + vq::system_error_text(ENOENT)},
      {dir / "folder.rpt", "Не удалось открыть файл журнала " + (dir / "folder.rpt").string() + ": " + vq::system_error_text(EISDIR)},
      {dir / "huge.rpt", "Не удалось открыть файл журнала " + (dir / "huge.rpt").string() +
                             ": файл слишком большой (размер файла 16777217, допускается не больше 16777216)"},
  };
  Journal journal = make_journal();
  IdentifiedDevice device = kDevice;
  const Bytes before = serialized(journal, device);
  for (const auto& c : cases) {
    const auto result = load_log_file(journal, device, c.path);
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().text, c.message);
    // Failing to open leaves journal and device unchanged, just as damaged data does.
    EXPECT_EQ(serialized(journal, device), before) << c.path;
  }
}

TEST(LogFile, SaveThatCannotFinishLeavesNoTrace) {
  vq::test::ScratchDir dir;
  // A non-empty directory takes the target name, so the finished file cannot replace it.
  fs::create_directory(dir / "taken.rpt");
  write_file(dir / "taken.rpt" / "inside", Bytes{1, 2, 3});
  // Here plain is a file, so a target inside it fails with ENOTDIR.
  write_file(dir / "plain", Bytes{4, 5});
  write_file(dir / "kept.rpt", Bytes{6, 7});

  Journal oversized = make_journal();
  // Image 0 is EventLog, made one byte over the cap; its refusal must not touch kept.rpt.
  oversized.images[0] = std::make_unique<TMemoryBlock>(0, kLogTableMaxLength + 1, 0);

  struct Case {
    const Journal* journal;
    fs::path target;
    std::string reason;
  };
  const Journal journal = make_journal();
  // Each case fails at a different point: the folder is missing, the target is a directory, a file
  // is used as a folder, or the journal is refused for its size.
  const Case cases[] = {
      {&journal, dir / "no-such-folder" / "x.rpt", vq::system_error_text(ENOENT)},
      {&journal, dir / "taken.rpt", vq::system_error_text(EISDIR)},  // fails at the rename
      {&journal, dir / "plain" / "x.rpt", vq::system_error_text(ENOTDIR)},
      {&oversized, dir / "kept.rpt",
       "Таблица EventLog слишком длинная для файла журнала (длина 1048577, допускается не больше 1048576)"},
  };
  for (const auto& c : cases) {
    const auto result = save_log_file(*c.journal, kDevice, c.target);
    ASSERT_FALSE(result) << c.target;
    EXPECT_EQ(result.error().text, "Не удалось сохранить файл журнала " + c.target.string() + ": " + c.reason);
    // After each failure only the three entries made above exist, so no partial or temporary file
    // remains.
    EXPECT_EQ(dir.names(), (std::set<std::string>{"kept.rpt", "plain", "taken.rpt"})) << c.target;
  }
  EXPECT_EQ(read_file(dir / "taken.rpt" / "inside"), (Bytes{1, 2, 3}));
  EXPECT_EQ(read_file(dir / "kept.rpt"), (Bytes{6, 7}));
}

TEST(LogFile, WriteFailureKeepsThePreviousFile) {
  vq::test::ScratchDir dir;
  const auto path = dir / "kept.rpt";
  ASSERT_TRUE(save_log_file(make_journal(), kDevice, path));
  const Bytes previous = read_file(path);

  // A journal too big for the cap: the write fails part-way through the sections.
  Journal bigger = make_journal();
  // This 158400-byte EventLog is far past the 4096-byte cap, while the header and companions,
  // ending at 290, fit under it.
  bigger.images[0] = std::make_unique<TMemoryBlock>(0x112E00, 158400, 0x5A);
  RecordingProgress progress;
  // The result is declared outside the scope so it outlives the cap, which ends at the closing
  // brace.
  vq::Result<> result;
  {
    // The cap holds only inside this scope, so the earlier save and the later reads are not
    // limited by it.
    const vq::test::FileSizeCap cap(4096);
    result = save_log_file(bigger, kDevice, path, &progress);
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, "Не удалось сохранить файл журнала " + path.string() + ": " + vq::system_error_text(EFBIG));
  // The failed save leaves the earlier file unchanged, byte for byte.
  EXPECT_EQ(read_file(path), previous);
  EXPECT_EQ(dir.names(), std::set<std::string>{"kept.rpt"});
  // Progress reaches the six companions; 100 never arrives because the EventLog write fails.
  EXPECT_EQ(progress.values, (std::vector<int>{14, 28, 42, 56, 70, 84}));
}

namespace {

// An old-style journal: each table's section with its head and one key per byte.
std::string ini_table(std::string_view name, std::string_view head, const std::vector<std::string>& items) {
  // The section name gets a TableSection suffix, and the head lines follow exactly as given.
  std::string out = "[" + std::string(name) + "TableSection]\r\n" + std::string(head);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].empty()) out += std::string(name) + "TableItem" + std::to_string(i) + "=" + items[i] + "\r\n";
  return out;
}

std::string good_ini() {
  // SectNamePointers has Size 0 but two keys, so its keys past Size are present yet the image must
  // still be null.
  return ini_table("SectNames", "TableNum=41\r\nStartAddr=17664\r\nSize=4\r\n", {"208", "224", "0", "65"}) +
         ini_table("SectNamePointers", "TableNum=42\r\nStartAddr=17920\r\nSize=0\r\n", {"1", "2"}) +
         ini_table("AddInfo", "TableNum=43\r\nStartAddr=17660\r\nSize=2\r\n", {"44", "1"}) +
         // Item 1 missing reads as 0; 300 keeps its low 8 bits; a key past Size is ignored.
         ini_table("RegDevs", "TableNum=44\r\nStartAddr=18176\r\nSize=3\r\n", {"1", "", "300", "9"}) +
         ini_table("RegRPDs", "TableNum=45\r\nStartAddr=18432\r\nSize=2\r\n", {"3", "4"}) +
         // No TableNum: 0.
         ini_table("RazdelTypes", "StartAddr=18688\r\nSize=1\r\n", {"2"}) +
         ini_table("EventLog", "TableNum=40\r\nStartAddr=1125888\r\nSize=16\r\n",
                   {"0", "19", "", "", "", "", "", "", "", "", "5", "48", "20", "9", "18", "38"});
}

Bytes image_bytes(const Journal& j, JournalTable t) {
  const auto d = j.image(t).data();
  return Bytes(d.begin(), d.end());
}

}  // namespace

TEST(LogFileIni, ReadsEveryTable) {
  vq::test::ScratchDir dir;
  write_file(dir / "old.ini", good_ini());
  RecordingProgress progress;
  const auto journal = load_ini_journal(dir / "old.ini", &progress);
  ASSERT_TRUE(journal) << journal.error().text;
  // These are truncated sevenths: 100*k/7 gives 14, 28, 42, 57, 71, 85, then 100. This differs
  // from the binary file's steps of 14.
  EXPECT_EQ(progress.values, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));

  const auto& log = journal->image(JournalTable::event_log);
  EXPECT_EQ(log.table_number(), 40u);
  EXPECT_EQ(log.start_address(), 1125888u);
  // Keys 2 to 9 are absent and read as 0.
  EXPECT_EQ(image_bytes(*journal, JournalTable::event_log),
            (Bytes{0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 5, 48, 20, 9, 18, 38}));
  EXPECT_EQ(image_bytes(*journal, JournalTable::sect_names), (Bytes{208, 224, 0, 65}));
  // 300 keeps its low byte, 300 - 256 = 44. Item 3 lies past Size 3 and is dropped.
  EXPECT_EQ(image_bytes(*journal, JournalTable::reg_devs), (Bytes{1, 0, 44}));
  EXPECT_EQ(journal->image(JournalTable::razdel_types).table_number(), 0u);
  EXPECT_EQ(journal->image(JournalTable::reg_rpds).start_address(), 18432u);
  // A pointer table of Size 0 is no image at all.
  EXPECT_FALSE(journal->images[static_cast<std::size_t>(JournalTable::sect_name_pointers)]);
}

TEST(LogFileIni, BrokenJournalIsRefused) {
  vq::test::ScratchDir dir;
  fs::create_directory(dir / "folder.ini");
  const std::string good = good_ini();
  // This copies the good text with the first occurrence of from replaced. Each from string used
  // appears in only one section, so only one table is damaged.
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };

  struct Case {
    const char* name;
    std::string text;  // empty: the file is the folder
    std::string message;
  };
  // Size must lie in 0 to 1048576, while StartAddr and TableNum must lie in 0 to 4294967295. Text
  // with no sections at all fails like a missing EventLog section.
  const Case cases[] = {
      {"a folder", "", "Не удалось открыть файл журнала старого формата " + (dir / "folder.ini").string() +
                           ": " + vq::system_error_text(EISDIR)},
      {"no journal section", replaced("[EventLogTableSection]", "[Other]"), "нет раздела EventLogTableSection"},
      {"not an INI file at all", "\x01\x02 binary", "нет раздела EventLogTableSection"},
      {"size no number", replaced("Size=3\r\n", "Size=three\r\n"),
       "значение Size в разделе RegDevsTableSection («three») не является целым числом от 0 до 1048576"},
      {"negative size", replaced("Size=16\r\n", "Size=-16\r\n"),
       "значение Size в разделе EventLogTableSection («-16») не является целым числом от 0 до 1048576"},
      {"size over the cap", replaced("Size=16\r\n", "Size=1048577\r\n"),
       "значение Size в разделе EventLogTableSection («1048577») не является целым числом от 0 до 1048576"},
      {"address over 32 bits", replaced("StartAddr=17664", "StartAddr=4294967296"),
       "значение StartAddr в разделе SectNamesTableSection («4294967296») не является целым числом от 0 до "
       "4294967295"},
      {"table number no number", replaced("TableNum=45", "TableNum=4x5"),
       "значение TableNum в разделе RegRPDsTableSection («4x5») не является целым числом от 0 до 4294967295"},
  };
  for (const auto& c : cases) {
    fs::path path = dir / "folder.ini";
    // Every case with text overwrites the same broken.ini; the folder case uses its path as it is.
    if (!c.text.empty()) {
      path = dir / "broken.ini";
      write_file(path, c.text);
    }
    const auto result = load_ini_journal(path);
    ASSERT_FALSE(result) << c.name;
    const std::string expected =
        c.text.empty() ? c.message : "Файл журнала старого формата " + path.string() + " повреждён: " + c.message;
    EXPECT_EQ(result.error().text, expected) << c.name;
  }
}
