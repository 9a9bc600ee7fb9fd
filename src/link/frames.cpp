/*
 * Builds the request, receipt and table-transfer frames sent to the panel, and judges the answers
 * and receipts that come back. Every request except the data block goes through build_request: the
 * start byte, the convention byte twice, the command, the parameter count, the parameters, then a
 * CRC seeded for that convention. The scenario, directory, transfer-parameter, write-header and
 * read builders only pack their parameters and call it, while table_write_block lays out its fixed
 * frame itself. judge_receipt turns the fourth receipt byte into a message id and text through a
 * small table, where 0xFF counts as a refusal only for data-block receipts.
 */
#include "link/frames.hpp"

#include <algorithm>
#include <cassert>

namespace vq::link {

// The count goes into the single byte at f[4], so at most 254 parameters. For example, one
// parameter makes a 6-byte frame before append_crc adds the checksum.
Bytes build_request(Convention c, std::uint8_t command, ByteView params) {
  assert(params.size() <= 254);
  Bytes f(params.size() + 5);
  const auto cb = convention_byte(c);
  f[0] = kRequestStart;
  f[1] = cb;
  f[2] = cb;
  f[3] = command;
  f[4] = static_cast<std::uint8_t>(params.size());
  std::copy(params.begin(), params.end(), f.begin() + 5);
  append_crc(f, crc_start(c));
  return f;
}

// An empty answer or a wrong start byte is bad_packet and the CRC is not looked at. Only a
// well-started answer can come back as crc_error.
AnswerCheck check_answer(ByteView answer, Convention c) {
  if (answer.empty() || answer[0] != kAnswerStart) return AnswerCheck::bad_packet;
  return crc_matches(answer, crc_start(c)) ? AnswerCheck::good : AnswerCheck::crc_error;
}

// The receipt starts with the request start byte, carries `fill` twice in place of the convention
// byte, and ends with the status.
Bytes pc_receipt(std::uint8_t fill, std::uint8_t status) { return {kRequestStart, fill, fill, status}; }

namespace {
struct StatusText {
  std::uint8_t status;
  int id;
  std::string_view text;
};
// Maps each refusing status byte to its message id and text. A status that is not listed, 0x00
// among them, means no refusal.
constexpr StatusText kStatusTexts[] = {
    {0x01, 15008, "4-й байт квитанции: ошибка CRC"},
    {0x02, 15009, "4-й байт квитанции: ошибка записи в память"},
    {0x03, 15010, "4-й байт квитанции: нет связи с устройством"},
    {0x04, 15011, "4-й байт квитанции: сбой в ПО ВМ"},
    {0x05, 15012, "4-й байт квитанции: ошибка типа устройства"},
    {0xFF, 15015, "4-й байт квитанции: ошибка 0xFF"},
};

const StatusText* find_status(std::uint8_t status, ReceiptKind kind) {
  // 0xFF is a refusal only in a data-block receipt. For other kinds this returns nullptr, so
  // judge_receipt lets the receipt pass.
  if (status == 0xFF && kind != ReceiptKind::data_block) return nullptr;
  for (const auto& s : kStatusTexts)
    if (s.status == status) return &s;
  return nullptr;
}
}  // namespace

// A receipt shorter than kReceipt or with a wrong start byte is bad_packet. Otherwise a listed
// status becomes refused_by_panel, with the table's id and text and the raw status byte kept in
// the error.
Result<> judge_receipt(ByteView receipt, ReceiptKind kind) {
  if (receipt.size() < kReceipt || receipt[0] != kAnswerStart)
    return fail(ErrorKind::bad_packet, "Неверная квитанция прибора");
  if (const auto* s = find_status(receipt[3], kind))
    return fail(Error{s->id, std::string(s->text), {}, ErrorKind::refused_by_panel, receipt[3]});
  return {};
}

Bytes scenario_request(std::uint8_t code) {
  const std::uint8_t p[] = {code};
  return build_request(Convention::A, kCmdScenario, p);
}

// The directory request is the scenario command with code 1, sent in convention B rather than A.
Bytes directory_request() {
  const std::uint8_t p[] = {1};
  return build_request(Convention::B, kCmdScenario, p);
}

// The parameters are 0, 1, kTableTransfer, six zero bytes, then table, address and length. That is
// 2+2+2+6+2+4+4 = 22 bytes.
Bytes transfer_parameters_frame(std::uint16_t table, std::uint32_t address, std::uint32_t length) {
  Bytes p;
  append_u16(p, 0);
  append_u16(p, 1);
  append_u16(p, kTableTransfer);
  p.insert(p.end(), 6, 0);
  append_u16(p, table);
  append_u32(p, address);
  append_u32(p, length);
  return build_request(Convention::A, kCmdTableWrite, p);
}

// The parameters are 0, the packet count, table, address, and 0, which makes 12 bytes. WriteTable
// passes its block count plus one as `packets`.
Bytes table_write_header(std::uint16_t packets, std::uint16_t table, std::uint32_t address) {
  Bytes p;
  append_u16(p, 0);
  append_u16(p, packets);
  append_u16(p, table);
  append_u32(p, address);
  append_u16(p, 0);
  return build_request(Convention::A, kCmdTableWrite, p);
}

// The block frame has its own fixed layout: 0xFF twice where the convention byte would go, 0xFE as
// the count, the 16-bit block number at offset 5 and the data from offset 7. The buffer is
// kDataBlockFrame - 2 bytes before the CRC is appended.
Bytes table_write_block(std::uint16_t number, ByteView data252) {
  assert(data252.size() == kBlockData);
  Bytes f(kDataBlockFrame - 2);
  f[0] = kRequestStart;
  f[1] = 0xFF;
  f[2] = 0xFF;
  f[3] = kCmdTableWrite;
  f[4] = 0xFE;
  put_u16(f, 5, number);
  std::copy(data252.begin(), data252.end(), f.begin() + 7);
  // The block CRC is always seeded with kCrcStartA, whatever convention the rest of the exchange
  // uses.
  append_crc(f, kCrcStartA);
  return f;
}

// Six parameter bytes, table then address, sent in the caller's convention.
Bytes table_read_request(Convention c, std::uint16_t table, std::uint32_t address) {
  Bytes p;
  append_u16(p, table);
  append_u32(p, address);
  return build_request(c, kCmdTableRead, p);
}

}  // namespace vq::link
