#pragma once
// A configuration seen as bytes: all of it in one row (to tell that nothing changed), and
// the images and pages whose bytes differ from a panel's memory at their addresses (to
// tell that a read brought, or a write left, exactly what the panel holds).
#include <algorithm>
#include <string>
#include <vector>

#include "memory/configuration.hpp"
#include "memory/memory_map.hpp"
#include "util/bytes.hpp"

namespace vq::test {

// Every image, page and page-list entry, then the identified device.
inline Bytes configuration_bytes(const memory::Configuration& c) {
  Bytes out;
  for (const auto& s : memory::images()) {
    const auto d = c.image(s.id).data();
    out.insert(out.end(), d.begin(), d.end());
  }
  for (const auto& s : memory::pages()) {
    const auto d = c.page(s.id).data();
    out.insert(out.end(), d.begin(), d.end());
  }
  for (const auto& e : c.page_list()) out.insert(out.end(), e.data.begin(), e.data.end());
  append_u16(out, c.device.device_type);
  append_u16(out, c.device.platform);
  out.insert(out.end(), c.device.version.begin(), c.device.version.end());
  return out;
}

// Names of the images and pages whose bytes are not the panel memory's at their address
// (empty when the configuration equals the panel). With `page_list`, a page whose
// page-list copy differs from it is named too.
inline std::vector<std::string> differences_from_panel(const memory::Configuration& c, const Bytes& memory,
                                                       bool page_list = false) {
  std::vector<std::string> out;
  auto differs = [&](auto data, std::uint32_t address) {
    return address + data.size() > memory.size() ||
           !std::equal(data.begin(), data.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
  };
  for (const auto& s : memory::images())
    if (differs(c.image(s.id).data(), c.image(s.id).start_address())) out.emplace_back(s.name);
  for (const auto& s : memory::pages()) {
    const auto d = c.page(s.id).data();
    if (differs(d, s.address)) {
      out.emplace_back(s.name);
    } else if (page_list) {
      const auto& entry = c.page_list()[static_cast<std::size_t>(memory::layout(s.id).page_list_entry)];
      if (!std::equal(d.begin(), d.end(), entry.data.begin())) out.push_back(std::string(s.name) + " (page list)");
    }
  }
  return out;
}

}  // namespace vq::test
