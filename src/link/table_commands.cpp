/*
 * Runs table transfers and scenario commands with the panel over a session's DeviceLink.
 * Convention A commands write byte by byte, read fixed-length answers byte by byte and judge
 * four-byte receipts, while ReadTableDirect and ReadTableDirectory use the convention B block
 * helpers. A write, in write_table_sequence, runs scenario 5, the transfer parameters, scenario 3,
 * then the header and the blocks. A read runs scenario 5, the transfer parameters, scenario 2, the
 * read request and its first answer, then blocks that each get a PC receipt. Cancel is checked
 * between exchanges, and the Panel wrappers reword every other failure with their own message id.
 */
#include "link/table_commands.hpp"

#include <algorithm>
#include <cstdio>

#include "link/block_exchange.hpp"
#include "link/frames.hpp"
#include "shell/messages.hpp"

namespace vq::link {
namespace {

using Pipe = DeviceLink::Pipe;

void flush_both(Session& s) {
  s.link.flush(Pipe::write);
  s.link.flush(Pipe::read);
}

Result<> write_each_byte(Session& s, ByteView bytes) {
  for (auto b : bytes)
    if (auto w = s.link.write_byte(b); !w) return w;
  return {};
}

// Stops at the first failed byte. The bytes already read stay in `out`.
Result<> read_each_byte(Session& s, std::span<std::uint8_t> out) {
  for (auto& b : out) {
    auto r = s.link.read_byte();
    if (!r) return std::unexpected(r.error());
    b = *r;
  }
  return {};
}

// The kind is passed on so that 0xFF counts as a refusal only in a data-block receipt.
Result<> read_receipt(Session& s, ReceiptKind kind) {
  std::uint8_t receipt[kReceipt];
  if (auto r = read_each_byte(s, receipt); !r) return r;
  return judge_receipt(receipt, kind);
}

// The format must hold exactly one %lld. snprintf cuts the result at 127 characters.
std::string numbered(const char* format, long long value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Keeps the cause and gives it the text of `message_id` from the message table.
Error wrapped(int message_id, const Error& cause) { return reworded(cause, message_id, shell::msg(message_id)); }

}  // namespace

Result<ScenarioValues> ScenarioControl(Session& s, std::uint8_t code) {
  flush_both(s);
  if (auto w = write_each_byte(s, scenario_request(code)); !w) return std::unexpected(w.error());
  s.link.flush(Pipe::write);
  std::uint8_t answer[kScenarioAnswer];
  if (auto r = read_each_byte(s, answer); !r) return std::unexpected(r.error());
  // Only a wrong start byte fails. A bad CRC leaves `v` default-constructed and returned, and the
  // receipt still goes out.
  if (answer[0] != kAnswerStart) return fail(ErrorKind::bad_packet, std::string(kTextBadPacket));
  ScenarioValues v;
  if (crc_matches(answer, kCrcStartA)) v = {true, answer[2], answer[3], answer[4]};
  // The read pipe is flushed before the receipt is written.
  s.link.flush(Pipe::read);
  // The panel expects FF FF in this receipt although the exchange is in convention A.
  if (auto w = write_each_byte(s, pc_receipt(0xFF)); !w) return std::unexpected(w.error());
  s.link.flush(Pipe::write);
  return v;
}

// Waits 5 ms after the frame, then reads its receipt as a header receipt.
Result<> write_transfer_parameters(Session& s, std::uint16_t table, std::uint32_t address, std::uint32_t length) {
  flush_both(s);
  if (auto w = write_each_byte(s, transfer_parameters_frame(table, address, length)); !w) return w;
  s.link.flush(Pipe::write);
  s.wait_ms(5);
  return read_receipt(s, ReceiptKind::header);
}

Result<> WriteTable(Session& s, ByteView data, std::uint16_t table, std::uint32_t address, Progress* progress) {
  const std::size_t blocks = blocks_for(data.size());
  // The header carries blocks + 1 as a 16-bit packet count, so a table needing 0xFFFF or more
  // blocks is refused before anything is sent.
  if (blocks + 1 > 0xFFFF) return fail(ErrorKind::too_large, "Таблица слишком велика для записи: " + std::to_string(data.size()) + " байт");

  flush_both(s);
  if (auto w = write_each_byte(s, table_write_header(static_cast<std::uint16_t>(blocks + 1), table, address)); !w)
    return w;
  s.link.flush(Pipe::write);
  s.wait_ms(5);
  if (auto r = read_receipt(s, ReceiptKind::header); !r) return r;
  // The write pipe is flushed again after the header receipt, before the first block.
  s.link.flush(Pipe::write);

  std::uint8_t chunk[kBlockData];
  for (std::size_t k = 1; k <= blocks; ++k) {
    // Set before each block: block 1 shows 0 and block k shows k*100/blocks. With 4 blocks that is
    // 0, 50, 75, 100, so 100 appears before the last block goes out. Cancel is checked before each
    // block.
    if (progress) progress->percent(k == 1 ? 0 : static_cast<int>(k * 100 / blocks));
    if (auto c = check_cancel(progress); !c) return c;

    // The last block is zero-padded to kBlockData. For example, 600 bytes with a 252-byte block
    // leave block 3 with 96 data bytes and 156 zeros.
    const std::size_t from = (k - 1) * kBlockData;
    const std::size_t n = std::min(kBlockData, data.size() - from);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), n, chunk);
    std::fill(chunk + n, chunk + kBlockData, std::uint8_t{0});
    const Bytes frame = table_write_block(static_cast<std::uint16_t>(k), chunk);

    flush_both(s);
    const ByteView f(frame);
    // The first 5 bytes go out one by one and the next 256 in four 64-byte writes from offset 5,
    // so the frame must be at least 261 bytes.
    if (auto w = write_each_byte(s, f.first(5)); !w) return w;
    for (std::size_t part = 0; part < 4; ++part)
      if (auto w = s.link.write_bytes(f.subspan(5 + 64 * part, 64)); !w) return w;
    // Waits 5 ms, reads the data-block receipt, then pauses 2 ms before the next block.
    s.wait_ms(5);
    if (auto r = read_receipt(s, ReceiptKind::data_block); !r) return r;
    s.wait_ms(2);
  }
  return {};
}

Result<> ReadTable(Session& s, std::span<std::uint8_t> out, std::uint16_t table, std::uint32_t address,
                   Progress* progress) {
  const std::size_t length = out.size();
  // The length has to fit the 32-bit field of the transfer parameters.
  if (length > 0xFFFFFFFFu) return fail(ErrorKind::too_large, "Таблица слишком велика для чтения");
  // A cancel is looked at before every exchange, so it acts within one frame.
  if (auto c = check_cancel(progress); !c) return c;
  // A failed scenario 5 stops the read, but a bad CRC in its answer does not, because
  // ScenarioControl still succeeds.
  if (auto sc = ScenarioControl(s, 5); !sc) return std::unexpected(sc.error());
  if (auto c = check_cancel(progress); !c) return c;
  if (auto tp = write_transfer_parameters(s, table, address, static_cast<std::uint32_t>(length)); !tp) return tp;
  // Waits 30 ms after the transfer-parameter receipt before scenario 2.
  s.wait_ms(30);
  if (auto c = check_cancel(progress); !c) return c;
  (void)ScenarioControl(s, 2);  // its answer carries nothing the read needs

  if (auto c = check_cancel(progress); !c) return c;
  if (auto w = write_each_byte(s, table_read_request(Convention::A, table, address)); !w) return w;
  // Both pipes are flushed after the request, then the code waits 100 ms before reading the first
  // answer.
  flush_both(s);
  s.wait_ms(100);
  std::uint8_t first[kReadFirstAnswer];
  if (auto r = read_each_byte(s, first); !r) return r;
  // Only the start byte of the first answer is checked. Its CRC is not.
  if (first[0] != kAnswerStart) return fail(ErrorKind::bad_packet, std::string(kTextBadPacket));
  if (auto c = check_cancel(progress); !c) return c;  // before the receipt that starts the blocks
  if (auto w = write_each_byte(s, pc_receipt(0x00)); !w) return w;
  s.link.flush(Pipe::write);

  const std::size_t blocks = blocks_for(length);
  if (progress) progress->percent(0);
  std::uint8_t block[kReadBlockFrame];
  for (std::size_t i = 0; i < blocks; ++i) {
    // Each block arrives as 2 bytes, whose start byte is checked, then four 64-byte reads into
    // block+2. The data is taken from offset 4, and the last block copies only length - at bytes.
    // Block CRCs are not checked.
    if (auto r = read_each_byte(s, std::span(block, 2)); !r) return r;
    if (block[0] != kAnswerStart) return fail(ErrorKind::bad_packet, std::string(kTextBadPacket));
    for (std::size_t part = 0; part < 4; ++part)
      if (auto r = s.link.read64(std::span<std::uint8_t, 64>(block + 2 + 64 * part, 64)); !r) return r;
    const std::size_t at = i * kBlockData;
    std::copy_n(block + 4, std::min(kBlockData, length - at), out.begin() + static_cast<std::ptrdiff_t>(at));
    // Waits 200 ms after each block before its receipt.
    s.wait_ms(200);
    // Cancel before the receipt: the panel then has nothing more on its way.
    if (i + 1 < blocks)
      if (auto c = check_cancel(progress); !c) return c;
    // Every block is receipted, the last one included. Cancel is skipped before the last block, so
    // that block is always confirmed.
    if (auto w = write_each_byte(s, pc_receipt(0x00)); !w) return w;
    // Set after block i+1 is receipted: 3 blocks show 33, 66, 100.
    if (progress) progress->percent(static_cast<int>((i + 1) * 100 / blocks));
  }
  return {};
}

// Reads one convention B frame and appends its payload to `out`, which is not cleared first.
Result<std::size_t> ReadTableDirect(Session& s, std::uint16_t table, std::uint32_t address, Bytes& out) {
  flush_both(s);
  if (auto w = send_block_request(s, table_read_request(Convention::B, table, address), kTextCantSendRead, 15017); !w)
    return std::unexpected(w.error());
  s.link.flush(Pipe::write);

  // The buffer is zero-filled, and the expected and received counts are logged before the read
  // result is examined.
  Bytes answer(kReadBlockFrame, 0);
  auto got = s.link.read_bytes(answer);
  const std::size_t n = got ? *got : 0;
  s.log("Принимаем...");
  s.log(numbered("Байт ожидали - %lld", static_cast<long long>(kReadBlockFrame)));
  s.log(numbered("Байт пришло - %lld", static_cast<long long>(n)));
  if (!got) {
    s.log(got.error().text);
    return std::unexpected(got.error());
  }
  // The answer is cut to what arrived before it is checked.
  answer.resize(n);
  // Fewer than four bytes cannot hold the start, the second byte and the CRC.
  if (answer[0] != kAnswerStart || n < 4) {
    s.log(kTextBadPacket);
    s.log(buffer_line(0, answer[0]));
    return fail(ErrorKind::bad_packet, std::string(kTextBadPacket));
  }
  log_buffer(s, answer);
  if (auto c = check_block_answer(s, answer); !c) return std::unexpected(c.error());
  // The payload lies between the first 2 and the last 2 bytes. For example, 20 received bytes
  // append 16 and return 16.
  out.insert(out.end(), answer.begin() + 2, answer.end() - 2);
  if (auto w = send_block_receipt(s); !w) return std::unexpected(w.error());
  return n - 4;
}

// Asks for the directory with scenario code 1 in convention B. Entry i is read at 2 + 10*i as a
// 16-bit table number, a 32-bit address and a 32-bit length, so entry 2 starts at 22.
Result<> ReadTableDirectory(Session& s, TableDirectory& dir) {
  flush_both(s);
  s.log("Команда управления сценарием");
  if (auto w = send_block_request(s, directory_request(), kTextCantSendScenario, 15013); !w) return w;
  s.link.flush(Pipe::write);
  s.wait_ms(100);
  s.log("Принимаем...");
  Bytes answer(kDirectoryAnswer, 0);
  auto got = s.link.read_bytes(answer);
  log_buffer(s, answer);
  if (!got) {
    s.log(got.error().text);
    return std::unexpected(got.error());
  }
  if (auto c = check_block_answer(s, answer); !c) return c;
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const std::size_t at = 2 + 10 * i;
    auto& e = dir.entries[i];
    e = {get_u16(answer, at), get_u32(answer, at + 2), get_u32(answer, at + 6)};
    const std::string name(TableDirectory::kNames[i]);
    s.log(numbered(("Номер таблицы " + name + " - %lld").c_str(), e.table));
    s.log(numbered(("Абсолютный адрес " + name + " - %lld").c_str(), e.address));
    s.log(numbered(("Длина таблицы " + name + " - %lld").c_str(), e.length));
  }
  // The receipt goes out and every entry is filled before the empty-log check. A log_empty failure
  // still leaves `dir` filled.
  if (auto w = send_block_receipt(s); !w) return w;
  if (dir.entries[0].length == 0) return fail(ErrorKind::log_empty, "Прибор сообщил пустой журнал событий");
  return {};
}

// With check_scenarios false, a failed scenario 5 or 3 is ignored and the transfer goes on. A
// cancel or a failed transfer-parameter exchange always stops it.
Result<> write_table_sequence(Session& s, std::uint16_t table, std::uint32_t address, ByteView data,
                              bool check_scenarios, Progress* progress) {
  if (data.size() > 0xFFFFFFFFu) return fail(ErrorKind::too_large, "Таблица слишком велика для записи");
  if (auto c = check_cancel(progress); !c) return c;
  auto sc5 = ScenarioControl(s, 5);
  if (check_scenarios && !sc5) return std::unexpected(sc5.error());
  if (auto c = check_cancel(progress); !c) return c;
  if (auto tp = write_transfer_parameters(s, table, address, static_cast<std::uint32_t>(data.size())); !tp) return tp;
  if (auto c = check_cancel(progress); !c) return c;
  auto sc3 = ScenarioControl(s, 3);
  if (check_scenarios && !sc3) return std::unexpected(sc3.error());
  if (auto c = check_cancel(progress); !c) return c;
  return WriteTable(s, data, table, address, progress);
}

// Writes to kTableDirect with the scenario results checked. Every failure other than a cancel is
// reworded to message 15052.
Result<> WriteBlockToPanel(Session& s, std::uint32_t address, ByteView data, Progress* progress) {
  // A cancel is not a write error: it keeps its own text.
  if (auto r = write_table_sequence(s, kTableDirect, address, data, true, progress); !r)
    return is_cancel(r.error()) ? r : fail(wrapped(15052, r.error()));
  return {};
}

// Reads kTableDirect through ReadTable. Every failure other than a cancel is reworded to message
// 15059.
Result<> ReadBlockFromPanel(Session& s, std::uint32_t address, std::span<std::uint8_t> out, Progress* progress) {
  if (auto r = ReadTable(s, out, kTableDirect, address, progress); !r)
    return is_cancel(r.error()) ? r : fail(wrapped(15059, r.error()));
  return {};
}

}  // namespace vq::link
