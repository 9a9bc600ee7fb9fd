/*
 * Finds the panel on an open link and reads its identity. FindSystem, convention A, writes the
 * search request byte by byte with each byte logged, reads a fixed-length answer byte by byte,
 * retries while the start byte is wrong, then checks the CRC and sends a receipt. FindSystemBlock,
 * convention B, uses the block-exchange helpers and reads the answer in one call, with no retry.
 * Both read the same answer layout through parse_system_answer. connect_panel wraps discovery, the
 * status texts, the chosen search and the caller's accept test, and device_name and
 * identification_line turn a result into message-table text.
 */
#include "link/system_search.hpp"

#include "link/block_exchange.hpp"
#include "link/frames.hpp"
#include "shell/messages.hpp"

namespace vq::link {
namespace {

// Each byte is logged before it is written, so the log shows a byte whose write failed. The first
// failure stops the frame.
Result<> write_logged_a(Session& s, ByteView bytes) {
  for (auto b : bytes) {
    s.log(hex_line(b));
    if (auto w = s.link.write_byte(b); !w) return w;
  }
  return {};
}

}  // namespace

// The device type is read at 2, the platform at 4 and the version from bytes 6 to 8, so the answer
// needs at least 9 bytes.
SystemInfo parse_system_answer(ByteView a) {
  SystemInfo info;
  info.device_type = get_u16(a, 2);
  info.platform = get_u16(a, 4);
  info.version[0] = a[6];
  info.version[1] = a[7];
  info.version[2] = a[8];
  return info;
}

Result<SystemInfo> FindSystem(Session& s) {
  const Bytes request = build_request(Convention::A, kCmdSystemSearch, {});
  // Only a wrong start byte is retried, while retries < 3. That allows at most four requests, and
  // a wrong start on the fourth gives bad_packet. Read errors and CRC errors end the search at
  // once.
  for (int retries = 0;; ++retries) {
    // Both pipes are flushed before each attempt, so bytes left from an earlier attempt cannot be
    // taken for the answer.
    s.link.flush(DeviceLink::Pipe::write);
    s.link.flush(DeviceLink::Pipe::read);
    s.log("Посылаем:");
    if (auto w = write_logged_a(s, request); !w) return std::unexpected(w.error());
    s.link.flush(DeviceLink::Pipe::write);
    s.wait_ms(20);

    s.log("Принимаем:");
    Bytes answer(kSearchAnswer);
    for (auto& b : answer) {
      // A read error is logged and returned without a retry.
      auto r = s.link.read_byte();
      if (!r) {
        s.log(r.error().text);
        return std::unexpected(r.error());
      }
      b = *r;
      s.log(hex_line(b));
    }

    if (answer[0] != kAnswerStart) {
      if (retries < 3) {
        s.wait_ms(10);
        continue;
      }
      return fail(ErrorKind::bad_packet, std::string(kTextBadPacket));
    }
    if (!crc_matches(answer, kCrcStartA)) return fail(ErrorKind::bad_packet, std::string(kTextCrcError));

    const SystemInfo info = parse_system_answer(answer);
    s.log("Посылаем:");
    // The receipt with fill 0x00 is sent only after a valid answer. If sending it fails, the
    // parsed info is dropped.
    if (auto w = write_logged_a(s, pc_receipt(0x00)); !w) return std::unexpected(w.error());
    return info;
  }
}

Result<SystemInfo> FindSystemBlock(Session& s) {
  const Bytes request = build_request(Convention::B, kCmdSystemSearch, {});
  s.link.flush(DeviceLink::Pipe::write);
  s.link.flush(DeviceLink::Pipe::read);
  s.log("Команда поиска системы");
  if (auto w = send_block_request(s, request, kTextCantSendSearch); !w) return std::unexpected(w.error());
  s.link.flush(DeviceLink::Pipe::write);
  s.wait_ms(20);
  s.log("Принимаем...");

  // The buffer is zero-filled and logged before the read result is checked, so after a failed read
  // the log shows zeros for the bytes that never came.
  Bytes answer(kSearchAnswer, 0);
  auto r = s.link.read_bytes(answer);
  log_buffer(s, answer);
  if (!r) {
    s.log(r.error().text);
    return std::unexpected(r.error());
  }
  // check_block_answer judges the start byte and checksum. Only a good answer is parsed and
  // receipted.
  if (auto c = check_block_answer(s, answer); !c) return std::unexpected(c.error());
  const SystemInfo info = parse_system_answer(answer);
  if (auto w = send_block_receipt(s); !w) return std::unexpected(w.error());
  return info;
}

std::string device_name(const SystemInfo& info) {
  switch (info.device_type) {
    // For the panel, the name depends on the first version byte: 1 gives message 15038 and
    // anything else gives 15039.
    case kDevicePanel: return shell::msg(info.version[0] == 1 ? 15038 : 15039);
    case kDeviceGsm: return shell::msg(15042);
    case kDeviceRelay: return shell::msg(15044);
    // Unknown types come out in decimal, so type 700 gives "700".
    default: return std::to_string(info.device_type);
  }
}

std::string identification_line(const SystemInfo& info) {
  // The version bytes are widened to int so the message's %d fields print numbers rather than
  // characters.
  return shell::format_message(shell::msg(15027),
                               {device_name(info), int{info.version[0]}, int{info.version[1]}, int{info.version[2]}});
}

Result<SystemInfo> connect_panel(Session& s, SearchKind kind, Progress* progress, const AcceptDevice& accept) {
  auto status = [&](int id) {
    status_message(progress, id);
  };
  // Whether the link connected decides success. The count returned by discover only feeds the
  // failure text.
  const int count = s.link.discover();
  if (!s.link.connected()) {
    Error e = s.link.discovery_failure(count);
    if (progress) progress->status(e.text);
    return fail(std::move(e));
  }
  status(15036);
  s.wait_ms(250);
  status(15037);
  // A failed search of either kind is reworded to message 15083, which is also shown as the
  // status.
  auto found = kind == SearchKind::byte_wise ? FindSystem(s) : FindSystemBlock(s);
  if (!found) {
    status(15083);
    return fail(reworded(found.error(), 15083, shell::msg(15083)));
  }
  // The accept test runs only when one is given. Its error text becomes the status and the error
  // itself is returned.
  if (accept) {
    if (auto ok = accept(*found); !ok) {
      if (progress) progress->status(ok.error().text);
      return fail(ok.error());
    }
  }
  // 15040 is shown only after the device was found and accepted.
  status(15040);
  return found;
}

}  // namespace vq::link
