/*
 * Places captured toolbars and controls in rows on a host widget, and in MDI mode turns that
 * widget into the caption row of a maximised document. LayoutHostItems works out positions from
 * sizes alone; Layout supplies them and moves the windows. Events of the captured windows and the
 * host's own resizing lead back to Layout, which ignores calls made while it is running. In MDI
 * mode cMDIToolbarMenu follows the documents and reports to MdiChildMaximiseChanged, which shows
 * the icon and buttons and takes the document's frame away. The watcher points at the host, so it
 * has to be deleted first.
 */
#include "controls/toolbar_host.h"

#include "controls/toolbar.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace tamso {

namespace {

constexpr int kLeft = 2;
constexpr int kAfterToolbar = 4;
constexpr int kAfterControl = 2;
// Added only when a control opens a row; a toolbar's new row follows without a gap.
constexpr int kRowGap = 3;
// Watch attaches and detaches from this one list, so the two stay matched. These events can signal
// a change in an item's size or visibility.
const int kWatched[] = {QEvent::Resize, QEvent::Show, QEvent::Hide, QEvent::LayoutRequest};

} // namespace

// The maximised document's icon, first on the host's row.
class IconBox : public QWidget {
public:
    explicit IconBox(cToolbarHost *host)
        : QWidget(host)
        , m_host(host)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { m_host->PaintIcon(this); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_host->ShowSystemMenu();
    }
    // QWidget's own handler would pass the double click on to mousePressEvent and open the menu
    // again.
    void mouseDoubleClickEvent(QMouseEvent *) override {} // does nothing

private:
    cToolbarHost *m_host;
};

// places[i] belongs to items[i], inside the border. captionLeft is where the caption buttons
// start, or -1 without them. In a width of 300, bars of 100x22 and 150x26 go to x = 2 and x = 2 +
// 100 + 4 = 106; 106 + 150 = 256 is under 300, so they share a row.
HostLayout LayoutHostItems(const std::vector<HostItem> &items, int width, int topOffset, int borderStyle,
                           bool mdiToolbar, int captionLeft)
{
    HostLayout out;
    out.places.resize(items.size());
    int x = kLeft;
    int y = topOffset;
    int rowHeight = 0;
    std::vector<std::size_t> row;
    bool plainToolbarPlaced = false;
    // Centres the finished row on its tallest item, so it must run before the next row is begun: a
    // bar 22 high beside one of 26 moves down by 2.
    auto align = [&] {
        int tallest = 0;
        for (std::size_t i : row)
            tallest = std::max(tallest, out.places[i].height());
        for (std::size_t i : row)
            if (!(mdiToolbar && items[i].toolbar)) // the menu row's bars stay put
                out.places[i].translate(0, (tallest - out.places[i].height()) / 2);
        row.clear();
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const HostItem &item = items[i];
        if (item.toolbar) {
            const bool fits = x + item.size.width() < width;
            // A bar that does not fit opens a new row, except the first bar
            // that cannot wrap (it stays where the row has it) and, on the
            // menu row of a window with documents, a bar that can wrap.
            const bool menuRow = mdiToolbar || captionLeft >= 0;
            // plainToolbarPlaced counts bars on earlier rows too, so a second bar that cannot wrap
            // opens a row when it does not fit.
            const bool newRow = !fits && (item.wrapable ? !menuRow : plainToolbarPlaced);
            if (newRow) {
                align();
                x = kLeft;
                y += rowHeight;
                rowHeight = 0;
            }
            QSize size = item.size;
            if (item.wrapable && newRow)
                size.setWidth(std::max(width - x, 0)); // a wrapping bar takes the row
            // With captionLeft 200 and x = 106, a bar 150 wide is cut to 94. Once x is past
            // captionLeft the width is 0.
            if (captionLeft >= 0)
                size.setWidth(std::clamp(captionLeft - x, 0, size.width())); // ends where the buttons begin
            out.places[i] = QRect(QPoint(x, y), size);
            plainToolbarPlaced = plainToolbarPlaced || !item.wrapable;
            x += size.width() + kAfterToolbar;
            rowHeight = std::max(rowHeight, size.height());
        } else {
            // The fit is judged by the width at capture, while x advances by the present width. A
            // negative value means none was recorded.
            const int recorded = item.recordedWidth >= 0 ? item.recordedWidth : item.size.width();
            // An empty row takes the control even if it is too wide, since a new row would give it
            // no more room.
            if (x + recorded < width || row.empty()) {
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
    // Read after align has moved the last item, with the border counted at top and bottom: top 2,
    // height 22 and border 1 give 26.
    if (!items.empty())
        out.requiredHeight = out.places.back().top() + out.places.back().height() + 2 * borderStyle;
    return out;
}

// --- The watcher -----------------------------------------------------------------

cMDIToolbarMenu::cMDIToolbarMenu(QObject *parent)
    : QObject(parent)
{
}

cMDIToolbarMenu::~cMDIToolbarMenu() { StopMdiTracking(); }

void cMDIToolbarMenu::StartMdiTracking(QWidget *form, cToolbarHost *host)
{
    // Ends any earlier tracking first, which also puts that area's frame back.
    StopMdiTracking();
    QMdiArea *client = form ? form->findChild<QMdiArea *>() : nullptr;
    if (!client)
        return;
    m_form = form;
    m_client = client;
    m_host = host;
    m_formActive = form->isActiveWindow();
    // Saved before Check, which can replace it with NoFrame at once.
    m_clientFrame = client->frameShape();
    form->installEventFilter(this);
    connect(client, &QMdiArea::subWindowActivated, this, &cMDIToolbarMenu::Check);
    connect(form, &QObject::destroyed, this, &cMDIToolbarMenu::StopMdiTracking);
    Check();
}

// Undoes StartMdiTracking and can be called when nothing is tracked, as both pointers are tested.
// The host is not told, so it resets its own state.
void cMDIToolbarMenu::StopMdiTracking()
{
    if (m_form) {
        m_form->removeEventFilter(this);
        disconnect(m_form, nullptr, this, nullptr);
    }
    if (m_client) {
        disconnect(m_client, nullptr, this, nullptr);
        for (QMdiSubWindow *child : m_client->subWindowList())
            disconnect(child, nullptr, this, nullptr);
        m_client->setFrameShape(m_clientFrame);
    }
    m_form = nullptr;
    m_client = nullptr;
    m_host = nullptr;
    m_child = nullptr;
    m_maximised = false;
}

// Runs for each activation and state change, so UniqueConnection keeps the repeated connects from
// piling up.
void cMDIToolbarMenu::Check()
{
    if (!m_client)
        return;
    // Documents come and go: follow every one's maximising and restoring.
    for (QMdiSubWindow *child : m_client->subWindowList())
        connect(child, &QMdiSubWindow::windowStateChanged, this, &cMDIToolbarMenu::Check, Qt::UniqueConnection);
    QMdiSubWindow *child = m_client->currentSubWindow();
    const bool maximised = child && child->isMaximized();
    if (child == m_child && maximised == m_maximised)
        return;
    // Stored before the host is told: taking the frame off can change the window state and call
    // Check again, which compares against these values.
    m_child = child;
    m_maximised = maximised;
    // A maximised document fills the area edge to edge.
    m_client->setFrameShape(maximised ? QFrame::NoFrame : m_clientFrame);
    if (m_host)
        m_host->MdiChildMaximiseChanged(child, maximised);
}

bool cMDIToolbarMenu::IsActive() const
{
    if (!m_form)
        return false;
    if (m_form->isActiveWindow())
        return true;
    // A dialog or other window whose parent lies in the form counts as the form being active.
    const QWidget *active = QApplication::activeWindow();
    return active && active->parentWidget() && active->parentWidget()->window() == m_form;
}

bool cMDIToolbarMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)) {
        m_formActive = event->type() == QEvent::WindowActivate;
        if (m_maximised)
            m_form->update(); // the whole row at once, buttons and all
    }
    return QObject::eventFilter(watched, event);
}

// --- The host --------------------------------------------------------------------

cToolbarHost::cToolbarHost(QWidget *parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Button))
    , picIcon(new IconBox(this))
    , cmdMinimize(new QToolButton(this))
    , cmdRestore(new QToolButton(this))
    , cmdClose(new QToolButton(this))
{
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->hide();
    const struct {
        QToolButton *button;
        const char *name;
        QStyle::StandardPixmap picture;
        const char *tip;
        void (QMdiSubWindow::*act)();
    } buttons[] = {
        {cmdMinimize, "cmdMinimize", QStyle::SP_TitleBarMinButton, "Minimize", &QMdiSubWindow::showMinimized},
        {cmdRestore, "cmdRestore", QStyle::SP_TitleBarNormalButton, "Restore", &QMdiSubWindow::showNormal},
        {cmdClose, "cmdClose", QStyle::SP_TitleBarCloseButton, "Close", nullptr},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        b.button->setIcon(style()->standardIcon(b.picture, nullptr, b.button));
        b.button->setToolTip(QString::fromLatin1(b.tip));
        b.button->setAutoRaise(true);
        b.button->setFocusPolicy(Qt::NoFocus);
        b.button->hide();
        const auto act = b.act;
        // Posted to the document, as the caption's own buttons do.
        connect(b.button, &QToolButton::clicked, this, [this, act] {
            // The target is fixed at the click, as m_child may be another document by the time the
            // queued call runs. By then the click has been handled, so the button can be hidden
            // without trouble.
            QPointer<QMdiSubWindow> child = m_child;
            if (!child)
                return;
            QMetaObject::invokeMethod(
                child,
                [child, act] {
                    if (!child)
                        return;
                    // Close has no act because close() returns bool, which does not fit the void
                    // member pointer.
                    if (act)
                        (child->*act)();
                    else
                        child->close();
                },
                Qt::QueuedConnection);
        });
    }
}

cToolbarHost::~cToolbarHost()
{
    delete m_watcher; // first: it reports to this host
    m_watcher = nullptr;
    SetChildCaption(nullptr, true);
    // Toolbars go back to their former parents first, or the QWidget destructor would delete them
    // as children. Controls taken by the other Capture stay and are deleted with the host.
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
    // Read before setParent replaces it; ReleaseCaptures gives the toolbar back to this parent.
    item.previousParent = window->parentWidget();
    window->setParent(this);
    // setParent hides a widget, so it has to be shown again.
    window->show();
    m_items.push_back(item);
    // Attached after the moves above, so they do not each cause a layout; one follows here.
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
    // Kept for deciding where rows break, even if the control is resized later. No toolbar or
    // previous parent is recorded, so ReleaseCaptures leaves it here.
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
        // Detached first, so leaving the host raises no layout. The entry stays in m_items, and
        // Layout skips it by its parent.
        Watch(item.window, false);
        item.window->setParent(item.previousParent);
    }
}

void cToolbarHost::Refresh() { Layout(); }

int cToolbarHost::SmallIconSize() const { return style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this); }

int cToolbarHost::MenuRowHeight() const
{
    // The height of a menu bar's row at the running font and style.
    if (m_menuRow < 0) {
        // Measured with a throwaway bar of one entry and kept in m_menuRow; changeEvent sets that
        // back to -1 when the font or style changes.
        QMenuBar bar;
        bar.setFont(font());
        bar.addAction(QStringLiteral("M"));
        m_menuRow = bar.sizeHint().height();
    }
    return m_menuRow;
}

void cToolbarHost::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_menuRow = -1;
        updateGeometry();
    }
}

void cToolbarHost::Layout()
{
    // Moving a watched window raises its Resize event, which returns here through WindowProc; the
    // flag stops that.
    if (m_laying)
        return;
    m_laying = true;
    std::vector<HostItem> items;
    std::vector<QWidget *> windows;
    const bool caption = CaptionButtonsShown();
    const int iconSize = SmallIconSize();
    if (caption) {
        // The icon goes first, as an ordinary control. windows and items are filled in step, since
        // places are matched to them by index.
        items.push_back({false, false, QSize(iconSize, iconSize)});
        windows.push_back(picIcon);
    }
    for (const Captured &c : m_items) {
        if (!c.window || c.window->parentWidget() != this)
            continue;
        HostItem item;
        if (c.toolbar) {
            item.toolbar = true;
            item.wrapable = c.toolbar->Wrappable();
            item.size = QSize(c.toolbar->ToolbarWidth(), c.toolbar->ToolbarHeight());
        } else {
            // It keeps its size; only where it goes is the host's.
            item.size = c.window->size();
            item.recordedWidth = c.width;
        }
        items.push_back(item);
        windows.push_back(c.window);
    }
    // The caption buttons at the right end, one pixel apart.
    const int buttonsLeft = width() - 3 * iconSize - 2;
    const int inner = width() - 2 * m_borderStyle;
    // LayoutHostItems counts from inside the border, so the border is taken off captionLeft and
    // added back when the windows are moved.
    const HostLayout layout =
        LayoutHostItems(items, inner, 0, m_borderStyle, m_mdiToolbar, caption ? buttonsLeft - m_borderStyle : -1);
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i]->setGeometry(layout.places[i].translated(m_borderStyle, m_borderStyle));
    m_requiredHeight = layout.requiredHeight;
    if (caption) {
        const int top = (height() - iconSize) / 2;
        int x = buttonsLeft;
        for (QToolButton *button : {cmdMinimize, cmdRestore, cmdClose}) {
            button->setIconSize(QSize(iconSize, iconSize) * 3 / 4);
            button->setGeometry(x, top, iconSize, iconSize);
            button->raise();
            x += iconSize + 1;
        }
    }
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
    // Any nonzero style becomes 1, and layout uses the value as the border's width in pixels.
    m_borderStyle = style == 0 ? 0 : 1;
    Layout();
}

void cToolbarHost::setBackColor(const QColor &color)
{
    m_backColor = color;
    picIcon->update();
    Layout();
}

// --- Background picture --------------------------------------------------------------

void cToolbarHost::SetImageSource(int source)
{
    m_imageSource = source;
    m_bitmapTried = !m_bitmap.isNull(); // a picture not loaded yet is looked for anew
    update();
}

void cToolbarHost::SetImageResourceID(const QString &resourcePath)
{
    // Must come before the assignment, as it empties all three sources. The same holds for the
    // other setters.
    ClearPicture();
    m_imageResourceID = resourcePath;
}

void cToolbarHost::SetImageFile(const QString &file)
{
    ClearPicture();
    m_imageFile = file;
}

void cToolbarHost::setBackgroundBitmap(const QString &file)
{
    m_imageSource = ImageFromFile;
    SetImageFile(file.trimmed());
}

void cToolbarHost::setImagePicture(const QPixmap &picture)
{
    ClearPicture();
    m_imagePicture = picture;
}

void cToolbarHost::ClearPicture()
{
    m_bitmap = QPixmap();
    m_bitmapTried = false;
    m_imageFile.clear();
    m_imageResourceID.clear();
    m_imagePicture = QPixmap();
    update();
    picIcon->update();
}

void cToolbarHost::LoadBitmap()
{
    if (!m_bitmap.isNull() || m_bitmapTried)
        return;
    // Set before loading, so a file that cannot be read is tried once and not on every paint.
    m_bitmapTried = true;
    if (m_imageSource == ImageFromPicture)
        m_bitmap = m_imagePicture;
    else if (m_imageSource == ImageFromFile && !m_imageFile.isEmpty())
        m_bitmap = QPixmap(m_imageFile);
    else if (m_imageSource == ImageResource && !m_imageResourceID.isEmpty())
        m_bitmap = QPixmap(m_imageResourceID);
}

bool cToolbarHost::HasBitmap()
{
    LoadBitmap();
    return !m_bitmap.isNull();
}

void cToolbarHost::TileBackground(QPainter &painter, const QRect &rect, const QPoint &origin)
{
    LoadBitmap();
    if (m_bitmap.isNull()) {
        painter.fillRect(rect, m_backColor);
        return;
    }
    // Only reached with a picture, so its sizes are not zero. An origin at x = 130 with a picture
    // 50 wide starts 30 into it.
    const QPoint offset(origin.x() % m_bitmap.width(), origin.y() % m_bitmap.height());
    painter.drawTiledPixmap(rect, m_bitmap, offset);
}

void cToolbarHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Tiled from the host's place in its parent, so neighbours that tile
    // the same picture line up.
    TileBackground(painter, rect(), pos());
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

QSize cToolbarHost::sizeHint() const
{
    if (m_mdiToolbar)
        return {MDIToolbarMinWidth(), MenuRowHeight() + 2};
    return {QWidget::sizeHint().width(), m_requiredHeight};
}

// --- MDI mode ------------------------------------------------------------------------------

void cToolbarHost::setMDIToolbar(bool on)
{
    if (on == m_mdiToolbar)
        return;
    // Has to precede StartMdiTracking, which can report a maximised document at once;
    // MdiChildMaximiseChanged ignores reports while this is false.
    m_mdiToolbar = on;
    if (on) {
        m_watcher = new cMDIToolbarMenu(this);
        m_watcher->StartMdiTracking(window(), this);
    } else {
        delete m_watcher;
        m_watcher = nullptr;
        MdiChildMaximiseChanged(nullptr, false);
        // With m_mdiToolbar already false, the state is put back by hand here.
        m_maximised = false;
        m_child = nullptr;
        SetChildCaption(nullptr, true);
        for (QWidget *w : {picIcon, static_cast<QWidget *>(cmdMinimize), static_cast<QWidget *>(cmdRestore),
                           static_cast<QWidget *>(cmdClose)})
            w->hide();
    }
    // One menu row high.
    resize(width(), MenuRowHeight() + 2);
    updateGeometry();
    Layout();
}

void cToolbarHost::setMDIToolbarHideButtons(bool hide)
{
    if (hide == m_hideButtons)
        return;
    m_hideButtons = hide;
    // Shown or hidden as if the document had just been maximised.
    if (m_maximised) {
        QMdiSubWindow *child = m_child;
        // Makes the next call see a change and set the visibility anew, rather than return early.
        m_maximised = false;
        MdiChildMaximiseChanged(child, true);
    }
}

int cToolbarHost::MDIToolbarMinWidth() const
{
    int first = 0;
    for (const Captured &c : m_items) {
        if (!c.window)
            continue;
        first = c.toolbar ? c.toolbar->ToolbarWidth() : c.window->width();
        break;
    }
    // Room for the first captured item, the icon and three squares of a menu row's height: 200 +
    // 16 + 3 * 22 + 5 = 287.
    return first + SmallIconSize() + 3 * MenuRowHeight() + 5;
}

// Keeps at most one document without a frame, the one in m_captionless. When another child takes
// over, the old one first gets its frame back, then the new one loses its own.
void cToolbarHost::SetChildCaption(QMdiSubWindow *child, bool shown)
{
    // A maximised document's caption is this row: it has no other.
    if (m_captionless && (shown || m_captionless != child)) {
        QPointer<QMdiSubWindow> had = m_captionless;
        // Cleared before the window calls, since they can come back here through the watcher.
        m_captionless = nullptr;
        // Read before setWindowFlags and show, which can change it. setWindowFlags hides the
        // window, so show is needed.
        const bool minimised = had->isMinimized();
        had->setWindowFlags(had->windowFlags() & ~Qt::FramelessWindowHint);
        had->show();
        if (minimised) {
            // Minimised anew, so the area lines it up with the others
            // along its bottom, caption and all.
            had->showNormal();
            had->showMinimized();
        }
    }
    if (!shown && child && m_captionless != child) {
        m_captionless = child;
        child->setWindowFlags(child->windowFlags() | Qt::FramelessWindowHint);
        // The new flags can cost the window its maximised state.
        if (!child->isMaximized())
            child->showMaximized();
        child->show();
    }
}

void cToolbarHost::MdiChildMaximiseChanged(QMdiSubWindow *child, bool maximised)
{
    if (!m_mdiToolbar)
        return;
    // With the state unchanged, only the document can differ. Between two maximised documents the
    // missing frame passes from the old one to the new.
    if (maximised == m_maximised) {
        if (child != m_child) {
            m_child = child;
            if (m_maximised)
                SetChildCaption(child, false);
        }
        picIcon->update();
        return;
    }
    // Stored before SetChildCaption, whose window calls can report back here.
    m_maximised = maximised;
    m_child = child;
    const bool shown = CaptionButtonsShown();
    for (QWidget *w : {picIcon, static_cast<QWidget *>(cmdMinimize), static_cast<QWidget *>(cmdRestore),
                       static_cast<QWidget *>(cmdClose)})
        w->setVisible(shown);
    if (shown) {
        const int size = SmallIconSize();
        picIcon->resize(size, size);
    }
    // A maximised document has no caption of its own, whether or not the
    // row shows its icon and buttons.
    SetChildCaption(maximised ? child : nullptr, !maximised);
    Layout();
    if (!maximised)
        update();
}

void cToolbarHost::PaintIcon(QWidget *box)
{
    QPainter painter(box);
    TileBackground(painter, box->rect(), QPoint(0, 0));
    if (m_child) {
        const int size = SmallIconSize();
        painter.drawPixmap(0, 0, m_child->windowIcon().pixmap(QSize(size, size)));
    }
}

void cToolbarHost::ShowSystemMenu()
{
    if (!m_mdiToolbar || !m_child)
        return;
    // The document's system menu, below the icon.  Our own: the document's
    // frame hides its menu's items along with its caption.
    if (!m_systemMenu) {
        // Built once. Its actions look up m_child when triggered, so one menu serves each later
        // document.
        m_systemMenu = new QMenu(this);
        m_systemMenu->setObjectName(QStringLiteral("mnuSystem"));
        const struct {
            const char *text;
            QStyle::StandardPixmap picture;
            void (QMdiSubWindow::*act)();
        } items[] = {
            {"&Restore", QStyle::SP_TitleBarNormalButton, &QMdiSubWindow::showNormal},
            {"Mi&nimize", QStyle::SP_TitleBarMinButton, &QMdiSubWindow::showMinimized},
            {"&Close", QStyle::SP_TitleBarCloseButton, nullptr},
        };
        for (const auto &item : items) {
            // Close is the entry with no act, and the separator goes above it.
            if (!item.act)
                m_systemMenu->addSeparator();
            QAction *action = m_systemMenu->addAction(style()->standardIcon(item.picture), QString::fromLatin1(item.text));
            const auto act = item.act;
            connect(action, &QAction::triggered, this, [this, act] {
                if (!m_child)
                    return;
                if (act)
                    (m_child->*act)();
                else
                    m_child->close();
            });
        }
    }
    m_systemMenu->popup(picIcon->mapToGlobal(QPoint(1, picIcon->height() + 1)));
}

} // namespace tamso
