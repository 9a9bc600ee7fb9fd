// The checks that run before a firmware file is written, and their refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "firmware/file_checks.hpp"
#include "support/scratch_dir.hpp"

using namespace vq;
using namespace vq::firmware;
namespace fs = std::filesystem;

namespace {

// Builds the SystemInfo that a check sees for a connected device. Only the type, the platform and
// the three version bytes are set; every other field keeps SystemInfo's own initial value.
link::SystemInfo device(std::uint16_t type, std::uint16_t platform, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  link::SystemInfo d;
  d.device_type = type;
  d.platform = platform;
  d.version[0] = a;
  d.version[1] = b;
  d.version[2] = c;
  return d;
}

}  // namespace

// Each row pairs a file header with a device. Where a row breaks two rules at once, the expected
// text shows which check runs first: the model is compared before the platform, and the platform
// before the 517 version rule.
TEST(FirmwareChecks, HeaderAgainstTheDeviceInTheirOrder) {
  struct Case {
    const char* what;
    FirmwareHeader file;
    link::SystemInfo dev;
    std::optional<ErrorKind> refusal;  // none: on to the confirmation
    const char* text;
  };
  // This 517 device runs 5.1.3. Against it, a 9.1.2 file is refused while 9.1.3, 9.2.0 and 9.0.1
  // pass. A 517 device at x.1.2 or x.2.5 takes 9.1.0. The rule is not applied on platform 0x62 or
  // to type 630, and the first version number never matters.
  const auto gsm = device(517, 0x61, 5, 1, 3);
  const std::vector<Case> cases = {
      {"same panel", {630, 0x61, {2, 4, 7}}, device(630, 0x61, 2, 4, 7), std::nullopt, ""},
      {"older panel file", {630, 0x61, {1, 1, 0}}, device(630, 0x61, 2, 4, 7), std::nullopt, ""},
      {"other model", {517, 0x61, {1, 1, 3}}, device(630, 0x61, 1, 1, 3), ErrorKind::wrong_file,
       "Выбранный файл не соответствует типу подключенного устройства! Запись невозможна!"},
      {"model before platform", {526, 0x10, {0, 1, 0}}, gsm, ErrorKind::wrong_file,
       "Выбранный файл не соответствует типу подключенного устройства! Запись невозможна!"},
      {"other platform", {630, 0x62, {2, 4, 7}}, device(630, 0x61, 2, 4, 7), ErrorKind::wrong_file,
       "Выбранный файл не соответствует платформе подключенного устройства! Запись невозможна!"},
      {"platform before downgrade", {517, 0x62, {0, 1, 2}}, gsm, ErrorKind::wrong_file,
       "Выбранный файл не соответствует платформе подключенного устройства! Запись невозможна!"},
      {"517 x.1.3 to y.1.2", {517, 0x61, {9, 1, 2}}, gsm, ErrorKind::wrong_file, "Недопустимо!"},
      {"517 x.1.7 to y.1.0", {517, 0x61, {0, 1, 0}}, device(517, 0x61, 0, 1, 7), ErrorKind::wrong_file, "Недопустимо!"},
      {"517 to y.1.3", {517, 0x61, {9, 1, 3}}, gsm, std::nullopt, ""},
      {"517 to y.2.0", {517, 0x61, {9, 2, 0}}, gsm, std::nullopt, ""},
      {"517 to y.0.1", {517, 0x61, {9, 0, 1}}, gsm, std::nullopt, ""},
      {"517 running x.1.2", {517, 0x61, {9, 1, 0}}, device(517, 0x61, 5, 1, 2), std::nullopt, ""},
      {"517 running x.2.5", {517, 0x61, {9, 1, 0}}, device(517, 0x61, 5, 2, 5), std::nullopt, ""},
      {"517 on another platform", {517, 0x62, {9, 1, 2}}, device(517, 0x62, 5, 1, 3), std::nullopt, ""},
      {"panel is never held back", {630, 0x61, {9, 1, 2}}, device(630, 0x61, 5, 1, 3), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto r = check_header(c.file, c.dev);
    if (!c.refusal) {
      // gtest builds the streamed message only when the expectation fails, so error() is read only
      // when the result is a refusal.
      EXPECT_TRUE(r) << c.what << ": " << r.error().full();
    } else {
      // ASSERT_FALSE ends the whole test on a wrongly accepted file. The error() reads below
      // therefore never run on a success, and any later rows go unchecked.
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error().kind, *c.refusal) << c.what;
      EXPECT_EQ(r.error().text, c.text) << c.what;
    }
  }
}

// scratch is declared before dir, so it is constructed first and dir can take its path; swapping
// the two members would read an unbuilt ScratchDir.
class FirmwareCheckFile : public ::testing::Test {
 protected:
  vq::test::ScratchDir scratch;
  fs::path dir = scratch.path();

  // Writes the bytes to a file in the scratch folder, replacing any earlier file of that name, and
  // returns a row carrying the name, the size as written and the folder. Writing the same name
  // again changes the file but not rows already returned.
  CatalogueRow row_for(const char* name, const Bytes& bytes) {
    // The stream is a temporary, so it is closed and flushed at the end of this statement, and the
    // file is complete before any check reads it.
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return CatalogueRow{name, "", bytes.size(), {}, dir};
  }
};

TEST_F(FirmwareCheckFile, ReadsTheSelectedFileAgainAndRefusesWhatIsNotThere) {
  const auto panel = device(630, 0x61, 2, 4, 7);

  // A null row means no catalogue selection and is refused as nothing_selected, not as a missing
  // file.
  auto none = check_file(nullptr, panel);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, ErrorKind::nothing_selected);
  EXPECT_EQ(none.error().text, "Не выбран файл для записи! Выберите файл и повторите операцию.");

  // Eight bytes: type 630 low byte first (0x76, 0x02), platform 0x61 then 0x00, version 2.5.1, and
  // one image byte. The expectation below shows this layout read back.
  const auto good = row_for("630M_good.tsk", Bytes{0x76, 0x02, 0x61, 0x00, 2, 5, 1, 0xAB});
  auto ok = check_file(&good, panel);
  ASSERT_TRUE(ok) << ok.error().full();
  EXPECT_EQ(*ok, (FirmwareHeader{630, 0x61, {2, 5, 1}})) << "the selected file record";

  // Only the 7 header bytes, with type 0x0205, which is 517; the refusal comes from the model
  // comparison, id 15046.
  const auto wrong = row_for("630M_517.tsk", Bytes{0x05, 0x02, 0x61, 0x00, 1, 1, 3});
  auto refused = check_file(&wrong, panel);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::wrong_file);
  EXPECT_EQ(refused.error().message_id, 15046);

  // The file on disk counts, not what the row showed when it was listed.
  auto replaced = row_for("630M_replaced.tsk", Bytes{0x76, 0x02, 0x61, 0x00, 2, 4, 7});
  // This second write swaps the platform to 0x62 under the same name, while `replaced` still
  // describes the first file. The 15317 refusal shows check_file reads the disk again.
  row_for("630M_replaced.tsk", Bytes{0x76, 0x02, 0x62, 0x00, 2, 4, 7});
  auto now = check_file(&replaced, panel);
  ASSERT_FALSE(now);
  EXPECT_EQ(now.error().kind, ErrorKind::wrong_file);
  EXPECT_EQ(now.error().message_id, 15317);

  // Three bytes, shorter than the 7-byte header; this is still refused as wrong_file rather than
  // not_found.
  const auto cut = row_for("630M_cut.tsk", Bytes{0x76, 0x02, 0x61});
  auto short_file = check_file(&cut, panel);
  ASSERT_FALSE(short_file);
  EXPECT_EQ(short_file.error().kind, ErrorKind::wrong_file);

  const auto gone = row_for("630M_gone.tsk", Bytes{0x76, 0x02, 0x61, 0x00, 2, 4, 7});
  // The row outlives its file; the not_found text must name the full path the row pointed to.
  fs::remove(gone.path());
  auto vanished = check_file(&gone, panel);
  ASSERT_FALSE(vanished);
  EXPECT_EQ(vanished.error().kind, ErrorKind::not_found);
  EXPECT_NE(vanished.error().text.find(gone.path().string()), std::string::npos) << vanished.error().text;
}

// 15021 is also the caption the window tests expect on this question box.
TEST(FirmwareConfirmation, AsksBeforeWriting) {
  EXPECT_EQ(confirmation_question(), "Вы уверены, что хотите записать выбранный файл в прибор?");
  EXPECT_EQ(kChecksCaption, 15021);
}
