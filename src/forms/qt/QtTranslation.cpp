#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace forms {

void TranslateQtIntoRussian() {
  // qtbase alone: the modules the form library uses (widgets, gui, core); the
  // qt_ru catalogue would also load those of modules it never shows.
  static auto* translator = new QTranslator;  // lives with the application
  if (translator->isEmpty() &&
      translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}

}  // namespace forms
