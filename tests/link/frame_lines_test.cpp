// The exchange log a reader sees: a frame a line with its direction and time, whatever
// convention traced it byte by byte.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "link/system_search.hpp"
#include "link/frame_lines.hpp"
#include "support/panel_rig.hpp"

using namespace vq;
using namespace vq::link;

namespace {

// A fixed clock makes every grouped line carry the same timestamp. Its millisecond part, 123, is
// what TheTimeIsLocalWithMilliseconds matches.
const auto kAt = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'781'350'684'123));

// The inner scope matters: output is read only after FrameLines is destroyed, because a frame
// still being collected is emitted on destruction.
std::vector<std::string> grouped(const std::vector<std::string>& in) {
  VectorTrace out;
  {
    FrameLines frames(out, [] { return kAt; });
    for (const auto& l : in) frames.line(l);
  }  // what is still pending goes out here
  return out.lines;
}

struct Case {
  const char* name;
  std::vector<std::string> in;
  std::vector<std::string> out;  // "T" stands for the time
};

// Expands a leading "T" into clock_text(kAt), so "T → 55" becomes "hh:mm:ss.123 → 55".
std::vector<std::string> with_time(std::vector<std::string> lines) {
  const std::string t = clock_text(kAt);
  for (auto& l : lines)
    if (l.starts_with("T ")) l = t + l.substr(1);
  return lines;
}

}  // namespace

// Bytes after a direction heading are joined into one line of two-digit upper-case hex. Titles and
// counts stay as separate lines. A heading with no bytes yields "(нет данных)". Malformed byte
// lines are kept as plain text.
TEST(FrameLines, OneFrameALineWithItsDirection) {
  const Case cases[] = {
      {"convention A",
       {"Посылаем:", "0x55", "0x0", "0x0", "0x80", "0x0", "0x6d", "0xcc", "Принимаем:", "0xaa", "0x0"},
       {"T → 55 00 00 80 00 6D CC", "T ← AA 00"}},
      {"convention B, title and counts between the heading and its bytes",
       {"Команда управления сценарием", "Отсылаем...", "TxRxBuffer[0] - 55", "TxRxBuffer[1] - ff", "Принимаем...",
        "Байт пришло - 2", "TxRxBuffer[0] - aa", "TxRxBuffer[1] - 1"},
       {"T Команда управления сценарием", "T → 55 FF", "T Байт пришло - 2", "T ← AA 01"}},
      {"RS-485 upper-case bytes",
       {"WriteTableData485", "Send query:", "0x0A", "0xFF", "Receive answer:", "0x5A"},
       {"T WriteTableData485", "T → 0A FF", "T ← 5A"}},
      {"a heading with no bytes says so",
       {"Посылаем:", "0x55", "Принимаем:", "Не могу принять ответ", "Посылаем:", "0x1"},
       {"T → 55", "T Не могу принять ответ", "T ← (нет данных)", "T → 01"}},
      {"an image dump is one line under its name",
       {"TableRadioNetDev", "TableRadioNetDev[0] = 0x1f", "TableRadioNetDev[1] = 0x0", "Sending..."},
       {"T TableRadioNetDev", "T TableRadioNetDev: 1F 00", "T Sending..."}},
      {"bytes without a heading, then text",
       {"Строка, в которой битое или неизвестное событие - 3", "0x10", "0x2", "Error in event #2"},
       {"T Строка, в которой битое или неизвестное событие - 3", "T 10 02", "T Error in event #2"}},
      {"look-alikes stay text",
       {"0x", "0x123", "0xzz", "TxRxBuffer[x] - 5", "TxRxBuffer[1] - 5 6", "numTable - 0x0040", "Name[2] = 0x1ff"},
       {"T 0x", "T 0x123", "T 0xzz", "T TxRxBuffer[x] - 5", "T TxRxBuffer[1] - 5 6", "T numTable - 0x0040",
        "T Name[2] = 0x1ff"}},
  };
  for (const auto& c : cases) EXPECT_EQ(grouped(c.in), with_time(c.out)) << c.name;
}

// The trace pointer is cleared before the scope ends, so the session never points to the destroyed
// FrameLines.
TEST(FrameLines, ATraceOfARealSearchIsThreeFrames) {
  test::PanelRig rig;
  VectorTrace out;
  {
    FrameLines frames(out, [] { return kAt; });
    rig.session().trace = &frames;
    ASSERT_TRUE(FindSystem(rig.session()));
    rig.session().trace = nullptr;
  }
  // The search comes out as three grouped lines: the request, the answer, and the closing
  // four-byte frame.
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[0], clock_text(kAt) + " → 55 00 00 80 00 6D CC");
  EXPECT_TRUE(out.lines[1].starts_with(clock_text(kAt) + " ← AA 00 76 02")) << out.lines[1];
  EXPECT_EQ(out.lines[2], clock_text(kAt) + " → 55 00 00 00");
}

// The hours depend on the local time zone, so only the format and the milliseconds are checked,
// not the hour digits.
TEST(FrameLines, TheTimeIsLocalWithMilliseconds) {
  EXPECT_TRUE(std::regex_match(clock_text(kAt), std::regex(R"(\d\d:\d\d:\d\d\.123)"))) << clock_text(kAt);
  EXPECT_TRUE(std::regex_match(clock_text(std::chrono::system_clock::now()), std::regex(R"(\d\d:\d\d:\d\d\.\d{3})")));
}
