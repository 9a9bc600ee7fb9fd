/*
 * json_text builds the indented text once; print_json writes exactly its bytes to standard output
 * with fwrite.
 */
#include "cli/json_output.hpp"

#include <cstdio>

namespace vq::cli {

std::string json_text(const nlohmann::ordered_json& document) {
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void print_json(const nlohmann::ordered_json& document) {
  const std::string text = json_text(document);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace vq::cli
