/*
 * Loads Qt's Russian catalogue into a translator owned by the application object; when loading or
 * installing fails, the translator is deleted here and false is returned.
 */
#include "app/qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vq::gui {

bool install_qt_translations(QCoreApplication& app, const QString& folder) {
  auto* translator = new QTranslator(&app);
  const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  if (!translator->load(QStringLiteral("qtbase_ru"), from) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace vq::gui
