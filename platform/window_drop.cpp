// Dropped files: the WM_DROPFILES record and the drop simulation of the tests.

#include "platform/window.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/window_internal.h"

// Reads the file names and drop point from the DropData record whose address WM_DROPFILES carries
// in its WParam, switches file dropping on or off per window, and pushes simulated drops through
// the event bridge. The bridge keeps the record on its stack during delivery, so a handler must
// query it before returning.
int dragQueryFileCount(WParam drop)
{
    auto* d = reinterpret_cast<DropData*>(drop);
    return d ? static_cast<int>(d->files.size()) : 0;
}

int dragQueryFile(WParam drop, int index, char* buffer, int capacity)
{
    auto* d = reinterpret_cast<DropData*>(drop);
    // Cleared before the checks, so a bad index or null record leaves an empty string.
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!d || index < 0 || index >= static_cast<int>(d->files.size())) return 0;
    return copyUtf8Out(QString::fromStdString(d->files[static_cast<size_t>(index)]), buffer, capacity);
}

bool dragQueryPoint(WParam drop, Point* clientPoint)
{
    auto* d = reinterpret_cast<DropData*>(drop);
    if (!d || !clientPoint) return false;
    *clientPoint = {d->point.x(), d->point.y()};
    return true;
}

void dragAcceptFiles(WindowHandle window, bool accept)
{
    if (!::isWindow(window)) return;
    // The bridge tests this flag; setAcceptDrops below makes Qt send the drag events at all.
    window->acceptFiles = accept;
    if (accept)
        window->exStyle |= WS_EX_ACCEPTFILES;
    else
        window->exStyle &= ~WS_EX_ACCEPTFILES;
    if (window->frame) window->frame->setAcceptDrops(accept);
    if (window->client) window->client->setAcceptDrops(accept);
}

bool simulateFileDrop(WindowHandle window, const char* const* paths, int count, Point clientPoint)
{
    if (!::isWindow(window) || !window->client) return false;
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(paths[i])));
    mime->setUrls(urls);
    QDropEvent drop(QPointF(clientPoint.x, clientPoint.y), Qt::CopyAction, mime, Qt::NoButton,
                    Qt::NoModifier);
    // Qt delivers drops only during a drag session; the bridge's own drop handling is used directly.
    bool ok = g_bridge && g_bridge->eventFilter(window->client, &drop);
    // QDropEvent does not own its mime data, so it is freed here, after the filter has run.
    delete mime;
    return ok;
}
