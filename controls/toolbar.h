// cToolbar: a tool bar of image buttons, or a window's menu bar, that a
// window puts into a rebar band (cReBar, controls/rebar.h).
//
// As a tool bar it is a QToolBar of our own cToolButtons, one per button
// record, addressed by index or key (ButtonRef: a digit-only key is an
// index).  A button that names nothing makes getters answer 0/""/false and
// setters do nothing.  Styles keep the toolbar's style bits: 0x10 a plain
// auto-sized button (ButtonClick), 0x18 a split button whose arrow raises
// DropDownPress and whose face raises ButtonClick, 0x90 a whole drop-down
// (the press raises only DropDownPress).  The caller opens its own menu on
// DropDownPress, at GetDropDownPosition.  Windows can be hosted on buttons
// (AddControl); hosted windows marked with ControlStretch share the free
// width, never below their natural width, and destroying one removes its
// button.
//
// As a menu bar (CreateMenubar) it is a QMenuBar inside the band, with one
// button per top-level item of the menu form.  Choosing a command raises
// MenubarClick with the cleaned caption ("Open ..\tCtrl+O" -> "Open") and
// the QAction chosen: dispatch by the action (the caption of a recent file
// loses its "&" and "."), and do not also connect the items' triggered
// signal, or one choice runs twice.  Alt+mnemonic opens a popup; Alt
// pressed and released alone starts keyboard menu mode (MenubarKeyDown);
// Left/Right move between open popups; Esc closes a popup and leaves its
// button hot.  Only the bar of the active window takes keys.
//
// How a window builds its bars:
//
//     // the menus live on a hidden menu form (frmMenu: a QWidget whose
//     // actions() are the top-level menus' menuAction()s, in order)
//     cToolbar1 = new cToolbar(this, QStringLiteral("cToolbar1"));
//     cToolbar1->CreateMenubar(frmMenu);
//     connect(cToolbar1, &cToolbar::MenubarClick, this, &frmMain::DispatchMenuCommand);
//
//     cToolbar2 = new cToolbar(this, QStringLiteral("cToolbar2"));
//     cToolbar2->SetImageSource(cToolbar::ImageLists);
//     // pictures: controls/toolbar_pictures.h
//     cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::Standard), cToolbar::TB_SETIMAGELIST);
//     cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::Standard, true), cToolbar::TB_SETDISABLEDIMAGELIST);
//     cToolbar2->CreateToolbar(16, true, true, true);
//     cToolbar2->AddButton("New", 0, {}, 0, "", 0x10, "new");
//     cToolbar2->AddButton("", -1, {}, 0, "", cToolbar::BTNS_SEP);
//     cToolbar2->AddButton("Search", 7, {}, 0, " Search", 0x18, "search");
//     cToolbar2->AddButton("View", 9, {}, 0, "", 0x90, "view");
//     cToolbar2->SetAutosizeButtonPadding(10);
//     connect(cToolbar2, &cToolbar::ButtonClick, ...);      // index -> ButtonKey
//     connect(cToolbar2, &cToolbar::DropDownPress, this, [this](int i) {
//         int x = 0, y = 0;
//         cToolbar2->GetDropDownPosition(i, x, y);          // twips, in this window
//         mnuSearch->exec(mapToGlobal(QPoint(TwipsToPixels(x), TwipsToPixels(y))));
//     });
//
//     // a stretched box on a bar (the search window's search bar)
//     cToolbar3->CreateToolbar(16, true, true);
//     cToolbar3->AddControl(cbSearch, {}, "combosearch");
//     cToolbar3->SetControlStretch("combosearch", true);
//
//     cReBar1 = new cReBar(this);                            // see rebar.h
//     cReBar1->CreateRebar(this);
//     cReBar1->AddBandByHwnd(cToolbar1->hWnd(), "", true, false, "menubar");
//     cReBar1->AddBandByHwnd(cToolbar2->hWnd(), "", true, false, "standard");
//     cReBar1->AddBandByHwnd(cToolbar3->hWnd(), "", false, false, "advanced");
#pragma once

#include "controls/bar_helpers.h"

#include <QAction>
#include <QList>
#include <QMenuBar>
#include <QToolBar>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSizePolicy>
#include <QString>
#include <QToolButton>

#include <functional>
#include <vector>

class QMenu;
class QShortcut;
class QWidget;

namespace tamso {

class cToolbarCustomise;

// One button of a cToolbar.  The split arrow (0x18) and the whole
// drop-down (0x90) are our own: QToolButton opens a menu there, we tell the
// owner instead.
class cToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit cToolButton(QWidget *parent = nullptr);

    // The toolbar style bits of this button.
    void SetButtonStyle(int style);
    int ButtonStyle() const { return m_style; }

    // Extra width around the contents (the toolbar's button padding).
    void SetPadding(int pixels);

    // 0 the desktop's style, 1 the plain style, 2 our office-style painting.
    void SetDrawStyle(int style);
    // A caption that does not fit ends in an ellipsis.
    void SetEllipses(bool state);
    // The caption as the button shows it at its present width.
    QString ShownCaption() const;
    // The shown caption with its "&" mnemonic marks, for the office-style
    // painter, and whether that painter underlines the marked letter now.
    void SetMarkedCaption(const QString &caption);
    void SetMnemonicsShown(bool shown);
    bool MnemonicsShown() const { return m_mnemonicsShown; }

    // Shown pressed while the caller's drop-down is open.
    void SetDropped(bool dropped);
    bool Dropped() const { return m_dropped; }

    // Whether point (button coordinates) is on the drop-down part: the
    // arrow of a split button, anywhere on a whole drop-down.
    bool IsDropDownPoint(const QPoint &point) const;

    // Drawn checked (pushed in) although a click does not toggle it: a
    // plain button the program marks as checked.
    void SetMarkedChecked(bool checked);
    bool MarkedChecked() const { return m_markedChecked; }

    // Drawn hot as if under the mouse (the bar's hot button).
    void SetHot(bool hot);

    // Drawn without the mouse-over frame until the mouse moves again (its
    // drop-down menu has just closed, perhaps with the mouse elsewhere).
    void ForgetHover();

    // Picture and text at the left instead of in the middle (the rows of
    // the chevron popup, whose pictures line up in one column).
    void SetAlignLeft(bool left);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dropDownPressed();

protected:
    bool event(QEvent *event) override;
    void initStyleOption(QStyleOptionToolButton *option) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int ExtraPadding() const;

    int m_style = 0;
    int m_padding = 0;
    int m_drawStyle = 0;
    bool m_ellipses = false;
    bool m_dropped = false;
    bool m_markedChecked = false;
    bool m_hoverForgotten = false;
    bool m_alignLeft = false;
    QString m_markedCaption;
    bool m_mnemonicsShown = false;
};

class cToolbar;

// The menu bar of a cToolbar.  It draws the hot and the pressed button
// itself, the same under every style, and leaves the Alt key to the bar's
// keyboard menu mode (cToolbar::MenubarKeyDown).
class cMenuBar : public QMenuBar {
    Q_OBJECT
public:
    cMenuBar(cToolbar *control, QWidget *parent);

    // The button drawn highlighted: the one whose popup is open, else the
    // hot one; null when none.
    QAction *HighlightedAction() const;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<cToolbar> m_control;
};

class cToolbar : public QObject {
    Q_OBJECT
public:
    // Toolbar button style bits.
    enum ButtonStyleBits {
        BTNS_BUTTON = 0x00,
        BTNS_SEP = 0x01,
        BTNS_CHECK = 0x02,
        BTNS_GROUP = 0x04,
        BTNS_DROPDOWN = 0x08,
        BTNS_AUTOSIZE = 0x10,
        BTNS_WHOLEDROPDOWN = 0x80,
    };
    // Kinds of image list for SetImageList.
    enum ImageListKind {
        TB_SETIMAGELIST = 1072,
        TB_SETHOTIMAGELIST = 1076,
        TB_SETDISABLEDIMAGELIST = 1078,
    };
    // Where the button pictures come from.
    enum ImageSourceKind {
        ImageNone = -1,
        ImageResource = 0, // a picture strip, ImageFile naming a resource path (":/...")
        ImageFromFile = 1, // a picture strip read from ImageFile
        ImageLists = 2,    // SetImageList
        ImageFromPicture = 3, // a picture strip given as ImagePicture
        ImageStandard = 4, // our standard pictures of ImageStandardBitmapType
    };
    // The sets of standard pictures (ImageStandardBitmapType).
    enum StandardBitmapType {
        IDB_STD_SMALL_COLOR = 0,
        IDB_STD_LARGE_COLOR = 1,
        IDB_VIEW_SMALL_COLOR = 4,
        IDB_VIEW_LARGE_COLOR = 5,
        IDB_HIST_SMALL_COLOR = 8,
        IDB_HIST_LARGE_COLOR = 9,
    };
    // Styles of CreateFromMenu2.
    enum MenuStyle {
        MenuCaptionsOnly = 0, // caption and key of each item
        MenuDropDowns = 1,    // also tips and icons; submenus on split buttons
    };

    // owner: the window the bar belongs to (its menus, shortcuts and
    // drop-down positions are that window's).  name becomes the objectName
    // of this object and of the bar widget.
    explicit cToolbar(QWidget *owner, const QString &name = {});
    ~cToolbar() override;

    QWidget *Owner() const { return m_owner; }

    // --- Creation ---------------------------------------------------------
    // A tool bar: square images of ButtonSize pixels; StyleList puts each
    // button's text beside its image; WithText shows the captions; a
    // Wrappable bar puts the buttons that do not fit on further rows (in a
    // rebar band, behind the band's chevron).  PicSize is not used.  Any
    // earlier bar goes.
    void CreateToolbar(int ButtonSize = 16, bool StyleList = false, bool WithText = false, bool Wrappable = false,
                       int PicSize = 0);
    // A menu bar with one button per top-level item of hWndParent, that
    // is, per entry of hWndParent->actions(): an action with a menu opens
    // that menu, one without raises ButtonClick.
    void CreateMenubar(QWidget *hWndParent);
    // A tool bar made of the items of a menu (controls/toolbar_from_menu.cpp).
    // CreateFromMenu2 takes the level under the item whose objectName is
    // sMenuParentKey (the menu's own items when no item has that key): a
    // separator for each separator, an auto-sized button for every other
    // item, keyed by the item's objectName, enabled, visible and checked as
    // the item is.  With eStyle MenuDropDowns the buttons also carry the
    // item's status tip as tool tip and its icon as picture, an item with
    // a submenu becomes a split button whose arrow opens that submenu, runs
    // of exclusive items become groups, and a list-style bar hides the
    // captions.  A click on a button (not on a menu button) triggers its
    // item.  CreateFromMenu is eStyle MenuCaptionsOnly with no items
    // triggered.  An item with a submenu but no split arrow opens the
    // submenu under the button after ButtonClick.
    void CreateFromMenu(QMenu *cMenu);
    void CreateFromMenu2(QMenu *cMenu, int eStyle = MenuCaptionsOnly, const QString &sMenuParentKey = {});
    void DestroyToolBar();

    // The bar window (a QToolBar, or a QMenuBar for a menu bar); null
    // before creation.  This is what goes into a rebar band.
    QWidget *hWnd() const;
    QToolBar *ToolBarWidget() const { return m_toolBar; }
    QMenuBar *MenuBarWidget() const { return m_menuBar; }
    bool IsMenubar() const { return m_menuBar != nullptr; }

    // --- Buttons ----------------------------------------------------------
    // Adds a button before vButtonBefore (appended when that names no
    // button) and returns its index; -1 without a tool bar.
    int AddButton(const QString &sTip = {}, int iImage = -1, const ButtonRef &vButtonBefore = {}, int xLarge = 0,
                  const QString &sButtonText = {}, int eButtonStyle = 0, const QString &sKey = {});
    void RemoveButton(const ButtonRef &vButton);

    int ButtonCount() const;
    int ButtonIndex(const ButtonRef &vButton) const;
    QString ButtonKey(int iButton) const;

    QString ButtonToolTip(const ButtonRef &vButton) const;
    void SetButtonToolTip(const ButtonRef &vButton, const QString &sToolTip);
    int ButtonImage(const ButtonRef &vButton) const;
    void SetButtonImage(const ButtonRef &vButton, int iImage);
    QString ButtonCaption(const ButtonRef &vButton) const;
    void SetButtonCaption(const ButtonRef &vButton, const QString &sCaption);
    // On a list-style bar each button shows or hides its own caption; on
    // another bar the captions (one row under the pictures) are shown or
    // hidden for every button at once, whichever button is named.
    bool ButtonTextVisible(const ButtonRef &vButton) const;
    void SetButtonTextVisible(const ButtonRef &vButton, bool bState);
    bool ButtonEnabled(const ButtonRef &vButton) const;
    void SetButtonEnabled(const ButtonRef &vButton, bool bState);
    // Hiding the only button between two separators hides the separator
    // after it too; showing it again shows that separator.
    bool ButtonVisible(const ButtonRef &vButton) const;
    void SetButtonVisible(const ButtonRef &vButton, bool bState);
    bool ButtonChecked(const ButtonRef &vButton) const;
    void SetButtonChecked(const ButtonRef &vButton, bool bState);
    bool ButtonPressed(const ButtonRef &vButton) const;
    void SetButtonPressed(const ButtonRef &vButton, bool bState);
    int ButtonStyle(const ButtonRef &vButton) const;
    void SetButtonStyle(const ButtonRef &vButton, int eStyle);
    bool ButtonHot(const ButtonRef &vButton) const;
    void SetButtonHot(const ButtonRef &vButton, bool bHot);
    bool ButtonTextWrap(const ButtonRef &vButton) const;
    void SetButtonTextWrap(const ButtonRef &vButton, bool bState);
    bool ButtonTextEllipses(const ButtonRef &vButton) const;
    void SetButtonTextEllipses(const ButtonRef &vButton, bool bState);
    // Geometry in the bar's pixels.
    int ButtonWidth(const ButtonRef &vButton) const;
    void SetButtonWidth(const ButtonRef &vButton, int lWidth);
    int ButtonHeight(const ButtonRef &vButton) const;
    int ButtonLeft(const ButtonRef &vButton) const;
    int ButtonTop(const ButtonRef &vButton) const;
    int MaxButtonWidth() const;
    int MaxButtonHeight() const;
    // The widget of a button (a cToolButton, or the placeholder that holds
    // a hosted window); null for a menu-bar button.
    QWidget *ButtonWidget(const ButtonRef &vButton) const;

    // --- Hosted windows ---------------------------------------------------
    // Adds a button that carries lhWnd (a combo box...) and returns its
    // index; the window comes back to its old parent when the bar goes.
    int AddControl(QWidget *lhWnd, const ButtonRef &vButtonBefore = {}, const QString &sKey = {});
    void SetControl(QWidget *lhWnd, const ButtonRef &vButton);
    QWidget *ButtonControl(const ButtonRef &vButton) const;
    bool ControlStretch(const ButtonRef &vButton) const;
    void SetControlStretch(const ButtonRef &vButton, bool bState);

    // --- Bar settings -----------------------------------------------------
    int AutosizeButtonPadding() const;
    void SetAutosizeButtonPadding(int lPadding);
    bool ListStyle() const { return m_listStyle; }
    void SetListStyle(bool bState);
    // A wrappable bar puts the buttons that do not fit on further rows;
    // ButtonTextWrap breaks the row after a button on any bar.
    bool Wrappable() const { return m_wrappable; }
    void SetWrappable(bool bState);
    // 0 the desktop's style, 1 the plain style without the desktop's theme,
    // 2 the office-style painter (controls/toolbar_painter.h).
    int DrawStyle() const { return m_drawStyle; }
    void SetDrawStyle(int style);
    // 0: drop-downs (and a menu bar's popups) open below the button; 1: at
    // its top-right corner.
    int DropDownAlign() const { return m_dropDownAlign; }
    void SetDropDownAlign(int eAlign) { m_dropDownAlign = eAlign; }
    void ButtonSize(int xWidth, int xHeight);
    void ResizeToolbar();
    // The width the buttons need (hosted windows at their natural width)
    // and the height of a button row.
    // The width the shown buttons need, plus 2; buttons that carry windows
    // count for nothing and are set back to their natural widths.
    int ToolbarWidth();
    int ToolbarHeight() const;

    // Where the caller opens its own popup for button iIDButton: the
    // button's left and bottom edge (top-right corner with DropDownAlign 1)
    // in twips, in the owner window's coordinates.
    void GetDropDownPosition(int iIDButton, int &x, int &y) const;

    // Raises ButtonClick(lButton) after closing any open popup.
    void RaiseButtonClick(int lButton);
    // Shows button iButton pressed while a menu of its own is open.
    void SetButtonDropped(int iButton, bool bState);

    // --- Menu-bar keyboard access -------------------------------------------
    // One key for this bar, as the program's key watcher offers it while
    // no popup is open (Qt key code, released or pressed, Alt or Shift
    // held); true when the bar took it and nobody else may see it.  On a
    // menu bar: releasing Alt alone makes the first button hot and turns
    // on keyboard menu mode; in that mode Left and Right move the hot
    // button, Enter, Up and Down open its popup, a letter opens the button
    // whose mnemonic it is (a letter that names none beeps), and Esc or Alt
    // end the mode.  Alt with a letter is left to the mnemonic shortcuts.
    bool MenubarKeyDown(int vKey, bool keyUp, bool alt, bool shift = false);
    bool InKeyboardMenuMode() const;
    // Whether the captions' mnemonics are underlined now (by the office
    // style; the others leave it to the desktop's style): while a menu of
    // the program is open, or while the menu bar of this bar's window is
    // in keyboard menu mode.  Office-style bars repaint as that changes.
    bool MnemonicsShown() const;
    // Whether keys concern this bar: its owner is the active window.
    bool IsOwnerActive() const;
    // Opens the popup of menu-bar button index (its first item selected,
    // as when opened from the keyboard); Left and Right then move between
    // the popups.  Nothing for a button without a popup.
    void ShowButtonMenu(int index);
    // The beep of a key that names no button (QApplication::beep unless a
    // test listens).
    static void SetBeepHook(std::function<void()> beep);

    // The entries the chevron of a bar made from a menu (CreateFromMenu)
    // adds to that menu: ChevronAddRemove, a submenu listing every button,
    // checked while shown (choosing one shows or hides it); ChevronCustomise
    // (Customise); ChevronReset (every button shown or hidden as its menu
    // item is, then CustomiseResetPressed).  Off unless set; the captions
    // default to "&Add or Remove Buttons...", "&Customise..." and
    // "&Reset Toolbar...".
    enum ChevronEntry { ChevronAddRemove = 0, ChevronCustomise = 1, ChevronReset = 2 };
    bool ChevronButton(int eButton) const;
    void SetChevronButton(int eButton, bool bState);
    QString ChevronButtonCaption(int eButton) const;
    void SetChevronButtonCaption(int eButton, const QString &sCaption);
    // The first button that does not fit (it waits behind the bar's
    // chevron), separators skipped; -1 when all fit, 0 while the bar is
    // hidden.
    int FirstHiddenButton() const;
    // Shows the buttons that do not fit, copied into a bar in the chevron
    // popup (cChevronWindow) at global point (x, y); returns when the popup
    // has closed.  Nothing when every button fits.  A bar made from a menu
    // shows that menu instead, its hidden items shown for the time, with
    // the chevron entries chosen by ChevronButton after a separator; a
    // choice of an item that has a button on the bar raises ButtonClick
    // for it too.
    void ChevronPress(int x, int y);

    // The library version of the original control; every feature is on.
    void GetComCtrlVersionInfo(int &lMajor, int &lMinor, int &lBuild) const;

    // A flag shared by every bar of the program.
    static bool TitleBarModifier();
    static void SetTitleBarModifier(bool bState);

    // --- Images -----------------------------------------------------------
    int ImageSource() const { return m_imageSource; }
    void SetImageSource(int source);
    QString ImageFile() const { return m_imageFile; }
    void SetImageFile(const QString &file) { m_imageFile = file; }
    // Resource, file and picture strips: always 54 square images of the
    // bar's ButtonSize, read from the left; squares past the strip's right
    // edge are blank.  A strip that cannot be read gives no images.
    void SetImageResourceID(const QString &resourcePath) { m_imageFile = resourcePath; }
    QString ImageResourceID() const { return m_imageFile; }
    // Which standard set ImageStandard shows (StandardBitmapType); the
    // pictures are our own (controls/toolbar_standard_pictures.h).
    int ImageStandardBitmapType() const { return m_standardBitmapType; }
    void SetImageStandardBitmapType(int eType);
    void SetImagePicture(const QPixmap &strip) { m_imagePicture = strip; }
    // A list of images for kind TB_SETIMAGELIST (normal), TB_SETHOTIMAGELIST
    // (under the mouse) or TB_SETDISABLEDIMAGELIST; another kind stores
    // nothing.  The buttons take their pictures again.
    void SetImageList(const QList<QPixmap> &vThis, int eType);

    // --- Customisation (controls/toolbar_customise.cpp) ---------------------
    // Shows the customisation dialog over the bar's buttons (CustomiseBegin
    // first); its changes act on the bar at once.  The dialog is shown by
    // the runner, QDialog::exec unless a test set another.
    void Customise();
    using CustomiseRunner = std::function<int(cToolbarCustomise &dialog)>;
    void SetCustomiseRunner(CustomiseRunner run) { m_customiseRun = std::move(run); }
    // Asks whether a button may go before iButton (ButtonCount() for the
    // end) or the button iButton may go; the answer also lands in
    // ToolbarNotifyResult (1 allowed, 0 refused).
    bool QueryInsertBefore(int iButton);
    bool QueryDelete(int iButton);
    void RaiseCustomiseHelp() { emit CustomiseHelpPressed(); }
    void RaiseCustomiseReset() { emit CustomiseResetPressed(); }
    // The last answer to a customisation query, shared by every bar.
    static int ToolbarNotifyResult();

signals:
    void ButtonClick(int lButton);
    void DropDownPress(int lButton);
    void HotItemChange(int iNew, int iOld, int eReason);
    void MenubarClick(const QString &sCaption, QAction *item);
    void CustomiseBegin();
    // bCanInsert and bCanDelete come in true; a handler sets false to refuse.
    void CustomiseCanInsertBefore(int iButton, bool &bCanInsert);
    void CustomiseCanDelete(int iButton, bool &bCanDelete);
    void CustomiseHelpPressed();
    void CustomiseResetPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class cMenuBar;
    friend class MnemonicCues;

    struct Record {
        QString key;
        QString tip;
        QString caption;
        int image = -1;
        int style = 0;
        int xLarge = 0;
        bool textVisible = false;
        bool textWrap = false;
        bool ellipses = false;
        QPointer<QAction> slot; // what the QToolBar or QMenuBar holds
        QPointer<cToolButton> button;
        QPointer<QWidget> placeholder; // holds a hosted window
        QPointer<QWidget> hosted;
        const QObject *hostedId = nullptr; // to know it again as it dies
        QSizePolicy oldPolicy;
        QPointer<QWidget> oldParent;
        QRect oldGeometry;
        bool hostsControl = false;
        bool stretch = false;
        int naturalWidth = 0;
        QShortcut *mnemonic = nullptr;
        QPointer<QMenu> submenu;      // opened by the button (CreateFromMenu2)
        QPointer<QAction> menuItem;   // triggered by a click (CreateFromMenu2)
    };

    Record *Find(const ButtonRef &vButton);
    const Record *Find(const ButtonRef &vButton) const;
    QStringList Keys() const;
    int IndexOfButton(const QObject *button) const;
    int IndexOfAction(const QAction *action) const;
    QIcon IconFor(int image) const;
    void ApplyRecord(Record &record);
    void ApplyMnemonic(Record &record);
    void ApplyMnemonicCues();
    void KeyboardMenuModeChanged();
    void ApplyStretch(Record &record);
    void ShareStretchedWidth(int width);
    void GiveBack(Record &record);
    void OnButtonClicked();
    void OnDropDownPressed();
    void OnHostedDestroyed(QObject *object);
    void OnMenuTriggered(QAction *action);
    void UpdateGroups(int clicked);
    bool ShowSubmenu(int index);
    void MenuChevronPress(const QPoint &at);
    void ResetFromMenu();

    // Menu-bar hot button, keyboard menu mode and popup tracking.
    void SetHot(int index, int reason);
    void EndKeyboardMenuMode();
    int FirstShownButton() const;
    int NextShownButton(int from, int step) const;
    int MnemonicButton(int vKey) const;
    void ClickMenuButton(int index);
    void OnMenuAboutToShow(QAction *action);
    void OnMenuAboutToHide();
    bool MenuEscape(QMenu *menu);

    QPointer<QWidget> m_owner;
    QPointer<QToolBar> m_toolBar;
    QPointer<QMenuBar> m_menuBar;
    std::vector<Record> m_records;
    int m_buttonSize = 16;
    bool m_listStyle = false;
    bool m_withText = false;
    bool m_barText = false; // the captions' row of a bar that is not list-style
    bool m_wrappable = false;
    int m_padding = 0;
    int m_drawStyle = 0;
    int m_dropDownAlign = 0;
    int m_imageSource = ImageNone;
    int m_standardBitmapType = IDB_STD_SMALL_COLOR;
    CustomiseRunner m_customiseRun;
    QPointer<QMenu> m_popupMenu;
    QPointer<QMenu> m_popupLevel; // the level of m_popupMenu the buttons come from
    bool m_forwardMenuClicks = false;
    QString m_imageFile;
    QPixmap m_imagePicture;
    int m_hotIndex = -1;
    QList<QPixmap> m_normal;
    QList<QPixmap> m_hot;
    QList<QPixmap> m_disabled;
    bool m_keyboardMode = false;
    bool m_altSeen = false;
    bool m_tracking = false;
    bool m_cancelledByKey = false;
    QPointer<QWidget> m_focusBeforeMenu;
    QPointer<QToolBar> m_chevronCopy; // while the chevron popup is shown
    std::vector<int> m_chevronCopied; // the button index of each copy
    bool m_chevronButton[3] = {false, false, false};
    QString m_chevronCaption[3];
};

} // namespace tamso
