#pragma once
// Qt's own texts — the file dialogs, "OK", "Отмена", "Да", "Нет" of message boxes and button
// boxes — in the interface language, from Qt's translations installed with the system.
#include <QString>

class QCoreApplication;

namespace vq::gui {

// Installs Qt's Russian translation (qtbase_ru.qm from Qt's translations folder, or from
// `folder` when given). False when it is not there: Qt's texts then stay English.
bool install_qt_translations(QCoreApplication& app, const QString& folder = {});

}  // namespace vq::gui
