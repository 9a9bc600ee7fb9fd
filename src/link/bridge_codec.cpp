/*
 * Frames transfers for the bridge stream: each record is a length header of kBridgeHeader bytes
 * followed by that many bytes. encode_record builds one record. RecordReader rebuilds records from
 * chunks that may split or join them anywhere: feed appends bytes, and next takes out one complete
 * record per call, so callers loop on next until it reports nothing ready.
 */
#include "link/bridge_codec.hpp"

#include <string>

#include "link/transport.hpp"

namespace vq::link {

Result<Bytes> encode_record(ByteView transfer) {
  // Empty and oversized transfers are refused before the cast, so every length written lies in the
  // 1..kMaxBridgeRecord range the reader accepts.
  if (transfer.empty() || transfer.size() > kMaxBridgeRecord)
    return fail(ErrorKind::io, "Передача длиной " + std::to_string(transfer.size()) +
                                   " байт не помещается в запись моста (допустимо от 1 до " +
                                   std::to_string(kMaxBridgeRecord) + ")");
  Bytes record;
  record.reserve(kBridgeHeader + transfer.size());
  append_u16(record, static_cast<std::uint16_t>(transfer.size()));
  record.insert(record.end(), transfer.begin(), transfer.end());
  return record;
}

void RecordReader::feed(ByteView chunk) {
  // Drop what was consumed before growing, so a long session does not accumulate.
  if (pos_ > 0 && pos_ >= buf_.size() / 2) {
    // Compacting only once the consumed prefix is at least half the buffer keeps the erase cost
    // spread out: with 100 bytes held and pos_ at 60, the 60 are erased and pos_ becomes 0.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
  }
  buf_.insert(buf_.end(), chunk.begin(), chunk.end());
}

Result<std::optional<Bytes>> RecordReader::next() {
  // While the header or body is incomplete pos_ does not move, so the next call reads the same
  // header again; a bad length also leaves pos_ in place, so calling again gives the same error.
  if (pending() < kBridgeHeader) return std::nullopt;
  const std::size_t length = get_u16(buf_, pos_);
  if (length == 0 || length > kMaxBridgeRecord)
    return fail(ErrorKind::io, "запись неверной длины " + std::to_string(length) + ", допустимо от 1 до " +
                                   std::to_string(kMaxBridgeRecord));
  if (pending() < kBridgeHeader + length) return std::nullopt;
  const auto first = buf_.begin() + static_cast<std::ptrdiff_t>(pos_ + kBridgeHeader);
  Bytes record(first, first + static_cast<std::ptrdiff_t>(length));
  pos_ += kBridgeHeader + length;
  // A fully consumed buffer is emptied at once rather than waiting for feed to compact it.
  if (pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  }
  return record;
}

}  // namespace vq::link
