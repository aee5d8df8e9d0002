/*
 * Installs Qt's own Chinese translation for as long as the object lives, but only when the
 * window's title is translated and Qt's print preview title is not.
 */
#include "plugins/unfold/window/QtDialogLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace ZEL {

namespace {

bool translated(const char* context, const char* text)
{
    // A lookup that returns the source text unchanged counts as untranslated.
    return QCoreApplication::translate(context, text) != QLatin1String(text);
}

}  // namespace

QtDialogLanguage::QtDialogLanguage()
{
    // The window's title and Qt's print preview title stand for their
    // translations.
    if (!translated("ZEL::PaperCutMainWindow", "PaperCut")
        || translated("QPrintPreviewDialog", "Print Preview"))
        return;
    if (translator.load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        installed = QCoreApplication::installTranslator(&translator);
}

QtDialogLanguage::~QtDialogLanguage()
{
    // Only a translator this object itself installed is removed, so a failed load or install
    // leaves other translators alone.
    if (installed)
        QCoreApplication::removeTranslator(&translator);
}

}  // namespace ZEL
