// Any USB-RS-485 adapter the kernel exposes as a tty.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/rs485/adapter.hpp"
#include "util/system_error_text.hpp"

namespace vq::link::rs485 {
namespace {

// Reads errno at the moment of the call. That is why open_serial_adapter takes the text before
// ::close can change errno.
std::string sys_error() { return system_error_text(errno); }

// Owns the descriptor. The destructor discards pending data, then closes it.
class SerialAdapter final : public Adapter {
 public:
  explicit SerialAdapter(int fd) : fd_(fd) {}
  ~SerialAdapter() override {
    purge();
    ::close(fd_);
  }
  SerialAdapter(const SerialAdapter&) = delete;
  SerialAdapter& operator=(const SerialAdapter&) = delete;

  // Loops until every byte is written. EINTR retries at once. EAGAIN waits up to kAdapterTimeout
  // for the descriptor to take more and becomes no_answer if it does not. Any other error is io.
  Result<> write(ByteView data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      auto n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          pollfd p{fd_, POLLOUT, 0};
          if (::poll(&p, 1, static_cast<int>(kAdapterTimeout.count())) > 0) continue;
          return fail(ErrorKind::no_answer, "Ошибка записи в адаптер RS-485");
        }
        return fail(ErrorKind::io, "Ошибка записи в адаптер RS-485", sys_error());
      }
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  // Collects bytes until the buffer is full, the deadline passes or the read returns 0, and
  // returns the count, possibly short. Each poll gets only the time left, and zero time left still
  // allows one non-waiting poll.
  Result<std::size_t> read(std::span<std::uint8_t> buf, Millis timeout) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::size_t got = 0;
    while (got < buf.size()) {
      auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
      if (left.count() < 0) break;
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0) {
        if (errno == EINTR) continue;
        return fail(ErrorKind::io, "Ошибка чтения из адаптера RS-485", sys_error());
      }
      // A poll result of 0 means the time ran out with nothing more to read.
      if (r == 0) break;
      auto n = ::read(fd_, buf.data() + got, buf.size() - got);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return fail(ErrorKind::io, "Ошибка чтения из адаптера RS-485", sys_error());
      }
      // A read of 0 bytes ends the collection with what has arrived so far.
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  void purge() override { ::tcflush(fd_, TCIOFLUSH); }

 private:
  int fd_;
};

}  // namespace

Result<std::unique_ptr<Adapter>> open_serial_adapter(const std::string& path) {
  // O_NONBLOCK makes waiting depend only on poll, O_NOCTTY keeps the tty from becoming the
  // controlling terminal, and O_CLOEXEC keeps it out of child processes.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(Error{0, "Не удалось открыть адаптер RS-485 " + path, sys_error()});
  termios t{};
  // The error text is taken before the close, which could change errno.
  if (::tcgetattr(fd, &t) != 0) {
    auto e = sys_error();
    ::close(fd);
    return fail(Error{0, "Не удалось настроить адаптер RS-485 " + path, e});
  }
  ::cfmakeraw(&t);
  // Raw mode with 8 data bits, one stop bit, no parity and no hardware flow control. CLOCAL
  // ignores the modem lines and CREAD enables the receiver.
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  // With VMIN and VTIME at zero, a read returns at once with what is there, so all timing comes
  // from poll.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    auto e = sys_error();
    ::close(fd);
    return fail(Error{0, "Не удалось настроить адаптер RS-485 " + path, e});
  }
  ::tcflush(fd, TCIOFLUSH);
  // Bytes left from before the open were flushed just above. The adapter owns the descriptor from
  // here on.
  return std::unique_ptr<Adapter>(new SerialAdapter(fd));
}

}  // namespace vq::link::rs485
