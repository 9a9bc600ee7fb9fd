#pragma once
// An operating-system error as the user reads it: said in Russian, the system's own text
// after it in brackets ("нет такого файла (No such file or directory)"), so the message is
// one language and the original stays searchable.
#include <string>
#include <system_error>

namespace vq {

std::string system_error_text(int err);
std::string system_error_text(const std::error_code& ec);

}  // namespace vq
