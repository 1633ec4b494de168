#include "controls/toolbar.h"

#include "controls/alpha_dib.h"
#include "controls/chevron.h"
#include "controls/toolbar_painter.h"
#include "controls/toolbar_standard_pictures.h"
#include "controls/toolbar_wrap.h"

#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>
#include <memory>

namespace tamso {

namespace {

bool g_titleBarModifier = false;

// Hot-item reasons, as the bar reports them.
constexpr int kHotByMouse = 0x01;
constexpr int kHotLeaving = 0x20;

// The padding the bar's buttons have unless told otherwise.
constexpr int kUsualPadding = 7;

// The number of pictures a picture strip (resource, file or picture) gives.
constexpr int kStripImages = 54;

// The widget a hosted window sits in on the bar.  When the bar goes away
// with the window still inside, the window goes with it; the bar must not
// then be told that the window was destroyed as if by its owner.
//
// The window gets the whole width of its place and is centred on it with
// the bar's own rounding (HostedWindowTop), at the height it can take
// there: a window of one fixed height (a combo box, an edit box) keeps it,
// one that can grow fills the place.  It is moved only when that differs
// from where it is.
class HostPlaceholder : public QWidget {
public:
    explicit HostPlaceholder(QWidget *hosted)
    {
        hosted->setParent(this);
        m_hosted = hosted;
    }
    ~HostPlaceholder() override
    {
        if (m_hosted && m_hosted->parent() == this)
            m_hosted->disconnect(m_watcher);
    }
    void SetWatcher(QObject *watcher) { m_watcher = watcher; }

    QSize sizeHint() const override { return Carried() ? m_hosted->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return Carried() ? m_hosted->minimumSizeHint() : QSize(); }

protected:
    bool event(QEvent *event) override
    {
        // The window asks for another size.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            Place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        Place();
    }

private:
    bool Carried() const { return m_hosted && m_hosted->parent() == this; }
    void Place()
    {
        if (!Carried())
            return;
        const QRect item = rect();
        const QSizePolicy policy = m_hosted->sizePolicy();
        const int hint = m_hosted->sizeHint().isValid() ? m_hosted->sizeHint().height() : item.height();
        int height = item.height();
        if (!(policy.verticalPolicy() & QSizePolicy::GrowFlag))
            height = std::min(height, hint);
        if (!(policy.verticalPolicy() & QSizePolicy::ShrinkFlag))
            height = std::max(height, hint);
        const int lowest = m_hosted->minimumHeight();
        height = std::clamp(height, lowest, std::max(lowest, m_hosted->maximumHeight()));
        const QRect place(item.left(), HostedWindowTop(item.top(), item.height(), height), item.width(), height);
        if (m_hosted->geometry() != place)
            m_hosted->setGeometry(place);
    }

    QPointer<QWidget> m_hosted;
    QObject *m_watcher = nullptr;
};

// The plain style of DrawStyle 1, one for the whole program.
QStyle *PlainStyle()
{
    static QPointer<QStyle> plain;
    if (!plain) {
        plain = QStyleFactory::create(QStringLiteral("Windows"));
        if (plain)
            plain->setParent(qApp);
    }
    return plain;
}

// Gives widget the plain style, or back the desktop's with nullptr.
void UsePlainStyle(QWidget *widget, QStyle *plain)
{
    if (widget->testAttribute(Qt::WA_SetStyle) == (plain != nullptr) && (!plain || widget->style() == plain))
        return;
    widget->setStyle(plain);
}

// The program's one watcher of keys for its menu bars: each key pressed or
// released in the program goes, once, to the menu bars whose window is
// active, in the order they were made, until one takes it.  Keys with Ctrl
// held, and keys while a popup is open (the popup has them), are not
// offered.  A mouse click ends keyboard menu mode.
class MenubarKeys : public QObject {
public:
    static MenubarKeys &Instance()
    {
        static auto *instance = new MenubarKeys;
        return *instance;
    }
    void Register(cToolbar *bar)
    {
        if (std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end())
            return;
        if (m_bars.empty())
            qApp->installEventFilter(this);
        m_bars.push_back(bar);
    }
    void Unregister(cToolbar *bar)
    {
        m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
        if (m_bars.empty() && qApp)
            qApp->removeEventFilter(this);
    }
    const std::vector<QPointer<cToolbar>> &Bars() const { return m_bars; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) {
            for (const QPointer<cToolbar> &bar : std::vector<QPointer<cToolbar>>(m_bars))
                if (bar && bar->InKeyboardMenuMode())
                    bar->MenubarKeyDown(Qt::Key_Escape, false, false);
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // A key travels from the focused widget up to its window; take it
        // at its first stop only.
        if (!watched->isWidgetType() || QApplication::activePopupWidget())
            return false;
        QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (watched != first)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier)
            return false;
        const bool up = type == QEvent::KeyRelease;
        if (up && key->isAutoRepeat())
            return false;
        const bool alt = key->modifiers() & Qt::AltModifier;
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        for (const QPointer<cToolbar> &bar : std::vector<QPointer<cToolbar>>(m_bars))
            if (bar && bar->MenubarKeyDown(key->key(), up, alt, shift))
                return true;
        return false;
    }

private:
    std::vector<QPointer<cToolbar>> m_bars;
};

void RegisterMenubarKeys(cToolbar *bar)
{
    MenubarKeys::Instance().Register(bar);
}

void UnregisterMenubarKeys(cToolbar *bar)
{
    MenubarKeys::Instance().Unregister(bar);
}

// The menu bar's style: the application's own, without its Alt key
// navigation, which would take the focus into the bar; the bar's keyboard
// menu mode stands in for it.
class MenubarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The width a bar item takes in the bar's row: what it asks for, within
// its limits.
int ItemWidth(const QWidget *item)
{
    if (!item)
        return 0;
    return item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize()).width();
}

void FlattenToolbarLayout(QToolBar *bar)
{
    if (!bar || !bar->layout())
        return;
    bar->layout()->setSpacing(0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
}

std::function<void()> &BeepHook()
{
    static std::function<void()> hook;
    return hook;
}

// Gives a button (a widget, or the action of a menu-bar button) the tip of
// its record.  An empty tip leaves the tool tip the button has otherwise
// (none, one set on it directly, an action's default of its text); only a
// tip the record gave before, still shown, goes.
template <typename Target>
void GiveTip(Target *target, const QString &before, const QString &tip)
{
    if (!tip.isEmpty())
        target->setToolTip(tip);
    else if (!before.isEmpty() && target->toolTip() == before)
        target->setToolTip(QString());
}

} // namespace

// The program's one watcher for the office-style bars, which underline
// their captions' mnemonics only while a menu is open or their window's
// menu bar is in keyboard menu mode.  While such a bar exists it follows
// every menu shown and hidden in the program, and the menu bars tell it
// when their keyboard menu mode starts or ends; each time, the office-style
// bars tell their buttons whether to underline.
class MnemonicCues : public QObject {
public:
    static MnemonicCues &Instance()
    {
        static auto *instance = new MnemonicCues;
        return *instance;
    }
    void Register(cToolbar *bar)
    {
        if (std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end())
            return;
        if (m_bars.empty()) {
            qApp->installEventFilter(this);
            m_openMenus.clear();
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                m_openMenus.emplace_back(menu);
        }
        m_bars.emplace_back(bar);
    }
    void Unregister(cToolbar *bar)
    {
        m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
        if (m_bars.empty() && qApp) {
            qApp->removeEventFilter(this);
            m_openMenus.clear();
        }
    }
    // A menu of the program is open.  Followed while an office-style bar
    // exists; otherwise the open popup tells.
    bool MenuOpen() const
    {
        if (m_bars.empty())
            return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr;
        for (const QPointer<QMenu> &menu : m_openMenus)
            if (menu)
                return true;
        return false;
    }
    void Refresh()
    {
        for (const QPointer<cToolbar> &bar : std::vector<QPointer<cToolbar>>(m_bars))
            if (bar)
                bar->ApplyMnemonicCues();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A popup is not yet the active popup as its Show event comes, and
        // no longer as its Hide event comes: the events themselves tell.
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || !menu->isWindow())
            return false;
        m_openMenus.erase(std::remove_if(m_openMenus.begin(), m_openMenus.end(),
                                         [menu](const QPointer<QMenu> &open) { return !open || open == menu; }),
                          m_openMenus.end());
        if (type == QEvent::Show)
            m_openMenus.emplace_back(menu);
        Refresh();
        return false;
    }

private:
    std::vector<QPointer<cToolbar>> m_bars;
    std::vector<QPointer<QMenu>> m_openMenus;
};

// --- cToolButton -----------------------------------------------------------

cToolButton::cToolButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void cToolButton::SetButtonStyle(int style)
{
    m_style = style;
    if (style & cToolbar::BTNS_WHOLEDROPDOWN)
        setPopupMode(QToolButton::InstantPopup);
    else if (style & cToolbar::BTNS_DROPDOWN)
        setPopupMode(QToolButton::MenuButtonPopup);
    else
        setPopupMode(QToolButton::DelayedPopup);
    setCheckable(style & cToolbar::BTNS_CHECK);
    updateGeometry();
    update();
}

void cToolButton::SetPadding(int pixels)
{
    m_padding = std::max(0, pixels);
    updateGeometry();
}

void cToolButton::SetDrawStyle(int style)
{
    if (m_drawStyle == style)
        return;
    m_drawStyle = style;
    update();
}

void cToolButton::SetEllipses(bool state)
{
    if (m_ellipses == state)
        return;
    m_ellipses = state;
    update();
}

void cToolButton::SetMarkedCaption(const QString &caption)
{
    if (m_markedCaption == caption)
        return;
    m_markedCaption = caption;
    update();
}

void cToolButton::SetMnemonicsShown(bool shown)
{
    if (m_mnemonicsShown == shown)
        return;
    m_mnemonicsShown = shown;
    if (m_drawStyle == 2)
        update();
}

QString cToolButton::ShownCaption() const
{
    const QString caption = text();
    if (!m_ellipses || caption.isEmpty())
        return caption;
    // The caption gets what the button's width leaves it.
    const QFontMetrics metrics = fontMetrics();
    const int natural = metrics.horizontalAdvance(caption);
    const int room = natural - (sizeHint().width() - width());
    if (room >= natural)
        return caption;
    return metrics.elidedText(caption, Qt::ElideRight, std::max(0, room));
}

void cToolButton::SetDropped(bool dropped)
{
    if (m_dropped == dropped)
        return;
    m_dropped = dropped;
    update();
}

bool cToolButton::IsDropDownPoint(const QPoint &point) const
{
    if (!rect().contains(point))
        return false;
    if (m_style & cToolbar::BTNS_WHOLEDROPDOWN)
        return true;
    if (!(m_style & cToolbar::BTNS_DROPDOWN))
        return false;
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this).contains(point);
}

void cToolButton::SetMarkedChecked(bool checked)
{
    if (m_markedChecked == checked)
        return;
    m_markedChecked = checked;
    update();
}

void cToolButton::SetHot(bool hot)
{
    // The bar marks its hot button with the property "hot".
    if (property("hot").toBool() != hot)
        setProperty("hot", hot);
}

void cToolButton::ForgetHover()
{
    m_hoverForgotten = true;
    update();
}

void cToolButton::SetAlignLeft(bool left)
{
    m_alignLeft = left;
    update();
}

bool cToolButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseMove:
        if (m_hoverForgotten) {
            m_hoverForgotten = false;
            update();
        }
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "hot")
            update();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

void cToolButton::initStyleOption(QStyleOptionToolButton *option) const
{
    QToolButton::initStyleOption(option);
    if (m_markedChecked && !isCheckable())
        option->state |= QStyle::State_On;
    if (m_hoverForgotten)
        option->state &= ~QStyle::State_MouseOver;
    if (property("hot").toBool() && isEnabled())
        option->state |= QStyle::State_MouseOver;
    if (m_style & cToolbar::BTNS_WHOLEDROPDOWN)
        option->features |= QStyleOptionToolButton::HasMenu;
    if (m_dropped) {
        option->state |= QStyle::State_Sunken | QStyle::State_Raised;
        if (m_style & cToolbar::BTNS_DROPDOWN && !(m_style & cToolbar::BTNS_WHOLEDROPDOWN))
            option->activeSubControls |= QStyle::SC_ToolButtonMenu;
    }
}

int cToolButton::ExtraPadding() const
{
    // The style's own margins stand for the bar's usual padding of 7
    // pixels; a larger padding widens the button by the difference.
    return std::max(0, m_padding - kUsualPadding);
}

QSize cToolButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    size.rwidth() += ExtraPadding();
    if (m_style & cToolbar::BTNS_WHOLEDROPDOWN) {
        // Room for the arrow in the corner, clear of the picture and text.
        QStyleOptionToolButton option;
        initStyleOption(&option);
        size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this) / 2;
    }
    return size;
}

QSize cToolButton::minimumSizeHint() const
{
    return sizeHint();
}

void cToolButton::paintEvent(QPaintEvent *)
{
    // As QToolButton paints, but with the picture and text centred in what
    // the padding leaves (the style puts them at the left of a wider button).
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = ShownCaption();
    if (m_drawStyle == 2) {
        // The office painter takes the caption with its "&" marks; a
        // shortened caption has lost its mnemonic and shows its own "&".
        if (option.text == text())
            option.text = m_markedCaption;
        else
            option.text.replace(QLatin1Char('&'), QLatin1String("&&"));
        DrawOfficeButton(painter, option, m_style, property("hot").toBool(), m_mnemonicsShown);
        return;
    }
    if (option.toolButtonStyle != Qt::ToolButtonTextBesideIcon) {
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return;
    }
    QStyleOptionToolButton panel = option;
    panel.text.clear();
    panel.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, panel);
    QRect label = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int arrow = (m_style & cToolbar::BTNS_WHOLEDROPDOWN)
                          ? style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this) / 2
                          : 0;
    label.adjust(frame, frame, -frame - arrow, -frame);
    // The picture, 4 pixels, the text: as wide as that, in the middle.
    const int content = option.iconSize.width() + 4 + option.fontMetrics.horizontalAdvance(option.text) + 2;
    if (m_alignLeft)
        label.adjust(2, 0, 0, 0);
    else if (content < label.width())
        label.adjust((label.width() - content) / 2, 0, -(label.width() - content + 1) / 2, 0);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        label.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    option.rect = label;
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

void cToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && IsDropDownPoint(event->position().toPoint())) {
        event->accept();
        emit dropDownPressed();
        return;
    }
    QToolButton::mousePressEvent(event);
}

// --- cToolbar ----------------------------------------------------------------

cToolbar::cToolbar(QWidget *owner, const QString &name) : QObject(owner), m_owner(owner)
{
    setObjectName(name);
    m_chevronCaption[0] = QStringLiteral("&Add or Remove Buttons...");
    m_chevronCaption[1] = QStringLiteral("&Customise...");
    m_chevronCaption[2] = QStringLiteral("&Reset Toolbar...");
}

cToolbar::~cToolbar()
{
    DestroyToolBar();
}

QWidget *cToolbar::hWnd() const
{
    if (m_menuBar)
        return m_menuBar;
    return m_toolBar;
}

void cToolbar::CreateToolbar(int ButtonSize, bool StyleList, bool WithText, bool Wrappable, int PicSize)
{
    Q_UNUSED(PicSize);
    DestroyToolBar();
    m_buttonSize = ButtonSize > 0 ? ButtonSize : 16;
    m_listStyle = StyleList;
    m_withText = WithText;
    m_barText = WithText;
    m_wrappable = Wrappable;
    auto *bar = new cBarWidget(m_owner);
    bar->SetWrapping(Wrappable);
    m_toolBar = bar;
    m_toolBar->setObjectName(objectName());
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(m_imageSource == ImageNone ? QSize(0, 0) : QSize(m_buttonSize, m_buttonSize));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    connect(m_toolBar, &QObject::destroyed, this, [this] { m_records.clear(); });
    // The bar's own chevron expands it only inside a QMainWindow's tool bar
    // area; in a band it shows our popup of the buttons that do not fit.
    if (auto *chevron = m_toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        chevron->installEventFilter(this);
    // The buttons follow each other without gaps or margins, so that the
    // bar's width is the sum of its buttons' widths.
    FlattenToolbarLayout(m_toolBar);
    m_toolBar->installEventFilter(this);
    if (m_imageSource != ImageLists && m_imageSource != ImageNone)
        SetImageSource(m_imageSource); // cut the strip at the new size
    SetDrawStyle(m_drawStyle);
}

void cToolbar::CreateMenubar(QWidget *hWndParent)
{
    DestroyToolBar();
    m_imageSource = ImageNone;
    m_drawStyle = 1; // a menu bar is drawn without the desktop's theme
    m_menuBar = new cMenuBar(this, m_owner);
    m_menuBar->setObjectName(objectName());
    m_menuBar->setNativeMenuBar(false);
    connect(m_menuBar, &QObject::destroyed, this, [this] { m_records.clear(); });
    connect(m_menuBar, &QMenuBar::triggered, this, &cToolbar::OnMenuTriggered);
    RegisterMenubarKeys(this);
    if (!hWndParent)
        return;
    for (QAction *action : hWndParent->actions()) {
        m_menuBar->addAction(action);
        Record record;
        record.slot = action;
        record.caption = action->text();
        record.style = BTNS_AUTOSIZE;
        record.textVisible = true;
        m_records.push_back(std::move(record));
        if (QMenu *menu = action->menu()) {
            connect(menu, &QMenu::aboutToShow, this, [this, action] { OnMenuAboutToShow(action); });
            connect(menu, &QMenu::aboutToHide, this, &cToolbar::OnMenuAboutToHide);
            menu->installEventFilter(this);
        }
    }
}

void cToolbar::DestroyToolBar()
{
    for (Record &record : m_records)
        GiveBack(record);
    m_records.clear();
    UnregisterMenubarKeys(this);
    MnemonicCues::Instance().Unregister(this);
    const bool keyboardMode = m_keyboardMode;
    m_keyboardMode = false;
    m_altSeen = false;
    m_tracking = false;
    if (m_menuBar) {
        for (QAction *action : m_menuBar->actions())
            if (QMenu *menu = action->menu()) {
                menu->disconnect(this);
                menu->removeEventFilter(this);
            }
        m_menuBar->disconnect(this);
        delete m_menuBar.data();
    }
    if (m_toolBar) {
        m_toolBar->disconnect(this);
        delete m_toolBar.data();
    }
    m_hotIndex = -1;
    m_popupMenu = nullptr; // a bar made again is no longer made from that menu
    m_popupLevel = nullptr;
    m_forwardMenuClicks = false;
    if (keyboardMode)
        KeyboardMenuModeChanged();
}

// --- Records -----------------------------------------------------------------

QStringList cToolbar::Keys() const
{
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(m_records.size()));
    for (const Record &record : m_records)
        keys << record.key;
    return keys;
}

int cToolbar::ButtonIndex(const ButtonRef &vButton) const
{
    return vButton.resolve(Keys());
}

cToolbar::Record *cToolbar::Find(const ButtonRef &vButton)
{
    const int index = ButtonIndex(vButton);
    return index >= 0 ? &m_records[static_cast<size_t>(index)] : nullptr;
}

const cToolbar::Record *cToolbar::Find(const ButtonRef &vButton) const
{
    const int index = ButtonIndex(vButton);
    return index >= 0 ? &m_records[static_cast<size_t>(index)] : nullptr;
}

int cToolbar::IndexOfButton(const QObject *button) const
{
    // A button being destroyed is no cToolButton any more: none of ours.
    if (!qobject_cast<const cToolButton *>(button))
        return -1;
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].button == button)
            return static_cast<int>(i);
    return -1;
}

int cToolbar::IndexOfAction(const QAction *action) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].slot == action)
            return static_cast<int>(i);
    return -1;
}

int cToolbar::ButtonCount() const
{
    return static_cast<int>(m_records.size());
}

QString cToolbar::ButtonKey(int iButton) const
{
    if (iButton < 0 || iButton >= ButtonCount())
        return {};
    return m_records[static_cast<size_t>(iButton)].key;
}

QIcon cToolbar::IconFor(int image) const
{
    QIcon icon;
    if (image < 0 || image >= m_normal.size())
        return icon;
    icon.addPixmap(m_normal.at(image), QIcon::Normal);
    if (image < m_hot.size())
        icon.addPixmap(m_hot.at(image), QIcon::Active);
    if (image < m_disabled.size())
        icon.addPixmap(m_disabled.at(image), QIcon::Disabled);
    return icon;
}

void cToolbar::ApplyRecord(Record &record)
{
    cToolButton *button = record.button;
    if (!button)
        return;
    const QIcon icon = IconFor(record.image);
    const bool showText = record.textVisible && !record.caption.isEmpty();
    button->setIcon(icon);
    button->setIconSize(QSize(m_buttonSize, m_buttonSize));
    QString text = record.caption;
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    button->setText(showText ? text.trimmed() : QString());
    button->SetMarkedCaption(showText ? record.caption.trimmed() : QString());
    button->SetMnemonicsShown(MnemonicsShown());
    GiveTip(button, QString(), record.tip);
    if (!showText)
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (icon.isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        button->setToolButtonStyle(m_listStyle ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    button->SetButtonStyle(record.style);
    button->SetPadding(record.style & BTNS_AUTOSIZE ? m_padding : 0);
    button->SetDrawStyle(m_drawStyle);
    UsePlainStyle(button, m_drawStyle == 0 ? nullptr : PlainStyle());
    button->SetEllipses(record.ellipses);
    ApplyMnemonic(record);
}

void cToolbar::ApplyMnemonic(Record &record)
{
    delete record.mnemonic;
    record.mnemonic = nullptr;
    if (!m_toolBar || !record.button)
        return;
    const QKeySequence sequence = QKeySequence::mnemonic(record.caption);
    if (sequence.isEmpty())
        return;
    // Alt plus the caption's mnemonic presses the button, in this bar's
    // window only.
    record.mnemonic = new QShortcut(sequence, record.button);
    record.mnemonic->setContext(Qt::WindowShortcut);
    QPointer<cToolButton> button = record.button;
    connect(record.mnemonic, &QShortcut::activated, this, [this, button] {
        if (!button || !button->isEnabled() || !button->isVisible())
            return;
        if (button->ButtonStyle() & BTNS_WHOLEDROPDOWN) {
            const int index = IndexOfButton(button);
            if (index >= 0)
                emit DropDownPress(index);
        } else {
            button->click();
        }
    });
}

int cToolbar::AddButton(const QString &sTip, int iImage, const ButtonRef &vButtonBefore, int xLarge,
                        const QString &sButtonText, int eButtonStyle, const QString &sKey)
{
    if (!m_toolBar)
        return -1;
    const int before = ButtonIndex(vButtonBefore);
    QAction *beforeSlot = before >= 0 ? m_records[static_cast<size_t>(before)].slot.data() : nullptr;
    Record record;
    record.key = sKey;
    record.tip = sTip;
    record.caption = sButtonText;
    record.image = iImage;
    record.style = eButtonStyle & 0xFF;
    record.xLarge = xLarge;
    record.textVisible = m_listStyle ? m_withText : m_barText;
    if (record.style & BTNS_SEP) {
        record.slot = m_toolBar->insertSeparator(beforeSlot);
    } else {
        auto *button = new cToolButton;
        record.button = button;
        connect(button, &QAbstractButton::clicked, this, &cToolbar::OnButtonClicked);
        connect(button, &cToolButton::dropDownPressed, this, &cToolbar::OnDropDownPressed);
        button->installEventFilter(this);
        record.slot = m_toolBar->insertWidget(beforeSlot, button);
    }
    const int index = before >= 0 ? before : ButtonCount();
    m_records.insert(m_records.begin() + index, std::move(record));
    ApplyRecord(m_records[static_cast<size_t>(index)]);
    return index;
}

void cToolbar::GiveBack(Record &record)
{
    delete record.mnemonic;
    record.mnemonic = nullptr;
    QWidget *hosted = record.hosted;
    if (!hosted)
        return;
    hosted->disconnect(this);
    if (record.oldParent) {
        hosted->hide();
        hosted->setParent(record.oldParent);
        hosted->setGeometry(record.oldGeometry);
        hosted->setSizePolicy(record.oldPolicy);
        hosted->show();
    }
    record.hosted = nullptr;
}

void cToolbar::RemoveButton(const ButtonRef &vButton)
{
    const int index = ButtonIndex(vButton);
    if (index < 0)
        return;
    Record record = std::move(m_records[static_cast<size_t>(index)]);
    m_records.erase(m_records.begin() + index);
    GiveBack(record);
    if (QAction *slot = record.slot) {
        if (m_menuBar) {
            m_menuBar->removeAction(slot); // the menu form's own item
        } else if (m_toolBar) {
            // The action takes its button or placeholder with it, later:
            // the button may be the one whose click is being handled, the
            // hosted window the one being destroyed.
            m_toolBar->removeAction(slot);
            slot->deleteLater();
        }
    }
    if (m_hotIndex == index)
        m_hotIndex = -1;
}

// --- Button properties ---------------------------------------------------------

QString cToolbar::ButtonToolTip(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? record->tip : QString();
}

void cToolbar::SetButtonToolTip(const ButtonRef &vButton, const QString &sToolTip)
{
    if (Record *record = Find(vButton)) {
        const QString before = record->tip;
        record->tip = sToolTip;
        if (record->button)
            GiveTip(record->button.data(), before, sToolTip);
        else if (record->slot)
            GiveTip(record->slot.data(), before, sToolTip);
    }
}

int cToolbar::ButtonImage(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? record->image : 0;
}

void cToolbar::SetButtonImage(const ButtonRef &vButton, int iImage)
{
    if (Record *record = Find(vButton)) {
        record->image = iImage;
        ApplyRecord(*record);
    }
}

QString cToolbar::ButtonCaption(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? record->caption : QString();
}

void cToolbar::SetButtonCaption(const ButtonRef &vButton, const QString &sCaption)
{
    if (Record *record = Find(vButton)) {
        record->caption = sCaption;
        if (m_menuBar && record->slot)
            record->slot->setText(sCaption);
        ApplyRecord(*record);
    }
}

bool cToolbar::ButtonTextVisible(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record && record->textVisible;
}

void cToolbar::SetButtonTextVisible(const ButtonRef &vButton, bool bState)
{
    Record *record = Find(vButton);
    if (!record)
        return;
    if (m_listStyle) {
        // Beside the picture each button has its own caption row.
        record->textVisible = bState;
        ApplyRecord(*record);
        return;
    }
    // Under the pictures the bar has one row of captions for all its
    // buttons: every button's caption goes or comes with it.
    if (m_barText == bState)
        return;
    m_barText = bState;
    for (Record &each : m_records) {
        each.textVisible = bState;
        ApplyRecord(each);
    }
}

bool cToolbar::ButtonEnabled(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    if (!record)
        return false;
    if (record->hostsControl)
        return false; // a placeholder is never a button one can press
    if (record->button)
        return record->button->isEnabled();
    return record->slot && record->slot->isEnabled();
}

void cToolbar::SetButtonEnabled(const ButtonRef &vButton, bool bState)
{
    Record *record = Find(vButton);
    if (!record || record->hostsControl)
        return;
    if (record->button)
        record->button->setEnabled(bState);
    else if (record->slot)
        record->slot->setEnabled(bState);
}

bool cToolbar::ButtonVisible(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record && record->slot && record->slot->isVisible();
}

void cToolbar::SetButtonVisible(const ButtonRef &vButton, bool bState)
{
    const int index = ButtonIndex(vButton);
    if (index < 0)
        return;
    Record &record = m_records[static_cast<size_t>(index)];
    if (!record.slot)
        return;
    record.slot->setVisible(bState);
    std::vector<BarItemState> items;
    items.reserve(m_records.size());
    for (const Record &r : m_records)
        items.push_back({(r.style & BTNS_SEP) != 0, !r.slot || !r.slot->isVisible()});
    const int separator = SeparatorToFollow(items, index, bState);
    if (separator >= 0 && m_records[static_cast<size_t>(separator)].slot)
        m_records[static_cast<size_t>(separator)].slot->setVisible(bState);
}

bool cToolbar::ButtonChecked(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    if (!record)
        return false;
    if (record->button)
        return record->button->isChecked() || record->button->MarkedChecked();
    return record->slot && record->slot->isChecked();
}

void cToolbar::SetButtonChecked(const ButtonRef &vButton, bool bState)
{
    Record *record = Find(vButton);
    if (!record || !record->button)
        return;
    // A check button takes the state; any other button is only drawn
    // pushed in, and a click on it stays a plain click.
    if (record->button->isCheckable())
        record->button->setChecked(bState);
    else
        record->button->SetMarkedChecked(bState);
}

bool cToolbar::ButtonPressed(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record && record->button && (record->button->isDown() || record->button->Dropped());
}

void cToolbar::SetButtonPressed(const ButtonRef &vButton, bool bState)
{
    Record *record = Find(vButton);
    if (record && record->button)
        record->button->setDown(bState);
}

int cToolbar::ButtonStyle(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? record->style : 0;
}

void cToolbar::SetButtonStyle(const ButtonRef &vButton, int eStyle)
{
    const int index = ButtonIndex(vButton);
    if (index < 0 || !m_toolBar)
        return;
    Record &record = m_records[static_cast<size_t>(index)];
    if (record.hostsControl)
        return;
    const int style = eStyle & 0xFF;
    const bool wasSeparator = record.style & BTNS_SEP;
    const bool separator = style & BTNS_SEP;
    record.style = style;
    if (wasSeparator == separator) {
        ApplyRecord(record);
        return;
    }
    // A button becomes a separator in its place, or a separator a button
    // (with the record's picture, caption and tip); its index stays.
    QAction *old = record.slot;
    const bool visible = !old || old->isVisible();
    QAction *before = index + 1 < ButtonCount() ? m_records[static_cast<size_t>(index) + 1].slot.data() : nullptr;
    delete record.mnemonic;
    record.mnemonic = nullptr;
    if (separator) {
        record.slot = m_toolBar->insertSeparator(before);
        record.button = nullptr;
    } else {
        auto *button = new cToolButton;
        record.button = button;
        connect(button, &QAbstractButton::clicked, this, &cToolbar::OnButtonClicked);
        connect(button, &cToolButton::dropDownPressed, this, &cToolbar::OnDropDownPressed);
        button->installEventFilter(this);
        record.slot = m_toolBar->insertWidget(before, button);
        ApplyRecord(record);
    }
    record.slot->setVisible(visible);
    if (old) {
        m_toolBar->removeAction(old);
        old->deleteLater(); // with the old button, which may be sending this
    }
}

bool cToolbar::ButtonHot(const ButtonRef &vButton) const
{
    const int index = ButtonIndex(vButton);
    if (index < 0)
        return false;
    return index == m_hotIndex;
}

void cToolbar::SetButtonHot(const ButtonRef &vButton, bool bHot)
{
    const int index = ButtonIndex(vButton);
    if (index < 0)
        return;
    if (bHot && m_hotIndex != index)
        SetHot(index, 0);
    else if (!bHot && m_hotIndex == index)
        SetHot(-1, 0);
}

bool cToolbar::ButtonTextWrap(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record && record->textWrap;
}

void cToolbar::SetButtonTextWrap(const ButtonRef &vButton, bool bState)
{
    Record *record = Find(vButton);
    if (!record)
        return;
    record->textWrap = bState;
    if (auto *bar = qobject_cast<cBarWidget *>(m_toolBar.data()))
        bar->SetBreakAfter(ButtonWidget(vButton), bState);
}

bool cToolbar::ButtonTextEllipses(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record && record->ellipses;
}

void cToolbar::SetButtonTextEllipses(const ButtonRef &vButton, bool bState)
{
    if (Record *record = Find(vButton)) {
        record->ellipses = bState;
        if (record->button)
            record->button->SetEllipses(bState);
    }
}

QWidget *cToolbar::ButtonWidget(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    if (!record || !m_toolBar || !record->slot)
        return nullptr;
    return m_toolBar->widgetForAction(record->slot);
}

namespace {
QRect ItemRect(QToolBar *bar, QMenuBar *menuBar, QAction *slot)
{
    if (!slot)
        return {};
    if (menuBar)
        return menuBar->actionGeometry(slot);
    if (!bar)
        return {};
    QWidget *widget = bar->widgetForAction(slot);
    return widget ? widget->geometry() : QRect();
}
} // namespace

int cToolbar::ButtonWidth(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    if (!record)
        return 0;
    if (m_toolBar && record->slot) {
        // A button past the bar's end (behind its chevron) has the width it
        // would take.
        QWidget *item = m_toolBar->widgetForAction(record->slot);
        if (item && !item->isVisible())
            return ItemWidth(item);
    }
    return ItemRect(m_toolBar, m_menuBar, record->slot).width();
}

void cToolbar::SetButtonWidth(const ButtonRef &vButton, int lWidth)
{
    Record *record = Find(vButton);
    if (!record || lWidth < 0)
        return;
    // The button takes the width; a window on it is placed over it again
    // (its natural width stays what it was when it came).
    QWidget *item = record->hostsControl && record->placeholder ? record->placeholder.data()
                                                                : static_cast<QWidget *>(record->button.data());
    if (item && (item->minimumWidth() != lWidth || item->maximumWidth() != lWidth))
        item->setFixedWidth(lWidth);
}

int cToolbar::ButtonHeight(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? ItemRect(m_toolBar, m_menuBar, record->slot).height() : 0;
}

int cToolbar::ButtonLeft(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? ItemRect(m_toolBar, m_menuBar, record->slot).left() : 0;
}

int cToolbar::ButtonTop(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? ItemRect(m_toolBar, m_menuBar, record->slot).top() : 0;
}

int cToolbar::MaxButtonWidth() const
{
    int widest = 0;
    for (int i = 0; i < ButtonCount(); ++i)
        widest = std::max(widest, ButtonWidth(i));
    return widest;
}

int cToolbar::MaxButtonHeight() const
{
    int highest = 0;
    for (int i = 0; i < ButtonCount(); ++i)
        highest = std::max(highest, ButtonHeight(i));
    return highest;
}

// --- Hosted windows --------------------------------------------------------------

int cToolbar::AddControl(QWidget *lhWnd, const ButtonRef &vButtonBefore, const QString &sKey)
{
    if (!m_toolBar)
        return -1;
    const int before = ButtonIndex(vButtonBefore);
    QAction *beforeSlot = before >= 0 ? m_records[static_cast<size_t>(before)].slot.data() : nullptr;
    Record record;
    record.key = sKey;
    record.textVisible = m_listStyle ? m_withText : m_barText;
    const int index = before >= 0 ? before : ButtonCount();
    if (!lhWnd) {
        // Nothing to carry: an empty, disabled place.
        auto *button = new cToolButton;
        button->setEnabled(false);
        record.button = button;
        record.hostsControl = true;
        record.slot = m_toolBar->insertWidget(beforeSlot, button);
        m_records.insert(m_records.begin() + index, std::move(record));
        return index;
    }
    record.hostsControl = true;
    record.hosted = lhWnd;
    record.hostedId = lhWnd;
    record.oldParent = lhWnd->parentWidget();
    record.oldGeometry = lhWnd->geometry();
    record.oldPolicy = lhWnd->sizePolicy();
    // Its natural width: its own width (the width it asks for, when it
    // was never given one) plus 2.
    record.naturalWidth = (lhWnd->testAttribute(Qt::WA_Resized) ? lhWnd->width() : lhWnd->sizeHint().width()) + 2;
    auto *placeholder = new HostPlaceholder(lhWnd);
    placeholder->SetWatcher(this);
    record.placeholder = placeholder;
    connect(lhWnd, &QObject::destroyed, this, &cToolbar::OnHostedDestroyed);
    record.slot = m_toolBar->insertWidget(beforeSlot, placeholder);
    lhWnd->show();
    m_records.insert(m_records.begin() + index, std::move(record));
    ApplyStretch(m_records[static_cast<size_t>(index)]);
    return index;
}

void cToolbar::SetControl(QWidget *lhWnd, const ButtonRef &vButton)
{
    const int index = ButtonIndex(vButton);
    if (index < 0 || !m_toolBar)
        return;
    const Record old = m_records[static_cast<size_t>(index)];
    const QString key = old.key;
    RemoveButton(index);
    AddControl(lhWnd, index < ButtonCount() ? ButtonRef(index) : ButtonRef(), key);
}

QWidget *cToolbar::ButtonControl(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record ? record->hosted.data() : nullptr;
}

bool cToolbar::ControlStretch(const ButtonRef &vButton) const
{
    const Record *record = Find(vButton);
    return record && record->stretch;
}

void cToolbar::SetControlStretch(const ButtonRef &vButton, bool bState)
{
    if (Record *record = Find(vButton)) {
        record->stretch = bState;
        ApplyStretch(*record);
        if (m_toolBar)
            ShareStretchedWidth(m_toolBar->width());
    }
}

void cToolbar::ApplyStretch(Record &record)
{
    if (!record.hosted || !record.placeholder)
        return;
    // The window fills its button; the button is as wide as the bar's
    // sharing of the free width says (ShareStretchedWidth).
    QSizePolicy policy = record.oldPolicy;
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    record.hosted->setSizePolicy(policy);
    record.placeholder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    if (record.placeholder->minimumWidth() != record.placeholder->maximumWidth())
        record.placeholder->setFixedWidth(record.naturalWidth);
}

void cToolbar::ShareStretchedWidth(int width)
{
    // Every shown button that carries no stretched window keeps its width;
    // the stretched windows share what is left, each never narrower than
    // its natural width.  A window that does not stretch is as wide as its
    // natural width.
    EndKeyboardMenuMode();
    if (!m_toolBar)
        return;
    int others = 0;
    int stretched = 0;
    bool hosted = false;
    for (const Record &record : m_records) {
        if (!record.slot || !record.slot->isVisible())
            continue;
        QWidget *item = m_toolBar->widgetForAction(record.slot);
        if (record.hostsControl && record.placeholder) {
            hosted = true;
            if (record.stretch) {
                ++stretched;
                continue;
            }
        }
        others += ItemWidth(item);
    }
    if (!hosted)
        return;
    const int share = StretchShare(width, others, stretched);
    for (Record &record : m_records) {
        if (!record.slot || !record.slot->isVisible() || !record.hostsControl || !record.placeholder)
            continue;
        const int wanted = record.stretch ? std::max(share, record.naturalWidth) : record.naturalWidth;
        QWidget *item = record.placeholder;
        if (item->minimumWidth() != wanted || item->maximumWidth() != wanted)
            item->setFixedWidth(wanted);
    }
}

void cToolbar::OnHostedDestroyed(QObject *object)
{
    // Destroying a hosted window removes its button (the last first).
    for (int i = ButtonCount() - 1; i >= 0; --i) {
        Record &record = m_records[static_cast<size_t>(i)];
        if (record.hostsControl && record.hostedId == object) {
            record.hosted = nullptr;
            RemoveButton(i);
        }
    }
}

// --- Bar settings --------------------------------------------------------------------

int cToolbar::AutosizeButtonPadding() const
{
    return m_toolBar ? m_padding : 0;
}

void cToolbar::SetAutosizeButtonPadding(int lPadding)
{
    if (!m_toolBar)
        return;
    m_padding = std::max(0, lPadding & 0x7FFF);
    for (Record &record : m_records)
        ApplyRecord(record);
}

void cToolbar::SetListStyle(bool bState)
{
    if (m_listStyle == bState)
        return;
    m_listStyle = bState;
    for (Record &record : m_records)
        ApplyRecord(record);
}

void cToolbar::SetWrappable(bool bState)
{
    m_wrappable = bState;
    if (auto *bar = qobject_cast<cBarWidget *>(m_toolBar.data()))
        bar->SetWrapping(bState);
}

void cToolbar::SetDrawStyle(int style)
{
    m_drawStyle = style;
    if (!m_toolBar)
        return;
    if (style == 2)
        MnemonicCues::Instance().Register(this);
    else
        MnemonicCues::Instance().Unregister(this);
    // 0 keeps the desktop's style; 1 and 2 draw the bar without it (2 then
    // paints the buttons itself).
    QStyle *plain = style == 0 ? nullptr : PlainStyle();
    // The bar and its own parts; hosted windows keep theirs.
    UsePlainStyle(m_toolBar, plain);
    for (QWidget *child : m_toolBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!dynamic_cast<HostPlaceholder *>(child))
            UsePlainStyle(child, plain);
    for (Record &record : m_records)
        if (record.button)
            record.button->SetDrawStyle(style);
    ApplyMnemonicCues();
}

void cToolbar::ButtonSize(int xWidth, int xHeight)
{
    Q_UNUSED(xWidth);
    Q_UNUSED(xHeight);
    ResizeToolbar();
}

void cToolbar::ResizeToolbar()
{
    for (Record &record : m_records)
        if (record.hostsControl)
            ApplyStretch(record);
    if (QWidget *bar = hWnd()) {
        bar->updateGeometry();
        bar->adjustSize();
    }
}

int cToolbar::ToolbarWidth()
{
    if (m_menuBar)
        return m_menuBar->sizeHint().width();
    if (!m_toolBar || m_records.empty())
        return 0;
    // The shown buttons' widths plus 2; a button that carries a window
    // counts for nothing and goes back to its natural width.
    int width = 2;
    for (Record &record : m_records) {
        if (!record.slot || !record.slot->isVisible())
            continue;
        if (record.hostsControl) {
            if (record.placeholder)
                SetButtonWidth(static_cast<int>(&record - m_records.data()), record.naturalWidth);
            continue;
        }
        width += ItemWidth(m_toolBar->widgetForAction(record.slot));
    }
    return width;
}

int cToolbar::ToolbarHeight() const
{
    if (m_menuBar)
        return m_menuBar->sizeHint().height();
    if (!m_toolBar)
        return 0;
    for (const Record &record : m_records) {
        if (!record.slot || !record.slot->isVisible() || (record.style & BTNS_SEP))
            continue;
        QWidget *widget = record.button ? static_cast<QWidget *>(record.button) : record.placeholder.data();
        if (widget)
            return widget->sizeHint().height();
    }
    return 0;
}

void cToolbar::GetDropDownPosition(int iIDButton, int &x, int &y) const
{
    if (iIDButton < 0 || iIDButton >= ButtonCount())
        return;
    const Record &record = m_records[static_cast<size_t>(iIDButton)];
    QWidget *bar = hWnd();
    if (!bar || !record.slot)
        return;
    QRect item = ItemRect(m_toolBar, m_menuBar, record.slot);
    if (m_chevronCopy && m_chevronCopy->isVisible()) {
        // While the chevron popup shows the button's copy, the copy is
        // where the menu belongs (the first copy when it is not there).
        const auto place = std::find(m_chevronCopied.begin(), m_chevronCopied.end(), iIDButton);
        const QList<QAction *> items = m_chevronCopy->actions();
        const qsizetype at = place == m_chevronCopied.end() ? 0 : place - m_chevronCopied.begin();
        if (at < items.size())
            if (QWidget *face = m_chevronCopy->widgetForAction(items.at(at))) {
                bar = m_chevronCopy;
                item = face->geometry();
            }
    }
    const QPoint corner = m_dropDownAlign == 1 ? item.topRight() + QPoint(1, 0) : item.bottomLeft() + QPoint(0, 1);
    QPoint at = bar->mapToGlobal(corner);
    if (m_owner)
        at = m_owner->mapFromGlobal(at);
    x = PixelsToTwips(at.x());
    y = PixelsToTwips(at.y());
}

void cToolbar::RaiseButtonClick(int lButton)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    emit ButtonClick(lButton);
}

void cToolbar::SetButtonDropped(int iButton, bool bState)
{
    if (iButton < 0 || iButton >= ButtonCount())
        return;
    if (cToolButton *button = m_records[static_cast<size_t>(iButton)].button)
        button->SetDropped(bState);
}

bool cToolbar::ChevronButton(int eButton) const
{
    return eButton >= 0 && eButton < 3 && m_chevronButton[eButton];
}

void cToolbar::SetChevronButton(int eButton, bool bState)
{
    if (eButton >= 0 && eButton < 3)
        m_chevronButton[eButton] = bState;
}

QString cToolbar::ChevronButtonCaption(int eButton) const
{
    return eButton >= 0 && eButton < 3 ? m_chevronCaption[eButton] : QString();
}

void cToolbar::SetChevronButtonCaption(int eButton, const QString &sCaption)
{
    if (eButton >= 0 && eButton < 3)
        m_chevronCaption[eButton] = sCaption;
}

int cToolbar::FirstHiddenButton() const
{
    if (!m_toolBar)
        return -1;
    if (!m_toolBar->isVisible())
        return 0; // a hidden bar shows nothing
    for (size_t i = 0; i < m_records.size(); ++i) {
        const Record &record = m_records[i];
        if (!record.slot || !record.slot->isVisible() || (record.style & BTNS_SEP))
            continue;
        QWidget *item = m_toolBar->widgetForAction(record.slot);
        if (item && !item->isVisible())
            return static_cast<int>(i); // behind the chevron
    }
    return -1;
}

void cToolbar::ChevronPress(int x, int y)
{
    if (!m_toolBar)
        return;
    if (m_owner && !m_owner->window()->isActiveWindow())
        m_owner->window()->raise();
    if (m_popupLevel) {
        MenuChevronPress(QPoint(x, y)); // toolbar_from_menu.cpp
        return;
    }
    // The buttons the bar has no room for, copied into a bar of their own
    // (one per row, text beside the picture, pictures in one column) shown
    // in the chevron popup.  Each copy keeps its button's style: a click
    // closes the popup and acts as a click on the button itself; a
    // drop-down part tells DropDownPress while the copy is still shown, so
    // that GetDropDownPosition places the caller's menu under the copy.
    auto *copy = new QToolBar;
    copy->setObjectName(QStringLiteral("chevronCopy"));
    copy->setOrientation(Qt::Vertical);
    copy->setIconSize(m_toolBar->iconSize());
    auto chevron = std::make_shared<cChevronWindow>();
    std::vector<int> copied;
    std::vector<cToolButton *> faces;
    const int first = FirstHiddenButton();
    for (size_t i = first < 0 ? m_records.size() : static_cast<size_t>(first); i < m_records.size(); ++i) {
        const Record &record = m_records[i];
        if (!record.slot || !record.slot->isVisible() || (record.style & BTNS_SEP) || !record.button)
            continue;
        auto *face = new cToolButton;
        const QString caption = record.caption.trimmed().isEmpty() ? record.tip : record.caption.trimmed();
        face->setText(QString(caption).replace(QLatin1String("&&"), QLatin1String("\x01"))
                          .remove(QLatin1Char('&'))
                          .replace(QLatin1Char('\x01'), QLatin1Char('&')));
        face->setIcon(record.button->icon());
        face->setIconSize(m_toolBar->iconSize());
        face->setToolTip(record.tip);
        face->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        face->SetButtonStyle(record.style);
        face->SetAlignLeft(true);
        face->setEnabled(record.button->isEnabled());
        face->setChecked(record.button->isChecked());
        face->SetMarkedChecked(record.button->MarkedChecked());
        QPointer<cToolButton> button = record.button;
        const std::weak_ptr<cChevronWindow> weak = chevron;
        connect(face, &QAbstractButton::clicked, this, [this, button, face, weak] {
            const int index = IndexOfButton(button);
            if (index < 0)
                return;
            if (button->isCheckable())
                button->setChecked(face->isChecked());
            const Record &record = m_records[static_cast<size_t>(index)];
            if (record.submenu && !(record.style & BTNS_DROPDOWN)) {
                // A menu button: told first, then its menu opens under the
                // copy.
                emit ButtonClick(index);
                face->SetDropped(true);
                ShowSubmenu(index);
                if (auto popup = weak.lock())
                    popup->Destroy();
                return;
            }
            if (auto popup = weak.lock())
                popup->Destroy();
            UpdateGroups(index);
            RaiseButtonClick(index);
        });
        connect(face, &cToolButton::dropDownPressed, this, [this, button, face, weak] {
            const int index = IndexOfButton(button);
            if (index < 0)
                return;
            face->SetDropped(true);
            if (!ShowSubmenu(index))
                emit DropDownPress(index);
            if (auto popup = weak.lock())
                popup->Destroy();
        });
        copy->addWidget(face);
        copied.push_back(static_cast<int>(i));
        faces.push_back(face);
    }
    if (faces.empty()) {
        delete copy; // every button fits
        return;
    }
    // One column, every row as wide as the widest.
    int widest = 0;
    for (cToolButton *face : faces)
        widest = std::max(widest, face->sizeHint().width());
    for (cToolButton *face : faces)
        face->setFixedWidth(widest);
    // Pulled back so that the popup ends 2 pixels inside the screen.
    const QSize size = copy->sizeHint();
    QPoint at(x, y);
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->geometry().adjusted(2, 2, -2, -2);
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - size.width() - 4)));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - size.height() - 4)));
    }
    m_chevronCopy = copy;
    m_chevronCopied = std::move(copied);
    chevron->Show(m_owner ? m_owner->window() : nullptr, copy, at.x(), at.y(), size.width(), size.height());
    m_chevronCopy = nullptr;
    m_chevronCopied.clear();
}

void cToolbar::GetComCtrlVersionInfo(int &lMajor, int &lMinor, int &lBuild) const
{
    lMajor = 6;
    lMinor = 0;
    lBuild = 0;
}

bool cToolbar::TitleBarModifier()
{
    return g_titleBarModifier;
}

void cToolbar::SetTitleBarModifier(bool bState)
{
    g_titleBarModifier = bState;
}

// --- Images -----------------------------------------------------------------------

void cToolbar::SetImageSource(int source)
{
    m_imageSource = source;
    QPixmap strip;
    switch (source) {
    case ImageResource:
    case ImageFromFile:
        strip = QPixmap(m_imageFile);
        m_normal.clear(); // a bitmap that cannot be loaded gives no pictures
        break;
    case ImageFromPicture:
        strip = m_imagePicture;
        m_normal.clear();
        break;
    case ImageStandard:
        m_normal = StandardToolbarPictures(m_standardBitmapType);
        m_hot.clear();
        m_disabled.clear();
        break;
    default:
        break;
    }
    if (!strip.isNull()) {
        // A bitmap strip has no alpha of its own: its key colour, the colour
        // of its bottom-left pixel, becomes transparent.  A strip that brings
        // its own alpha keeps it.
        cAlphaDibSection keyed;
        keyed.CreateFromPicture(strip.toImage());
        keyed.MakeTransparent();
        if (!keyed.IsEmpty())
            strip = QPixmap::fromImage(keyed.hdc());
        // A strip always gives kStripImages square pictures, however wide it
        // is: the squares past its right edge are blank (a narrower strip
        // leaves those buttons an empty picture, never a missing one), and
        // a square the edge cuts keeps the part the strip has.
        m_normal.clear();
        m_normal.reserve(kStripImages);
        const int side = m_buttonSize;
        const QRect whole = strip.rect();
        for (int i = 0; i < kStripImages; ++i) {
            const QRect square(i * side, 0, side, side);
            const QRect part = square & whole;
            if (part == square) {
                m_normal << strip.copy(square);
                continue;
            }
            QPixmap picture(side, side);
            picture.fill(Qt::transparent);
            if (!part.isEmpty()) {
                QPainter painter(&picture);
                painter.drawPixmap(QPoint(0, 0), strip, part);
            }
            m_normal << picture;
        }
    }
    if (m_toolBar)
        m_toolBar->setIconSize(source == ImageNone ? QSize(0, 0) : QSize(m_buttonSize, m_buttonSize));
    for (Record &record : m_records)
        ApplyRecord(record);
}

void cToolbar::SetImageStandardBitmapType(int eType)
{
    m_standardBitmapType = eType;
    if (m_imageSource == ImageStandard)
        SetImageSource(ImageStandard);
}

void cToolbar::SetImageList(const QList<QPixmap> &vThis, int eType)
{
    switch (eType) {
    case TB_SETIMAGELIST: m_normal = vThis; break;
    case TB_SETHOTIMAGELIST: m_hot = vThis; break;
    case TB_SETDISABLEDIMAGELIST: m_disabled = vThis; break;
    default: break;
    }
    if (m_toolBar && m_imageSource != ImageNone)
        m_toolBar->setIconSize(QSize(m_buttonSize, m_buttonSize));
    for (Record &record : m_records)
        ApplyRecord(record);
}

// --- Events -----------------------------------------------------------------------

void cToolbar::OnButtonClicked()
{
    const int index = IndexOfButton(sender());
    if (index < 0)
        return;
    UpdateGroups(index);
    const Record &record = m_records[static_cast<size_t>(index)];
    if (record.submenu && !(record.style & BTNS_DROPDOWN)) {
        // A menu button: told first, then its menu opens under it.
        QPointer<cToolButton> button = record.button;
        if (button)
            button->SetDropped(true);
        RaiseButtonClick(index);
        ShowSubmenu(index);
        if (button)
            button->SetDropped(false);
        return;
    }
    QPointer<QAction> item = m_forwardMenuClicks ? record.menuItem : nullptr;
    emit ButtonClick(index);
    if (item)
        item->trigger();
}

bool cToolbar::ShowSubmenu(int index)
{
    if (index < 0 || index >= ButtonCount())
        return false;
    QPointer<QMenu> menu = m_records[static_cast<size_t>(index)].submenu;
    if (!menu)
        return false;
    int x = 0;
    int y = 0;
    GetDropDownPosition(index, x, y);
    const QPoint at(TwipsToPixels(x), TwipsToPixels(y));
    menu->exec(m_owner ? m_owner->mapToGlobal(at) : at);
    return true;
}

void cToolbar::OnDropDownPressed()
{
    const int index = IndexOfButton(sender());
    if (index < 0)
        return;
    QPointer<cToolButton> button = m_records[static_cast<size_t>(index)].button;
    // Shown pressed while the caller's menu is open (its exec returns
    // inside the handler).
    if (button)
        button->SetDropped(true);
    if (!ShowSubmenu(index))
        emit DropDownPress(index);
    if (button) {
        button->SetDropped(false);
        // The menu has closed (Esc perhaps) with the mouse anywhere: no
        // hover frame until the mouse moves over the button again.
        button->ForgetHover();
    }
}

void cToolbar::OnMenuTriggered(QAction *action)
{
    if (!action || action->menu())
        return;
    const int index = IndexOfAction(action);
    if (index >= 0) {
        emit ButtonClick(index); // a top-level item without a menu
        return;
    }
    emit MenubarClick(CleanMenuCaption(action->text()), action);
}

void cToolbar::UpdateGroups(int clicked)
{
    const int group = BTNS_CHECK | BTNS_GROUP;
    Record &record = m_records[static_cast<size_t>(clicked)];
    if ((record.style & group) != group || !record.button)
        return;
    // One checked button in each run of group buttons.
    record.button->setChecked(true);
    for (int step : {-1, 1}) {
        for (int i = clicked + step; i >= 0 && i < ButtonCount(); i += step) {
            Record &other = m_records[static_cast<size_t>(i)];
            if ((other.style & group) != group)
                break;
            if (other.button)
                other.button->setChecked(false);
        }
    }
}

bool cToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Asked as a tool bar first: while the bar is being destroyed the filter
    // still sees its last events, and it is no QToolBar any more.
    if (qobject_cast<QToolBar *>(watched) && watched == m_toolBar) {
        switch (event->type()) {
        case QEvent::Resize:
            ShareStretchedWidth(static_cast<QResizeEvent *>(event)->size().width());
            break;
        case QEvent::StyleChange:
            // The bar takes the style's gaps again after this event.
            QTimer::singleShot(0, this, [this] { FlattenToolbarLayout(m_toolBar); });
            break;
        default:
            break;
        }
        return false;
    }
    if (watched->objectName() == QLatin1String("qt_toolbar_ext_button")) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                auto *chevron = static_cast<QWidget *>(watched);
                const QPoint at = chevron->mapToGlobal(QPoint(0, chevron->height()));
                ChevronPress(at.x(), at.y());
            }
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const int index = IndexOfButton(watched);
        if (index >= 0) {
            if (event->type() == QEvent::Enter)
                SetHot(index, kHotByMouse);
            else if (m_hotIndex == index)
                SetHot(-1, kHotByMouse | kHotLeaving);
        }
    }
    if (event->type() == QEvent::Show && m_menuBar && m_dropDownAlign == 1) {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (menu && m_menuBar->activeAction() == menu->menuAction()) {
            const QRect item = m_menuBar->actionGeometry(menu->menuAction());
            menu->move(m_menuBar->mapToGlobal(item.topRight() + QPoint(1, 0)));
        }
    }
    if (event->type() == QEvent::KeyPress && m_menuBar) {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (menu && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && MenuEscape(menu))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- Menu bar: drawing -------------------------------------------------------------

cMenuBar::cMenuBar(cToolbar *control, QWidget *parent) : QMenuBar(parent), m_control(control)
{
    auto *style = new MenubarStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(this);
    setStyle(style);
    setMouseTracking(true);
}

QAction *cMenuBar::HighlightedAction() const
{
    if (QAction *active = activeAction())
        if (active->menu() && active->menu()->isVisible())
            return active; // the button of the open popup, shown pressed
    if (!m_control || m_control->m_hotIndex < 0 || m_control->m_hotIndex >= m_control->ButtonCount())
        return nullptr;
    QAction *hot = m_control->m_records[static_cast<size_t>(m_control->m_hotIndex)].slot;
    return hot && hot->isVisible() ? hot : nullptr;
}

void cMenuBar::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    // The style draws every button plain; the highlighted one is ours.
    QMenuBar::initStyleOption(option, action);
    option->state &= ~(QStyle::State_Selected | QStyle::State_Sunken);
}

void cMenuBar::paintEvent(QPaintEvent *event)
{
    QMenuBar::paintEvent(event);
    QAction *action = HighlightedAction();
    if (!action)
        return;
    const QRect item = actionGeometry(action);
    if (!item.isValid() || !event->rect().intersects(item))
        return;
    // Filled with the highlight colour, the caption centred on it in the
    // highlighted-text colour, its mnemonic underlined.
    QPainter painter(this);
    painter.fillRect(item, palette().color(QPalette::Active, QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    painter.setFont(font());
    painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, action->text());
}

void cMenuBar::mouseMoveEvent(QMouseEvent *event)
{
    QMenuBar::mouseMoveEvent(event);
    if (!m_control || m_control->m_tracking)
        return;
    const int index = m_control->IndexOfAction(actionAt(event->position().toPoint()));
    if (index >= 0 && index != m_control->m_hotIndex)
        m_control->SetHot(index, kHotByMouse);
}

void cMenuBar::leaveEvent(QEvent *event)
{
    QMenuBar::leaveEvent(event);
    if (m_control && !m_control->m_tracking && !m_control->m_keyboardMode && m_control->m_hotIndex >= 0)
        m_control->SetHot(-1, kHotByMouse | kHotLeaving);
}

void cMenuBar::resizeEvent(QResizeEvent *event)
{
    QMenuBar::resizeEvent(event);
    if (m_control)
        m_control->EndKeyboardMenuMode();
}

void cMenuBar::moveEvent(QMoveEvent *event)
{
    QMenuBar::moveEvent(event);
    if (m_control)
        m_control->EndKeyboardMenuMode();
}

void cMenuBar::showEvent(QShowEvent *event)
{
    QMenuBar::showEvent(event);
    if (m_control)
        m_control->EndKeyboardMenuMode();
}

void cMenuBar::hideEvent(QHideEvent *event)
{
    QMenuBar::hideEvent(event);
    if (m_control)
        m_control->EndKeyboardMenuMode();
}

// --- Menu bar: keyboard menu mode and popups ------------------------------------------

void cToolbar::SetBeepHook(std::function<void()> beep)
{
    BeepHook() = std::move(beep);
}

bool cToolbar::InKeyboardMenuMode() const
{
    return m_keyboardMode && !m_tracking;
}

bool cToolbar::IsOwnerActive() const
{
    QWidget *active = QApplication::activeWindow();
    return m_owner && active && active == m_owner->window();
}

void cToolbar::SetHot(int index, int reason)
{
    if (index == m_hotIndex)
        return;
    const int old = m_hotIndex;
    m_hotIndex = index;
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].button)
            m_records[i].button->SetHot(static_cast<int>(i) == index && reason != kHotByMouse);
    if (m_menuBar)
        m_menuBar->update();
    emit HotItemChange(index, old, reason);
}

void cToolbar::EndKeyboardMenuMode()
{
    if (!m_keyboardMode)
        return;
    m_keyboardMode = false;
    if (m_menuBar)
        m_menuBar->update();
    KeyboardMenuModeChanged();
}

void cToolbar::KeyboardMenuModeChanged()
{
    MnemonicCues::Instance().Refresh();
}

bool cToolbar::MnemonicsShown() const
{
    if (MnemonicCues::Instance().MenuOpen() || m_keyboardMode)
        return true;
    if (!m_owner)
        return false;
    const QWidget *window = m_owner->window();
    for (const QPointer<cToolbar> &bar : MenubarKeys::Instance().Bars())
        if (bar && bar != this && bar->m_owner && bar->m_owner->window() == window && bar->m_keyboardMode)
            return true;
    return false;
}

void cToolbar::ApplyMnemonicCues()
{
    const bool shown = MnemonicsShown();
    for (Record &record : m_records)
        if (record.button)
            record.button->SetMnemonicsShown(shown);
}

int cToolbar::FirstShownButton() const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].slot && m_records[i].slot->isVisible())
            return static_cast<int>(i);
    return -1;
}

int cToolbar::NextShownButton(int from, int step) const
{
    const int count = ButtonCount();
    int i = from;
    for (int n = 0; n < count; ++n) {
        i = (i + step + count) % count;
        if (i == from)
            break;
        const Record &record = m_records[static_cast<size_t>(i)];
        if (record.slot && record.slot->isVisible())
            return i;
    }
    return from; // no other shown button: the hot one stays
}

int cToolbar::MnemonicButton(int vKey) const
{
    if (vKey <= 0 || vKey > 0xFFFF)
        return -1;
    const QString character = QString(QChar(vKey)).toUpper();
    for (size_t i = 0; i < m_records.size(); ++i)
        if (CaptionMnemonic(m_records[i].caption) == character)
            return static_cast<int>(i);
    return -1;
}

void cToolbar::ClickMenuButton(int index)
{
    if (index < 0 || index >= ButtonCount())
        return;
    QAction *action = m_records[static_cast<size_t>(index)].slot;
    if (!action || !action->isEnabled())
        return;
    if (action->menu()) {
        ShowButtonMenu(index);
    } else {
        action->trigger();
        emit ButtonClick(index);
    }
}

void cToolbar::ShowButtonMenu(int index)
{
    if (!m_menuBar || index < 0 || index >= ButtonCount())
        return;
    QAction *action = m_records[static_cast<size_t>(index)].slot;
    if (!action || !action->menu() || !action->isEnabled() || !action->isVisible())
        return;
    m_menuBar->setActiveAction(action);
    QMenu *menu = action->menu();
    if (!menu->isVisible())
        return;
    // The first item selected as the Down key selects it, which leaves a
    // submenu there closed.
    if (!menu->activeAction()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
}

bool cToolbar::MenubarKeyDown(int vKey, bool keyUp, bool alt, bool shift)
{
    Q_UNUSED(shift);
    if (!hWnd() || !IsOwnerActive())
        return false;
    if (alt && vKey != Qt::Key_Alt) {
        m_altSeen = false; // Alt is no longer pressed alone
        return false;
    }
    if (!m_menuBar || m_tracking)
        return false;
    const int hot = m_hotIndex >= 0 && m_hotIndex < ButtonCount() &&
                            m_records[static_cast<size_t>(m_hotIndex)].slot &&
                            m_records[static_cast<size_t>(m_hotIndex)].slot->isVisible()
                        ? m_hotIndex
                        : -1;
    if (!m_keyboardMode) {
        // Outside keyboard menu mode only Alt, pressed and released alone,
        // counts.
        if (vKey != Qt::Key_Alt) {
            m_altSeen = false;
            return false;
        }
        if (!keyUp) {
            m_altSeen = true;
            return true;
        }
        const bool alone = m_altSeen;
        m_altSeen = false;
        if (!alone)
            return false;
        if (hot < 0)
            SetHot(FirstShownButton(), 0);
        m_keyboardMode = true;
        m_menuBar->update();
        KeyboardMenuModeChanged();
        return true;
    }
    switch (vKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (keyUp) {
            EndKeyboardMenuMode();
            ClickMenuButton(hot);
        }
        return true;
    case Qt::Key_Alt:
        if (!keyUp)
            return false;
        SetHot(-1, 0);
        EndKeyboardMenuMode();
        return true;
    case Qt::Key_Escape:
        EndKeyboardMenuMode();
        if (!keyUp)
            SetHot(-1, 0);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (keyUp)
            return vKey == Qt::Key_Right;
        SetHot(hot < 0 ? FirstShownButton() : NextShownButton(hot, vKey == Qt::Key_Left ? -1 : 1), 0);
        return true;
    default:
        break;
    }
    // Any other key acts as it is released; its press goes to nobody, so
    // that a letter meant for the bar is not typed into the focused box.
    if (!keyUp)
        return true;
    const int index = MnemonicButton(vKey);
    EndKeyboardMenuMode();
    SetHot(-1, 0);
    if (index >= 0 && m_records[static_cast<size_t>(index)].slot &&
        m_records[static_cast<size_t>(index)].slot->isVisible()) {
        ClickMenuButton(index);
    } else if (BeepHook()) {
        BeepHook()();
    } else {
        QApplication::beep();
    }
    return true;
}

void cToolbar::OnMenuAboutToShow(QAction *action)
{
    // Only popups this bar opens: a tool bar may show the same menu.
    if (!m_menuBar || m_menuBar->activeAction() != action)
        return;
    const int index = IndexOfAction(action);
    if (index < 0)
        return;
    EndKeyboardMenuMode();
    m_cancelledByKey = false;
    if (!m_tracking) {
        // A click on a menu button is told once, before its popup opens;
        // the popups reached from it by Left, Right or the mouse are not
        // clicks.
        m_tracking = true;
        QWidget *focus = QApplication::focusWidget();
        m_focusBeforeMenu = focus != m_menuBar ? focus : nullptr;
        emit ButtonClick(index);
    }
    SetHot(index, 0);
}

void cToolbar::OnMenuAboutToHide()
{
    // Switching to the next popup hides this one first: the tracking ends
    // only when, once the switch is done, no popup of the bar is open.
    QTimer::singleShot(0, this, [this] {
        if (!m_menuBar || !m_tracking)
            return;
        for (const Record &record : m_records)
            if (record.slot && record.slot->menu() && record.slot->menu()->isVisible())
                return;
        m_tracking = false;
        if (!m_cancelledByKey) {
            const QPoint at = m_menuBar->mapFromGlobal(QCursor::pos());
            SetHot(m_menuBar->rect().contains(at) ? IndexOfAction(m_menuBar->actionAt(at)) : -1, kHotByMouse);
        }
        if (m_menuBar->hasFocus() && m_focusBeforeMenu)
            m_focusBeforeMenu->setFocus(Qt::OtherFocusReason);
        m_focusBeforeMenu = nullptr;
        m_menuBar->update();
    });
}

bool cToolbar::MenuEscape(QMenu *menu)
{
    // Esc in the popup of a menu-bar button closes it and leaves that
    // button hot in keyboard menu mode, which the release of Esc ends.
    if (!m_menuBar || m_menuBar->activeAction() != menu->menuAction() || QApplication::activePopupWidget() != menu)
        return false;
    const int index = IndexOfAction(menu->menuAction());
    if (index < 0)
        return false;
    m_cancelledByKey = true;
    menu->hide();
    SetHot(index, 0);
    m_keyboardMode = true;
    m_menuBar->update();
    KeyboardMenuModeChanged();
    return true;
}

} // namespace tamso
