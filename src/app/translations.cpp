/*
 * Installs Qt's qtbase translation for the default locale from Qt's translations path, or nothing
 * when none loads.
 */
#include "app/translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvane {

void LoadQtTranslations() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  // Saved before installing, since a right-to-left translation can switch the direction; it is
  // restored after.
  const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
  QCoreApplication::installTranslator(translator);
  if (QGuiApplication::layoutDirection() != direction) {
    QGuiApplication::setLayoutDirection(direction);
  }
}

}  // namespace korvane
