/*
 * Installs Qt's own catalogue for the language of the loaded language file, found by looking up
 * the file's name in the LanguageCodes.csv beside it.
 */
#include "gui/QtTranslations.h"

#include "core/i18n/LanguageCodes.h"
#include "core/i18n/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace QtTranslations {

namespace {

const QString kObjectName = QStringLiteral("QtTranslations");

} // namespace

void Install(QObject *owner)
{
    // An earlier install left a translator named kObjectName under this owner, so a second call
    // stops here.
    if (owner->findChild<QTranslator *>(kObjectName, Qt::FindDirectChildrenOnly))
        return;
    const QFileInfo loaded(Translator::global().LoadedLanguageFile());
    if (loaded.fileName().isEmpty())
        return;
    const QString locale = LanguageCodes::LocaleNameForFile(
        QDir(loaded.absolutePath()).filePath(QStringLiteral("LanguageCodes.csv")), loaded.fileName());
    if (locale.isEmpty())
        return;
    // Debian's qt6-translations-l10n puts qtbase_de.qm and the like here.
    auto translator = std::make_unique<QTranslator>();
    // Until loading succeeds, the unique_ptr owns the translator and frees it on return; after
    // that, owner deletes it.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    translator->setObjectName(kObjectName);
    translator->setParent(owner);
    QCoreApplication::installTranslator(translator.release());
}

} // namespace QtTranslations
