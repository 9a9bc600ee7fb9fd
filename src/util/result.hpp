#pragma once
// Success or the failure: what happened (its kind, which callers decide on) and the text
// the user reads. No exception crosses the core API.
#include <cstdint>
#include <expected>
#include <string>
#include <utility>

namespace vq {

// What happened, for the callers that act on a failure; the text is only ever shown.
enum class ErrorKind : std::uint8_t {
  unspecified,       // nothing for a caller to tell apart: the text says it all
  cancelled,         // the user stopped the job
  no_answer,         // the device (or the other end of a link) was silent within the time-out
  link_closed,       // the other end went away: unplugged, socket closed
  io,                // the link failed otherwise
  not_configured,    // nothing to look for: no USB ids set
  open_failed,       // the one device found could not be opened (rights, busy)
  bad_packet,        // an answer came, but with a wrong start byte, length or checksum
  refused_by_panel,  // the device answered with a refusal; Error::panel_status holds it
  wrong_file,        // a file of another kind, model, platform or device than the one needed
  too_large,         // more data than the file or the transfer can hold
  not_found,         // no device found, or the file is not there (any more)
  several_found,     // more than one device where exactly one must be
  unsupported_device,  // a device this program does not configure (another firmware line)
  nothing_selected,  // the user chose nothing to act on
  log_empty,         // the device reported an empty event log
};

struct Error {
  int message_id = 0;    // message table id of `text` when it came from the table, else 0
  std::string text;      // what the user reads
  std::string detail;    // the underlying reason, when `text` is a summary
  ErrorKind kind = ErrorKind::unspecified;
  std::uint8_t panel_status = 0;  // with refused_by_panel: the status byte the device sent

  // One line for logs and the command line.
  std::string full() const { return detail.empty() ? text : text + " (" + detail + ")"; }
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text) { return std::unexpected(Error{0, std::move(text), {}}); }

inline std::unexpected<Error> fail(ErrorKind kind, std::string text, std::string detail = {}) {
  return std::unexpected(Error{0, std::move(text), std::move(detail), kind});
}

inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// The same failure told in other words: the kind (and status) stay, so callers still
// decide on it; the cause's whole text becomes the detail.
inline Error reworded(Error cause, int message_id, std::string text) {
  cause.detail = cause.full();
  cause.message_id = message_id;
  cause.text = std::move(text);
  return cause;
}

}  // namespace vq
