/*
 * Replaces the display text of the size and date columns with strings formatted by the default
 * QLocale from the file's own information, and leaves other columns, roles and source models to
 * the identity proxy.
 */
#include "platform/locale_file_model.h"

#include <QFileSystemModel>
#include <QLocale>

namespace {
// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;
// Whole units keep the size readable in the column's width ("65 KiB").
constexpr int kSizeDecimals = 0;
}  // namespace

QVariant LocaleFileModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || (index.column() != kSizeColumn && index.column() != kDateColumn))
        return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn) {
        const QDateTime modified = info.lastModified();
        return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
    }
    // Folders and vanished files have no size to format, so the base model's text stands.
    if (info.isDir() || !info.exists()) return QIdentityProxyModel::data(index, role);
    return QLocale().formattedDataSize(info.size(), kSizeDecimals);
}
