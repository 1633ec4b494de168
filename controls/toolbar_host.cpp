#include "controls/toolbar_host.h"

#include "controls/toolbar.h"

#include <QEvent>
#include <QPainter>
#include <QToolBar>

#include <algorithm>

namespace tamso {

namespace {

constexpr int kLeft = 2;
constexpr int kAfterToolbar = 4;
constexpr int kAfterControl = 2;
constexpr int kRowGap = 3;
const int kWatched[] = {QEvent::Resize, QEvent::Show, QEvent::Hide, QEvent::LayoutRequest};

} // namespace

HostLayout LayoutHostItems(const std::vector<HostItem> &items, int width, int topOffset, int borderStyle)
{
    HostLayout out;
    out.places.resize(items.size());
    int x = kLeft;
    int y = topOffset;
    int rowHeight = 0;
    std::vector<std::size_t> row;
    bool toolbarPlaced = false;
    auto align = [&] {
        int tallest = 0;
        for (std::size_t i : row)
            tallest = std::max(tallest, out.places[i].height());
        for (std::size_t i : row)
            out.places[i].translate(0, (tallest - out.places[i].height()) / 2);
        row.clear();
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const HostItem &item = items[i];
        if (item.toolbar) {
            const bool fits = x + item.size.width() < width;
            if (!fits && (toolbarPlaced || !row.empty())) {
                align();
                x = kLeft;
                y += rowHeight;
                rowHeight = 0;
            }
            QSize size = item.size;
            if (item.wrapable && !fits)
                size.setWidth(std::max(width - x, 0)); // a wrapping bar takes the row
            out.places[i] = QRect(QPoint(x, y), size);
            toolbarPlaced = true;
            x += size.width() + kAfterToolbar;
            rowHeight = std::max(rowHeight, size.height());
        } else {
            if (x + item.size.width() < width || row.empty()) {
                rowHeight = std::max(rowHeight, item.size.height());
            } else {
                align();
                y += rowHeight + kRowGap;
                x = kLeft;
                rowHeight = item.size.height();
            }
            out.places[i] = QRect(QPoint(x, y + 1), item.size);
            x += item.size.width() + kAfterControl;
        }
        row.push_back(i);
    }
    align();
    if (!items.empty())
        out.requiredHeight = out.places.back().top() + out.places.back().height() + 2 * borderStyle;
    return out;
}

cToolbarHost::cToolbarHost(QWidget *parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Button))
{
}

cToolbarHost::~cToolbarHost()
{
    ReleaseCaptures();
    for (Captured &item : m_items)
        if (item.window)
            Watch(item.window, false);
}

void cToolbarHost::Watch(QWidget *window, bool on)
{
    for (int type : kWatched) {
        if (on)
            MSubclass::Instance().AttachMessage(this, window, type);
        else
            MSubclass::Instance().DetachMessage(this, window, type);
    }
}

void cToolbarHost::Capture(cToolbar *ctlThis)
{
    if (!ctlThis || !ctlThis->hWnd())
        return;
    QWidget *window = ctlThis->hWnd();
    if (std::any_of(m_items.begin(), m_items.end(), [&](const Captured &c) { return c.window == window; }))
        return;
    Captured item;
    item.window = window;
    item.toolbar = ctlThis;
    item.previousParent = window->parentWidget();
    window->setParent(this);
    window->show();
    m_items.push_back(item);
    Watch(window, true);
    Layout();
}

void cToolbarHost::Capture(QWidget *ctlThis)
{
    if (!ctlThis)
        return;
    if (std::any_of(m_items.begin(), m_items.end(), [&](const Captured &c) { return c.window == ctlThis; }))
        return;
    Captured item;
    item.window = ctlThis;
    item.width = ctlThis->width();
    ctlThis->setParent(this);
    ctlThis->show();
    m_items.push_back(item);
    Watch(ctlThis, true);
    Layout();
}

void cToolbarHost::ReleaseCaptures()
{
    for (Captured &item : m_items) {
        if (!item.toolbar || !item.window || item.window->parentWidget() != this)
            continue;
        Watch(item.window, false);
        item.window->setParent(item.previousParent);
    }
}

void cToolbarHost::Refresh() { Layout(); }

void cToolbarHost::Layout()
{
    if (m_laying)
        return;
    m_laying = true;
    std::vector<HostItem> items;
    std::vector<QWidget *> windows;
    for (const Captured &c : m_items) {
        if (!c.window || c.window->parentWidget() != this)
            continue;
        HostItem item;
        if (c.toolbar) {
            item.toolbar = true;
            item.wrapable = c.toolbar->Wrappable();
            item.size = QSize(c.toolbar->ToolbarWidth(), c.toolbar->ToolbarHeight());
        } else {
            item.size = QSize(c.width, c.window->height());
        }
        items.push_back(item);
        windows.push_back(c.window);
    }
    const int inner = width() - 2 * m_borderStyle;
    const HostLayout layout = LayoutHostItems(items, inner, 0, m_borderStyle);
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i]->setGeometry(layout.places[i].translated(m_borderStyle, m_borderStyle));
    m_requiredHeight = layout.requiredHeight;
    m_laying = false;
    update();
}

void cToolbarHost::WindowProc(QObject *, QEvent *)
{
    // An item changed its size or was shown or hidden.
    Layout();
}

void cToolbarHost::setBorderStyle(int style)
{
    m_borderStyle = style == 0 ? 0 : 1;
    Layout();
}

void cToolbarHost::setBackColor(const QColor &color)
{
    m_backColor = color;
    Layout();
}

void cToolbarHost::setBackgroundBitmap(const QString &file)
{
    ClearPicture();
    m_imageFile = file.trimmed();
    m_bitmap = QPixmap(m_imageFile);
    update();
}

void cToolbarHost::setImagePicture(const QPixmap &picture)
{
    ClearPicture();
    m_bitmap = picture;
    update();
}

void cToolbarHost::ClearPicture()
{
    m_bitmap = QPixmap();
    m_imageFile.clear();
    update();
}

void cToolbarHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_bitmap.isNull()) {
        painter.fillRect(rect(), m_backColor);
    } else {
        // Tiled from the host's place in its parent, so neighbours that
        // tile the same picture line up.
        const QPoint offset(pos().x() % m_bitmap.width(), pos().y() % m_bitmap.height());
        painter.drawTiledPixmap(rect(), m_bitmap, offset);
    }
    if (m_borderStyle) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void cToolbarHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
    emit Resize();
}

} // namespace tamso
