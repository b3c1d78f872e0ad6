#pragma once
// The file dialogs' list writes sizes and modification times in the program's locale (QLocale's
// default, set for the interface language), as that language's desktop writes them; the file system
// model alone would take the process's locale.
#include <QIdentityProxyModel>

class LocaleFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};
