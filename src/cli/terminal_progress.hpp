#pragma once
// Progress on a terminal: status texts as lines, the gauge as a bar that redraws in place
// (only when stderr is a terminal), moved by the operation's frames. Ctrl+C asks the
// operation to stop between frames and says so at once; a second Ctrl+C ends the program.
#include <atomic>
#include <set>
#include <string>

#include "link/progress.hpp"

namespace vq::cli {

class TerminalProgress final : public link::Progress {
 public:
  explicit TerminalProgress(bool allow_cancel = true);
  ~TerminalProgress() override;

  void percent(int value) override;
  void status(std::string_view text) override;
  bool cancelled() const override;
  void finish();
  // The command's closing line on standard output. When standard output and stderr are the
  // same terminal and the line was already shown there as a status, it is not said twice.
  void conclude(std::string_view text);

 private:
  void draw();

  bool tty_;
  bool allow_cancel_;
  int percent_ = -1;
  mutable bool bar_shown_ = false;
  mutable bool cancel_told_ = false;
  std::string last_status_;
  std::set<std::string, std::less<>> shown_;
};

// Clears the bar of the progress under way, if one is drawn, so that what follows on stderr
// starts a line of its own.
void end_progress_line();

}  // namespace vq::cli
