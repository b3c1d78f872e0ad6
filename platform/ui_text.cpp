#include "platform/ui_text.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/window.h"

namespace {
const TextLocaliser* gLocaliser = nullptr;

QTranslator& qtTranslator()
{
    static auto* translator = new QTranslator;
    return *translator;
}
}  // namespace

void installTextLocaliser(const TextLocaliser* localiser)
{
    gLocaliser = localiser;
}

const TextLocaliser* installedTextLocaliser()
{
    return gLocaliser;
}

const char* localisedText(int scope, const char* text)
{
    if (!gLocaliser || !text || !*text) return text;
    if (const char* shown = gLocaliser->find(scope, text)) return shown;
    if (scope != kAnyTextScope)
        if (const char* shown = gLocaliser->find(kAnyTextScope, text)) return shown;
    return text;
}

bool applyQtLanguage(bool japanese)
{
    if (!platformInitialise()) return false;
    QTranslator& translator = qtTranslator();
    if (QCoreApplication::instance()) QCoreApplication::removeTranslator(&translator);
    if (!japanese) {
        const QLocale desktop = QLocale::system();
        QLocale::setDefault(desktop.language() == QLocale::English
                                ? desktop
                                : QLocale(QLocale::English, QLocale::UnitedStates));
        return true;
    }
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_", folder)) return false;
    return QCoreApplication::instance() && QCoreApplication::installTranslator(&translator);
}
