/*
 * Sets the application-wide icon, default locale and Qt translator. One function-local slot owns
 * the translator: installUiTranslations fills it, applyUiLanguage empties it for English, and a
 * filled slot means it is installed. installUiTranslations does not call platformInitialise, which
 * itself calls it.
 */
#include "platform/application_look.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include <memory>

#include "platform/window.h"

namespace {

// The file name of the desktop entry (without ".desktop") that windows are matched with.
constexpr char kDesktopEntryName[] = "linetta";
// Qt's catalogue of its widgets' and dialogs' texts.
constexpr char kQtCatalogue[] = "qtbase";
constexpr char kProgramLanguage[] = "ja";

}  // namespace

bool setApplicationIcon(const IconImage* images, size_t count)
{
    if (!platformInitialise()) return false;
    QIcon icon;
    for (size_t i = 0; i < count; ++i) {
        QPixmap pm;
        // An image that does not decode is skipped; the call fails only when none does.
        if (pm.loadFromData(images[i].png, static_cast<unsigned>(images[i].size), "PNG")) icon.addPixmap(pm);
    }
    if (icon.isNull()) return false;
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
    return true;
}

namespace {
std::unique_ptr<QTranslator>& uiTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
}  // namespace

bool installUiTranslations()
{
    std::unique_ptr<QTranslator>& translator = uiTranslator();
    if (translator) return true;
    auto t = std::make_unique<QTranslator>();
    // Looks for the catalogue qtbase_ja in Qt's own translations folder.
    if (!t->load(QLocale(QString::fromLatin1(kProgramLanguage)), QString::fromLatin1(kQtCatalogue),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(t.get())) return false;
    // Qt does not take ownership of an installed translator, so the slot keeps it alive. It is
    // filled only after success, which lets a failed attempt be repeated.
    translator = std::move(t);
    return true;
}

bool applyUiLanguage(bool japanese)
{
    if (!platformInitialise()) return false;
    if (japanese) {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        return installUiTranslations();
    }
    if (std::unique_ptr<QTranslator>& translator = uiTranslator()) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    const QLocale desktop = QLocale::system();
    // A British desktop keeps its own date and number formats; a German one gets US English.
    QLocale::setDefault(
        desktop.language() == QLocale::English ? desktop : QLocale(QLocale::English, QLocale::UnitedStates));
    return true;
}

std::string uiText(const char* context, const char* sourceText)
{
    if (!platformInitialise()) return sourceText;
    return QCoreApplication::translate(context, sourceText).toStdString();
}
