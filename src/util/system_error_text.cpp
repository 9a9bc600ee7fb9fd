/*
 * Turns an errno value or a std::error_code into user text: a Russian phrase for the common file,
 * device and socket errors, followed by the system's own message in brackets, or a numbered
 * generic phrase when no Russian phrase is known.
 */
#include "util/system_error_text.hpp"

#include <cerrno>

namespace vq {
namespace {

// The errors a user meets with files, folders, devices and sockets.
const char* russian(int err) {
  // Some codes share one phrase (EMFILE with ENFILE, ENODEV with ENXIO); an unlisted code yields
  // nullptr, which the caller turns into the generic phrase.
  switch (err) {
    case ENOENT: return "нет такого файла или папки";
    case EACCES: return "нет доступа";
    case EPERM: return "операция не разрешена";
    case EEXIST: return "файл уже существует";
    case ENOTDIR: return "часть пути не является папкой";
    case EISDIR: return "это папка";
    case ENOSPC: return "нет места на диске";
    case EDQUOT: return "превышена дисковая квота";
    case EROFS: return "файловая система только для чтения";
    case EIO: return "ошибка ввода-вывода";
    case ENAMETOOLONG: return "слишком длинное имя";
    case ELOOP: return "слишком много символических ссылок";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case ENOMEM: return "недостаточно памяти";
    case EBUSY: return "устройство или ресурс занят";
    case ENODEV:
    case ENXIO: return "нет такого устройства";
    case EXDEV: return "перенос между файловыми системами невозможен";
    case ENOTEMPTY: return "папка не пуста";
    case EINVAL: return "недопустимый аргумент";
    case ENOTSUP: return "операция не поддерживается";
    case EFBIG: return "файл слишком велик";
    case ETXTBSY: return "файл занят";
    case EAGAIN: return "ресурс временно недоступен";
    case EINTR: return "прервано сигналом";
    case EPIPE: return "канал закрыт другой стороной";
    case ECONNREFUSED: return "в соединении отказано";
    case ECONNRESET: return "соединение сброшено другой стороной";
    case ENOTCONN: return "нет соединения";
    case ETIMEDOUT: return "время ожидания соединения истекло";
    case EHOSTUNREACH: return "узел недоступен";
    case ENETUNREACH: return "сеть недоступна";
    case EADDRINUSE: return "адрес уже используется";
    case EADDRNOTAVAIL: return "адрес недоступен";
    case ENOTSOCK: return "это не сокет";
    case ENOTTY: return "это не терминал";
    default: return nullptr;
  }
}

}  // namespace

std::string system_error_text(int err) {
  const std::string own = std::error_code(err, std::generic_category()).message();
  const char* said = russian(err);
  // For ENOENT the result is its Russian phrase, then the system's text in brackets; an unlisted
  // value such as 9999 becomes "системная ошибка 9999", then the system's text.
  return said ? std::string(said) + " (" + own + ")" : "системная ошибка " + std::to_string(err) + " (" + own + ")";
}

std::string system_error_text(const std::error_code& ec) {
  // Only codes from the generic or system category are errno values on this platform, so only
  // those go through the Russian table; any other category, whose numbers mean something else,
  // returns its own message unchanged.
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return system_error_text(ec.value());
  return ec.message();
}

}  // namespace vq
