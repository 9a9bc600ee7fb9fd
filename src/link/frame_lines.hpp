#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "link/trace.hpp"

namespace vq::link {

// The exchanges trace a frame one byte a line; a reader wants a frame a line. FrameLines
// sits in front of a log or a file and joins the byte lines of one frame into
// "11:38:04.123 → 55 00 00 80 00 6D CC" ("←" for bytes received); the direction headings
// ("Посылаем:", "Принимаем...", "Send query:", ...) become the arrow, every other line keeps
// its text behind the time. What is traced stays the same: only the grouping changes.
// Bytes still pending go out at the next other line, at flush() and when it is destroyed.
class FrameLines final : public Trace {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  explicit FrameLines(Trace& out, Clock clock = {});
  FrameLines(const FrameLines&) = delete;
  FrameLines& operator=(const FrameLines&) = delete;
  ~FrameLines() override { flush(); }
  void line(std::string_view text) override;
  void flush();

 private:
  enum class Direction { none, out, in };
  void emit_frame();
  std::string stamp() const;

  Trace& out_;
  Clock clock_;
  Direction direction_ = Direction::none;
  bool heading_open_ = false;  // a heading seen, its bytes not yet
  std::string label_;          // "TableRadioNetDev" for "TableRadioNetDev[i] = 0x.." lines
  std::string bytes_;          // "55 00 6D" so far
  std::string started_;        // the time of the frame's first line
};

// "11:38:04.123", local time.
std::string clock_text(std::chrono::system_clock::time_point t);

}  // namespace vq::link
