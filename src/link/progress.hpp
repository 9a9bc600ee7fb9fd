#pragma once
// Progress of a long operation: the gauge (0..100), a status text, and the cancel flag
// that the operation checks between frames.
#include <atomic>  // for the flags the sinks keep
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace vq::link {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void percent(int value) = 0;
  virtual void status(std::string_view) {}
  virtual bool cancelled() const { return false; }
};

// A status from the message table, and the gauge, for a sink that may be absent.
void status_message(Progress* progress, int message_id);
inline void set_percent(Progress* progress, int value) {
  if (progress) progress->percent(value);
}

inline constexpr std::string_view kTextCancelled = "Операция прервана пользователем";

// The one cancel check of every long job: before each frame exchange it may still skip.
inline Result<> check_cancel(const Progress* progress) {
  if (progress && progress->cancelled()) return fail(ErrorKind::cancelled, std::string(kTextCancelled));
  return {};
}

// A cancel stays a cancel whatever text a caller gave it on the way up.
inline bool is_cancel(const Error& e) { return e.kind == ErrorKind::cancelled; }

}  // namespace vq::link
