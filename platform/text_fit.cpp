#include "platform/text_fit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTreeWidget>

#include "platform/native_p.h"
#include "platform/window.h"

namespace {
// A label may reach one pixel past its box: its height is the font's, rounded.
constexpr int kHeightSlack = 1;

QString withoutMnemonics(QString text)
{
    return text.remove(QRegularExpression("&(?!&)")).replace("&&", "&");
}

void addWidgetTexts(QWidget* w, std::vector<std::string>& out)
{
    auto add = [&](const QString& s) {
        if (!s.trimmed().isEmpty()) out.push_back(s.toStdString());
    };
    if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
    if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
    if (auto* t = qobject_cast<QTabBar*>(w))
        for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
    if (auto* l = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i) add(l->item(i)->text());
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int c = 0; c < t->columnCount(); ++c) add(t->topLevelItem(i)->text(c));
    }
    if (auto* h = qobject_cast<QHeaderView*>(w))
        if (QAbstractItemModel* m = h->model())
            for (int c = 0; c < m->columnCount(); ++c) add(m->headerData(c, h->orientation()).toString());
}

void collectTexts(NativeWindow* nw, std::vector<std::string>& out)
{
    if (!nw || !nw->frame) return;
    if (!nw->frame->windowTitle().isEmpty()) out.push_back(nw->frame->windowTitle().toStdString());
    addWidgetTexts(nw->frame, out);
    for (QWidget* inner : nw->frame->findChildren<QWidget*>()) addWidgetTexts(inner, out);
}

std::string describe(const NativeWindow* nw, const QString& text, QSize needs, QSize has)
{
    return "id " + std::to_string(nw->id) + ": " + text.toStdString() + " (needs " +
           std::to_string(needs.width()) + " x " + std::to_string(needs.height()) + ", has " +
           std::to_string(has.width()) + " x " + std::to_string(has.height()) + ")";
}

// The size a control needs for its text, or an empty size when it shows none.
QSize neededSize(QWidget* w, QString* text)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        *text = l->text();
        if (text->trimmed().isEmpty() || !l->pixmap().isNull()) return {};
        if (!l->wordWrap()) return fm.size(0, *text);
        // A word too long for the width sticks out of the wrapped rectangle.
        const QRect wrapped = fm.boundingRect(QRect(0, 0, std::max(w->width(), 1), 1 << 20),
                                              Qt::TextWordWrap | int(l->alignment()), *text);
        return {wrapped.width(), wrapped.height() - kHeightSlack};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        *text = g->title();
        if (text->isEmpty()) return {};
        return {fm.horizontalAdvance(withoutMnemonics(*text)) + 2 * fm.averageCharWidth(), 0};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        *text = static_cast<QAbstractButton*>(w)->text();
        if (text->isEmpty()) return {};
        const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
        const QStyle* style = w->style();
        const int box = style->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
        const int gap = style->pixelMetric(
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        return {box + gap + fm.horizontalAdvance(withoutMnemonics(*text)), 0};
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        *text = b->text();
        if (text->isEmpty()) return {};
        const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
        return {fm.horizontalAdvance(withoutMnemonics(*text)) + 2 * margin, 0};
    }
    return {};
}

// The items of a list's columns and of a drop-down, which would be shown cut short with an ellipsis.
void collectUnfitItems(const NativeWindow* nw, QWidget* w, std::vector<std::string>& out)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        const int padding =
            2 * t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + fm.averageCharWidth();
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int c = 0; c < t->columnCount(); ++c) {
                const QString text = t->topLevelItem(i)->text(c);
                const int needs = fm.horizontalAdvance(text) + padding;
                if (!text.isEmpty() && needs > t->columnWidth(c))
                    out.push_back(describe(nw, text, {needs, 0}, {t->columnWidth(c), 0}));
            }
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        const int room =
            c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c).width();
        for (int i = 0; i < c->count(); ++i) {
            const int needs = fm.horizontalAdvance(c->itemText(i));
            if (needs > room) out.push_back(describe(nw, c->itemText(i), {needs, 0}, {room, 0}));
        }
    }
}

void collectUnfit(NativeWindow* nw, std::vector<std::string>& out)
{
    if (!nw) return;
    if (nw->parent && nw->client) {
        collectUnfitItems(nw, nw->client, out);
        QString text;
        const QSize needs = neededSize(nw->client, &text);
        const QSize has = nw->client->size();
        if (needs.width() > 0 && (needs.width() > has.width() || needs.height() > has.height()))
            out.push_back(describe(nw, text, needs, has));
    }
    for (NativeWindow* c : nw->children) collectUnfit(c, out);
}
}  // namespace

std::vector<std::string> shownTexts(WindowHandle window)
{
    std::vector<std::string> out;
    if (::isWindow(window)) collectTexts(window, out);
    return out;
}

bool saveWindowPicture(WindowHandle window, const std::string& path)
{
    if (!::isWindow(window) || !window->frame) return false;
    return window->frame->grab().save(QString::fromStdString(path), "PNG");
}

std::vector<std::string> unfitControlTexts(WindowHandle window)
{
    std::vector<std::string> out;
    if (::isWindow(window)) collectUnfit(window, out);
    return out;
}
