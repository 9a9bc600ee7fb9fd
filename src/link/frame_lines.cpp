/*
 * Turns traced lines into timestamped frame lines. A heading for sent or received data opens a
 * frame; the byte lines after it are gathered as uppercase hex; the frame is written as one line
 * when a new heading, a byte with a different label or any other line arrives, or on flush. Other
 * lines pass through with a time stamp. The open frame is held in direction_, heading_open_,
 * started_, label_ and bytes_, so the last frame appears only once flush or another line comes.
 */
#include "link/frame_lines.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

namespace vq::link {

namespace {

struct TracedByte {
  std::uint8_t value;
  std::string_view label;  // the image a "Name[i] = 0x.." line dumps; empty for frames
};

// Only one or two hex digits are accepted, so the value always fits a byte: "5a" gives 90, while
// "" and "1ff" give nullopt.
std::optional<unsigned> hex_value(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  unsigned v = 0;
  for (char c : digits) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
  }
  return v;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "0x5a", "0x5A", "TxRxBuffer[3] - 5a" and "Name[3] = 0x5a" are one byte each.
std::optional<TracedByte> traced_byte(std::string_view line) {
  // Only a lowercase "0x" prefix is recognised here.
  if (line.starts_with("0x")) {
    if (auto v = hex_value(line.substr(2))) return TracedByte{static_cast<std::uint8_t>(*v), {}};
    return std::nullopt;
  }
  const auto open = line.find('[');
  const auto close = line.find(']');
  // The name before '[' must not be empty and only digits may stand between the brackets, so "[3]
  // - 5a" and "Buf[x] = 0x01" are not bytes.
  if (open == std::string_view::npos || open == 0 || close == std::string_view::npos || close < open ||
      !all_digits(line.substr(open + 1, close - open - 1)))
    return std::nullopt;
  const std::string_view name = line.substr(0, open);
  const std::string_view rest = line.substr(close + 1);
  // TxRxBuffer bytes get no label, so they join the frame opened by the preceding heading.
  if (name == "TxRxBuffer" && rest.starts_with(" - ")) {
    if (auto v = hex_value(rest.substr(3))) return TracedByte{static_cast<std::uint8_t>(*v), {}};
    return std::nullopt;
  }
  if (rest.starts_with(" = 0x")) {
    // The name may hold only letters, digits and underscores; it becomes the label, so "Key[0] =
    // 0x01" gives 1 labelled "Key".
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
    if (auto v = hex_value(rest.substr(5))) return TracedByte{static_cast<std::uint8_t>(*v), name};
  }
  return std::nullopt;
}

bool is_sent_heading(std::string_view l) { return l == "Посылаем:" || l == "Отсылаем..." || l == "Send query:"; }
bool is_received_heading(std::string_view l) {
  return l == "Принимаем:" || l == "Принимаем..." || l == "Receive answer:";
}

}  // namespace

std::string clock_text(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const std::time_t secs = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // For times before the epoch the remainder is negative and is shifted by 1000 below, so a
  // millisecond field of -955 prints as 045.
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
  // "HH:MM:SS.mmm" is 12 characters plus the terminating NUL.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms < 0 ? ms + 1000 : ms));
  return buf;
}

FrameLines::FrameLines(Trace& out, Clock clock) : out_(out), clock_(std::move(clock)) {}

// The injected clock is used when set; otherwise the system clock.
std::string FrameLines::stamp() const { return clock_text(clock_ ? clock_() : std::chrono::system_clock::now()); }

void FrameLines::line(std::string_view text) {
  const bool sent = is_sent_heading(text);
  if (sent || is_received_heading(text)) {
    // A new heading first writes out the previous frame; a heading followed by no bytes is written
    // as "(нет данных)".
    emit_frame();
    direction_ = sent ? Direction::out : Direction::in;
    heading_open_ = true;
    started_ = stamp();
    return;
  }
  if (const auto b = traced_byte(text)) {
    // A change of label splits the frame: "A[0] = 0x01" then "B[0] = 0x02" give two lines.
    if (!bytes_.empty() && b->label != label_) emit_frame();
    if (bytes_.empty()) {
      label_ = b->label;
      // A frame's time is taken at its heading when there is one, otherwise at its first byte.
      if (!heading_open_) started_ = stamp();
    } else {
      bytes_ += ' ';
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // High nibble then low nibble: 0x5a becomes "5A".
    bytes_ += kDigits[b->value >> 4];
    bytes_ += kDigits[b->value & 0xF];
    return;
  }
  // Other lines between a heading and its bytes ("Байт пришло - 258") leave the heading open.
  if (!bytes_.empty()) emit_frame();
  // Any other line is written straight away with its own time stamp.
  std::string out = stamp();
  out += ' ';
  out += text;
  out_.line(out);
}

void FrameLines::flush() { emit_frame(); }

void FrameLines::emit_frame() {
  // With neither bytes nor an open heading there is nothing to write.
  if (bytes_.empty() && !heading_open_) return;
  std::string out = started_;
  // A frame with no heading, such as labelled dump lines, carries no arrow.
  if (direction_ == Direction::out) out += " →";
  if (direction_ == Direction::in) out += " ←";
  if (!label_.empty()) out += " " + label_ + ":";
  out += ' ';
  out += bytes_.empty() ? std::string("(нет данных)") : bytes_;
  out_.line(out);
  // Every part of the frame is cleared so the next line starts a new one.
  direction_ = Direction::none;
  heading_open_ = false;
  label_.clear();
  bytes_.clear();
}

}  // namespace vq::link
