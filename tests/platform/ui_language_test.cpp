// The window layer's own dialogs in the interface language: Qt's texts translated in Japanese and left
// English in English, and the file dialogs' sizes and dates in the chosen language's way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/application_look.h"
#include "platform/locale_file_model.h"
#include "platform/window.h"

namespace {

// Upper limit on the wait for the directory listing; the loop stops at the first row, so only a
// failing run takes the full ten seconds.
constexpr int kLoadBoundMs = 10000;

struct UiLanguageTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(platformInitialise()); }
    // The default QLocale is shared by the whole process, so Japanese is put back even when a
    // fatal assertion ends a test early.
    void TearDown() override { applyUiLanguage(true); }
};

TEST_F(UiLanguageTest, QtTextsFollowTheLanguageBothWays)
{
    ASSERT_TRUE(applyUiLanguage(false));
    EXPECT_EQ(uiText("QFileDialog", "Look in:"), "Look in:");
    EXPECT_EQ(QLocale().language(), QLocale::English);
    ASSERT_TRUE(applyUiLanguage(true));
    // Checks only that the text differs from its English source, so the translation can be
    // reworded freely.
    EXPECT_NE(uiText("QFileDialog", "Look in:"), "Look in:");
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
}

TEST_F(UiLanguageTest, FileListsWriteSizesAndDatesInTheChosenLanguage)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("linetta_file_list_" + std::to_string(::getpid()));
    // Clears leftovers from an earlier process with the same id, which could break the one-row
    // check below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "picture.png";
    // The temporary stream closes at the end of this statement, so no later write can overwrite
    // the modification time set below.
    std::ofstream(file) << std::string(3 * 1024, 'x');
    // One-digit month, day and hour expose the padding: 03/04 gains zeros, 5:06 keeps a bare hour.
    const QDateTime modified(QDate(2026, 3, 4), QTime(5, 6));
    {
        QFile f(QString::fromStdString(file.string()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QFileSystemModel files;
    LocaleFileModel shown;
    shown.setSourceModel(&files);
    const QModelIndex root = files.setRootPath(QString::fromStdString(dir.string()));
    QDeadlineTimer bound(kLoadBoundMs);
    // QFileSystemModel gathers entries on another thread and adds rows through the event loop, so
    // events must be pumped here.
    while (files.rowCount(root) == 0 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(files.rowCount(root), 1);
    const QModelIndex name = shown.mapFromSource(files.index(0, 0, root));
    // Asks the proxy afresh on each call, so the same index shows the new language after a switch.
    auto column = [&](int c) {
        return shown.data(name.siblingAtColumn(c), Qt::DisplayRole).toString().toStdString();
    };

    ASSERT_TRUE(applyUiLanguage(true));
    EXPECT_EQ(column(3), "2026/03/04 5:06");
    // 3 * 1024 = 3072 bytes, exactly 3 KiB.
    EXPECT_EQ(column(1), "3 KiB");
    ASSERT_TRUE(applyUiLanguage(false));
    EXPECT_EQ(column(3), QLocale().toString(modified, QLocale::ShortFormat).toStdString());
    EXPECT_NE(column(3), "2026/03/04 5:06");
    std::filesystem::remove_all(dir);
}

}  // namespace
