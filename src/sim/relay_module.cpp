/*
 * Simulates an RS-485 relay module. Bytes fed in are cut into frames, and each decoded frame gets
 * an answer queued in output_. Announced table writes are gathered as numbered blocks that image()
 * lays end to end. RelayModuleAdapter wraps a module as an in-process port whose reads return the
 * answers produced by the preceding writes. RelayPty exposes a module on a pseudo-terminal, and
 * serve() pumps the master end until stop is set. The faults_ fields let a test refuse writes,
 * silence answers or spoil their CRC.
 */
#include "sim/relay_module.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "link/rs485/frame.hpp"
#include "util/system_error_text.hpp"

namespace vq::sim {

namespace rs = link::rs485;

void RelayModule::feed(ByteView bytes) {
  input_.insert(input_.end(), bytes.begin(), bytes.end());
  for (;;) {
    // Resynchronise on the preamble; anything before it is noise.
    std::size_t start = 0;
    // A start is FF followed by 55; a lone FF at the very end is kept, since its 55 may arrive
    // with the next feed.
    while (start < input_.size() &&
           !(input_[start] == 0xFF && (start + 1 == input_.size() || input_[start + 1] == 0x55)))
      ++start;
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(start));
    // Byte 4 holds the data length, so five bytes are needed before the frame size (kFrameOverhead
    // plus that length) is known.
    if (input_.size() < 5) return;
    const std::size_t n = rs::kFrameOverhead + input_[4];
    if (input_.size() < n) return;
    // handle sees exactly one frame, and the frame is consumed even if it fails to decode, so the
    // next pass resyncs after it.
    handle(ByteView(input_).first(n));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
  }
}

// Hands over everything queued and leaves output_ empty, so each answer is taken once.
Bytes RelayModule::take_output() { return std::exchange(output_, {}); }

Bytes RelayModule::image() const {
  Bytes out;
  // Without an announcement the image is empty. Otherwise blocks 1 to blocks_plus_one-1 are laid
  // end to end, and a block never received counts as kBlockSize zeros. Example: blocks_plus_one 4
  // with only block 2 written gives zeros, block 2, zeros.
  if (!announce_ || announce_->blocks_plus_one < 1) return out;
  for (std::uint16_t b = 1; b < announce_->blocks_plus_one; ++b) {
    auto it = blocks_.find(b);
    if (it != blocks_.end())
      out.insert(out.end(), it->second.begin(), it->second.end());
    else
      out.insert(out.end(), rs::kBlockSize, 0);
  }
  return out;
}

void RelayModule::handle(ByteView frame) {
  auto f = rs::decode_frame(frame);
  // An undecodable frame, an unknown command and a payload of the wrong size all end at
  // ++bad_frames_ with no answer.
  if (!f) {
    ++bad_frames_;
    return;
  }
  switch (f->command) {
    case rs::kCmdAck:
      ++acks_;
      return;
    case rs::kCmdFindSystem: {
      ++searches_;
      Bytes d;
      append_u16(d, identity_.device_type);
      append_u16(d, identity_.platform);
      d.insert(d.end(), identity_.version.begin(), identity_.version.end());
      d.insert(d.end(), 4, 0);
      answer(f->txn, rs::kCmdFindSystem, d);
      return;
    }
    case rs::kCmdScenarioControl: {
      if (f->data.size() != 1) break;
      scenario_codes_.push_back(f->data[0]);
      Bytes d;
      // Only code 4 names a place; other codes get an empty one.
      const Target t = f->data[0] == 4 ? target_ : Target{0, 0, 0};
      append_u16(d, t.table);
      append_u32(d, t.address);
      append_u32(d, t.length);
      answer(f->txn, rs::kCmdScenarioControl, d);
      return;
    }
    case rs::kCmdWriteTable: {
      // A 23-byte payload is the announcement: block count at offset 2, table at 4, address at 6,
      // and the bytes from 12 on kept as the header. It replaces any earlier announcement and
      // discards blocks received so far.
      if (f->data.size() == 23) {
        if (refused()) return answer_write(f->txn, faults_.refuse_code);
        Announce a;
        a.blocks_plus_one = get_u16(f->data, 2);
        a.table = get_u16(f->data, 4);
        a.address = get_u32(f->data, 6);
        a.header.assign(f->data.begin() + 12, f->data.end());
        announce_ = std::move(a);
        blocks_.clear();
        return answer_write(f->txn, 0);
      }
      // A block is accepted only after an announcement and only for numbers 1 to
      // blocks_plus_one-1; a repeated number overwrites the earlier copy.
      if (f->data.size() == 2 + rs::kBlockSize) {
        if (refused()) return answer_write(f->txn, faults_.refuse_code);
        if (!announce_) return answer_write(f->txn, kNoAnnounce);
        const std::uint16_t number = get_u16(f->data, 0);
        if (number < 1 || number >= announce_->blocks_plus_one) return answer_write(f->txn, kBadBlock);
        blocks_[number].assign(f->data.begin() + 2, f->data.end());
        return answer_write(f->txn, 0);
      }
      break;
    }
    default:
      break;
  }
  ++bad_frames_;
}

bool RelayModule::refused() {
  // refuse_next counts down, so 2 refuses the next two write frames, announcement or block, with
  // refuse_code.
  if (faults_.refuse_next <= 0) return false;
  --faults_.refuse_next;
  return true;
}

void RelayModule::answer_write(std::uint16_t txn, std::uint8_t code) {
  const std::uint8_t d[1] = {code};
  answer(txn, rs::kCmdWriteTable, d);
}

void RelayModule::answer(std::uint16_t txn, std::uint8_t command, ByteView data) {
  if (faults_.silent) return;
  Bytes f = rs::build_frame(txn, command, data);
  // Swapping the last two bytes keeps the frame's length but breaks its checksum unless the two
  // bytes are equal.
  if (faults_.corrupt_crc) std::swap(f[f.size() - 2], f[f.size() - 1]);
  output_.insert(output_.end(), f.begin(), f.end());
}

// Feeding and collecting in one call means every answer to this write is already in pending_ when
// it returns.
Result<> RelayModuleAdapter::write(ByteView data) {
  module_.feed(data);
  auto out = module_.take_output();
  pending_.insert(pending_.end(), out.begin(), out.end());
  return {};
}

Result<std::size_t> RelayModuleAdapter::read(std::span<std::uint8_t> buf, link::rs485::Millis) {
  // Answers are ready the moment the request is written, so there is nothing to wait for.
  const std::size_t n = std::min(buf.size(), pending_.size());
  std::copy_n(pending_.begin(), n, buf.begin());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void RelayModuleAdapter::purge() { pending_.clear(); }

// ---- pseudo-terminal ----

namespace {

bool make_raw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

// The moved-from object is left with -1 for both descriptors, so its destructor closes nothing.
RelayPty::RelayPty(RelayPty&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slave_path_(std::move(other.slave_path_)) {}

RelayPty::~RelayPty() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

// On any failure the partly built RelayPty goes out of scope, and its destructor closes whatever
// was already opened.
Result<RelayPty> open_relay_pty() {
  RelayPty p;
  p.master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (p.master_ < 0) return fail(Error{0, "Не удалось создать псевдотерминал", system_error_text(errno)});
  if (::grantpt(p.master_) != 0 || ::unlockpt(p.master_) != 0)
    return fail(Error{0, "Не удалось создать псевдотерминал", system_error_text(errno)});
  char name[128];
  if (::ptsname_r(p.master_, name, sizeof name) != 0)
    return fail(Error{0, "Не удалось создать псевдотерминал", system_error_text(errno)});
  p.slave_path_ = name;
  p.slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (p.slave_ < 0) return fail(Error{0, "Не удалось открыть " + p.slave_path_, system_error_text(errno)});
  // Raw on both ends: no echo, no line editing, every byte passes as it is.
  if (!make_raw(p.slave_) || !make_raw(p.master_))
    return fail(Error{0, "Не удалось настроить псевдотерминал", system_error_text(errno)});
  return p;
}

void RelayPty::serve(RelayModule& module, const std::atomic<bool>& stop) {
  std::uint8_t buf[256];
  while (!stop.load()) {
    // The 20 ms poll timeout bounds how long a set stop flag goes unnoticed.
    pollfd p{master_, POLLIN, 0};
    int r = ::poll(&p, 1, 20);
    if (r < 0 && errno != EINTR) return;
    // POLLNVAL or POLLERR ends serving; other events without POLLIN are skipped by the check
    // below.
    if (r > 0 && (p.revents & (POLLNVAL | POLLERR))) return;  // nothing more will come
    if (r <= 0 || !(p.revents & POLLIN)) continue;
    auto n = ::read(master_, buf, sizeof buf);
    if (n <= 0) continue;
    module.feed(ByteView(buf, static_cast<std::size_t>(n)));
    Bytes out = module.take_output();
    std::size_t done = 0;
    // Loops until every answer byte is written; EINTR and EAGAIN retry at once, and any other
    // error ends serving.
    while (done < out.size()) {
      auto w = ::write(master_, out.data() + done, out.size() - done);
      if (w < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return;
      }
      done += static_cast<std::size_t>(w);
    }
  }
  // Bytes the client wrote just before the stop (its last acknowledgement) are still heard:
  // the module's counters must not depend on how the scheduler ordered the two threads.
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    // A zero timeout drains only what is already waiting and returns as soon as the master has
    // nothing to read.
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    auto n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return;
    module.feed(ByteView(buf, static_cast<std::size_t>(n)));
    (void)module.take_output();  // nobody reads answers any more
  }
}

}  // namespace vq::sim
