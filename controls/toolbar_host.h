// cToolbarHost: a panel that takes tool bars and other controls in and lays
// them out in rows: from x 2 at the top, each tool bar at its measured size
// followed 4 pixels further by the next item, other controls 2 pixels
// apart and 1 pixel down; an item that does not fit opens a new row (3
// pixels further down after a row of controls), except the first tool bar
// that cannot wrap and, in MDI mode, a bar that can; every row's items are
// centred on its tallest.  RequiredHeight is the last item's bottom plus
// twice the border width, 0 without items.  The background is BackColor or
// a picture (a resource path, a file or a picture) tiled from the host's
// place in its parent.
//
// The host watches its items' size and visibility through the subclassing
// service and lays them out again when they change.
//
// MDI mode: with MDIToolbar set, the host is the menu row of a window whose
// documents live in a QMdiArea.  While the area's active document is
// maximised, the host shows the document's icon first (picIcon; a click on
// it opens the document's system menu below it) and the buttons
// cmdMinimize, cmdRestore and cmdClose at its right end, and the document
// loses its own caption, as a maximised document has only one.
// MDIToolbarHideButtons keeps the icon and the buttons off the row; the
// maximised document still has no caption of its own.
//
//     host = new cToolbarHost(frmMain);
//     host->Capture(menuBar);               // a cToolbar made by CreateMenubar
//     host->setMDIToolbar(true);            // once the host is in its window
#pragma once

#include "controls/subclass.h"

#include <QColor>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QMenu;
class QToolButton;

namespace tamso {

class cToolbar;
class cToolbarHost;

struct HostItem {
    bool toolbar = false;
    bool wrapable = false;
    QSize size;
    // Another control: the width it had when it was taken in, which
    // decides whether it fits on the row (-1: its size's width).
    int recordedWidth = -1;
};

struct HostLayout {
    std::vector<QRect> places;
    int requiredHeight = 0;
};

// Places the items in rows within width.  mdiToolbar keeps tool bars where
// they are placed when a row is centred; captionLeft >= 0 (a document is
// maximised) is where the caption buttons begin: tool bars end before it.
HostLayout LayoutHostItems(const std::vector<HostItem> &items, int width, int topOffset, int borderStyle,
                           bool mdiToolbar = false, int captionLeft = -1);

// The watcher of a window's QMdiArea: tells its host whenever the active
// document or whether it is maximised changes, and takes the area's frame
// away while a document is maximised.
class cMDIToolbarMenu : public QObject {
    Q_OBJECT
public:
    explicit cMDIToolbarMenu(QObject *parent = nullptr);
    ~cMDIToolbarMenu() override;

    // Follows the QMdiArea inside form for host; without one it stays idle.
    void StartMdiTracking(QWidget *form, cToolbarHost *host);
    void StopMdiTracking();
    QMdiArea *MdiClient() const { return m_client; }
    // Whether the form is the active window, or a tool window of it is.
    bool IsActive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Check();

    QPointer<QWidget> m_form;
    QPointer<QMdiArea> m_client;
    QPointer<cToolbarHost> m_host;
    QPointer<QMdiSubWindow> m_child;
    bool m_maximised = false;
    bool m_formActive = false;
    QFrame::Shape m_clientFrame = QFrame::NoFrame;
};

class cToolbarHost : public QWidget, private ISubclass {
    Q_OBJECT
public:
    enum ImageSourceKind { ImageResource = 0, ImageFromFile = 1, ImageFromPicture = 2 };

    explicit cToolbarHost(QWidget *parent = nullptr);
    ~cToolbarHost() override;

    // Takes the bar's window (or the control) in; a second capture of the
    // same window does nothing.
    void Capture(cToolbar *ctlThis);
    void Capture(QWidget *ctlThis);
    // Gives the tool bars back to their former parents (the records stay).
    void ReleaseCaptures();
    void Refresh();
    void Autosize() { Refresh(); }
    int RequiredHeight() const { return m_requiredHeight; }
    QWidget *hWnd() { return this; }
    int CapturedCount() const { return int(m_items.size()); }

    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);

    // The background picture, loaded when first needed from the source
    // ImageSource names.  Setting a source forgets the picture and the
    // other sources.
    int ImageSource() const { return m_imageSource; }
    void SetImageSource(int source);
    // A picture among the program's resources, by its resource path.
    QString ImageResourceID() const { return m_imageResourceID; }
    void SetImageResourceID(const QString &resourcePath);
    void SetImageFile(const QString &file);
    void setImagePicture(const QPixmap &picture);
    // The file; setting it takes ImageSource to a file, without the blanks
    // around the name.
    QString BackgroundBitmap() const { return m_imageFile; }
    void setBackgroundBitmap(const QString &file);
    bool HasBitmap();
    void ClearPicture();

    // --- MDI mode ---------------------------------------------------------
    bool MDIToolbar() const { return m_mdiToolbar; }
    void setMDIToolbar(bool on);
    bool MDIToolbarHideButtons() const { return m_hideButtons; }
    void setMDIToolbarHideButtons(bool hide);
    // The width the first item needs beside the icon and the three buttons.
    int MDIToolbarMinWidth() const;
    // The watcher's report: child is the active document (or none).
    void MdiChildMaximiseChanged(QMdiSubWindow *child, bool maximised);
    bool ChildMaximised() const { return m_maximised; }
    QMdiSubWindow *MaximisedChild() const { return m_child; }
    cMDIToolbarMenu *Watcher() const { return m_watcher; }
    // The system menu the icon opens (null until it first opens).
    QMenu *SystemMenu() const { return m_systemMenu; }

    QSize sizeHint() const override;

signals:
    void Resize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Captured {
        QPointer<QWidget> window;
        QPointer<cToolbar> toolbar;
        QPointer<QWidget> previousParent;
        int width = 0; // other controls
    };
    friend class IconBox;
    EMsgResponse MsgResponse() override { return CallOriginalBefore; }
    void WindowProc(QObject *hWnd, QEvent *event) override;
    void Watch(QWidget *window, bool on);
    void Layout();
    void LoadBitmap();
    void TileBackground(QPainter &painter, const QRect &rect, const QPoint &origin);
    void PaintIcon(QWidget *box);
    void ShowSystemMenu();
    void SetChildCaption(QMdiSubWindow *child, bool shown);
    bool CaptionButtonsShown() const { return m_mdiToolbar && m_maximised && !m_hideButtons; }
    int MenuRowHeight() const;
    int SmallIconSize() const;

    std::vector<Captured> m_items;
    int m_requiredHeight = 0;
    int m_borderStyle = 1;
    QColor m_backColor;
    int m_imageSource = ImageFromFile;
    QString m_imageFile;
    QString m_imageResourceID;
    QPixmap m_imagePicture;
    QPixmap m_bitmap;
    bool m_bitmapTried = false;
    bool m_laying = false;
    mutable int m_menuRow = -1;

    bool m_mdiToolbar = false;
    bool m_hideButtons = false;
    bool m_maximised = false;
    QPointer<QMdiSubWindow> m_child;
    QPointer<QMdiSubWindow> m_captionless; // the document whose caption we took
    cMDIToolbarMenu *m_watcher = nullptr;
    QMenu *m_systemMenu = nullptr;
    QWidget *picIcon;
    QToolButton *cmdMinimize;
    QToolButton *cmdRestore;
    QToolButton *cmdClose;
};

} // namespace tamso
