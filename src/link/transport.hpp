#pragma once
// The one small interface every way of reaching a panel implements: the panel's
// bulk driver over libusb, the link bridge over a socket, the in-process virtual panel.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "util/bytes.hpp"
#include "util/result.hpp"

namespace vq::link {

using Millis = std::chrono::milliseconds;

// A transport fails with ErrorKind::no_answer (nothing within the time-out), link_closed
// (the device or the other end went away) or io; discover with not_configured (nothing to
// look for: no USB ids) or open_failed (one panel found but not opened: rights, busy).
inline constexpr std::string_view kTextNoAnswer = "Прибор не отвечает";

// The one failure of a read that got nothing within its time-out, whichever the transport.
inline Error no_answer_error() { return Error{0, std::string(kTextNoAnswer), {}, ErrorKind::no_answer}; }

class Transport {
 public:
  virtual ~Transport() = default;

  // One transfer to the device (one bulk OUT transfer, one bridge record).
  virtual Result<> write(ByteView data) = 0;

  // Up to buf.size() bytes in arrival order, as a bulk pipe gives them: returns as soon as
  // some bytes are there; fails with no_answer_error() when none came within `timeout`.
  virtual Result<std::size_t> read(std::span<std::uint8_t> buf, Millis timeout) = 0;

  // Pushes out pending writes. Never discards bytes already received.
  virtual void flush() = 0;
};

// What a device URI names: a place where zero, one or more panels may be found.
class Endpoint {
 public:
  struct Discovery {
    int count = 0;                         // panels found
    std::unique_ptr<Transport> transport;  // set when exactly one was found and opened
    std::string error;                     // why opening failed, when it did
    ErrorKind error_kind = ErrorKind::unspecified;  // what `error` was, when it was
  };

  virtual ~Endpoint() = default;
  virtual Discovery discover() = 0;
  virtual std::string describe() const = 0;
};

}  // namespace vq::link
