#pragma once
// The one way every command writes a JSON document: two-space indent, UTF-8 as it is, any
// byte that is not UTF-8 replaced (a name from the panel never aborts the output).
#include <string>

#include <nlohmann/json.hpp>

namespace vq::cli {

std::string json_text(const nlohmann::ordered_json& document);
// The document and a line feed on standard output.
void print_json(const nlohmann::ordered_json& document);

}  // namespace vq::cli
