// cReBar: the band container along one edge of a window that holds its
// menu bar, tool bars and address box.  Each band carries one child window
// behind a gripper and an optional text ("Address"); a band added with a
// break starts a new row, the others go on the row before; the last band of
// a row takes the rest of its width.  Bands can be hidden; a row whose
// bands are all hidden takes no room, and the break of a hidden band still
// starts its row, so hiding a tool bar never moves its neighbour onto
// another bar's row.
//
// The rebar is a widget of its own (not QMainWindow's tool bar areas).
// CreateRebar(window) makes it a child of the window; RebarSize places it
// along its edge at its own height, leaving room for other rebars of the
// same window, and it follows the window's resizes.  A window may instead
// put it in a layout or use QMainWindow::setMenuWidget: it then only asks
// for its height (sizeHint).  HeightChanged tells the new RebarHeight after
// every change of height, position or visibility (0 when hidden), so the
// window can lay out the rest of its client area.
//
//     cReBar1 = new cReBar(this);
//     cReBar1->setObjectName(QStringLiteral("cReBar1"));
//     cReBar1->CreateRebar(this);
//     cReBar1->AddBandByHwnd(cToolbar1->hWnd(), QString(), true, false, QStringLiteral("menubar"));
//     cReBar1->AddBandByHwnd(cToolbar2->hWnd(), QString(), true, false, QStringLiteral("standard"));
//     cReBar1->AddBandByHwnd(cToolbar3->hWnd(), QString(), false, false, QStringLiteral("advanced"));
//     cReBar1->AddBandByHwnd(txtAddress, QStringLiteral("Address"), true, false, QStringLiteral("address"));
//     connect(cReBar1, &cReBar::HeightChanged, this, &frmMain::LayoutPanes);
//     cReBar1->SetBandChildMinWidth(1, 530);    // on each resize
//     cReBar1->SetBandVisible(2, false);         // View > Toolbars
#pragma once

#include "controls/bar_helpers.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace tamso {

class cReBar : public QWidget {
    Q_OBJECT
public:
    enum ImageSourceKind { ImageResource = 0, ImageFromFile = 1, ImageFromPicture = 2 };

    explicit cReBar(QWidget *parent = nullptr);
    ~cReBar() override;

    // --- Life ---------------------------------------------------------------
    // Makes the rebar a child of hWndParent along the edge of Position and
    // registers it there; an earlier rebar of this control goes first.
    void CreateRebar(QWidget *hWndParent);
    // Removes every band and destroys the band children (DestroyRebar) or
    // gives them back to their earlier parents at their earlier places.
    void DestroyRebar();
    void DestroyRebarDontDestroyChildren();

    // --- Bands --------------------------------------------------------------
    // Appends a band holding hWnd and returns its id (1 for the first band
    // ever added); 0 before CreateRebar or without a window.
    int AddBandByHwnd(QWidget *hWnd, const QString &sBandText = {}, bool bBreakLine = true, bool bFixedSize = false,
                      const QVariant &vData = {});
    void RemoveBand(int lBand);
    void RemoveAllRebarBands();
    int BandCount() const;
    int RowCount() const;
    // Height of the band's row; 0 for a hidden band or one outside.
    int RowHeight(int lBand) const;
    // The band's rectangle in the rebar; left unchanged for an index below
    // 0 or above the count, all 0 for an index equal to the count.
    void GetBandRectangle(int lBand, int &lLeft, int &lTop, int &lRight, int &lBottom) const;
    void BandMove(int lBand, int lIndexTo);
    void BandMinimise(int lBand);
    void BandMaximise(int lBand);
    int BandIDForIndex(int lIndex) const;
    int BandIndexForId(int wID) const;
    QVariant BandData(int wID) const;
    // The first band whose data equals vData (objects by identity, other
    // values by value); data that cannot be compared is not equal.
    int BandIndexForData(const QVariant &vData) const;
    QWidget *BandChild(int lBand) const;
    QString BandText(int lBand) const;

    bool BandVisible(int lBand) const;
    void SetBandVisible(int lBand, bool bState);
    bool BandChildEdge(int lBand) const;
    void SetBandChildEdge(int lBand, bool bState);
    bool BandGripper(int lBand) const;
    void SetBandGripper(int lBand, bool bState);
    bool BandChevron(int lBand) const;
    void SetBandChevron(int lBand, bool bState);
    // Child sizes in pixels; -1 for a band outside.  Setting the minimum
    // or ideal width minimises the band.
    int BandChildMinHeight(int lBand) const;
    void SetBandChildMinHeight(int lBand, int lHeight);
    int BandChildMaxHeight(int lBand) const;
    void SetBandChildMaxHeight(int lBand, int lHeight);
    int BandChildMinWidth(int lBand) const;
    void SetBandChildMinWidth(int lBand, int lWidth);
    int BandChildIdealWidth(int lBand) const;
    void SetBandChildIdealWidth(int lBand, int lWidth);
    // The band's child now needs lWidth x lHeight: new minimum sizes (with
    // a chevron: a small minimum and lWidth as ideal), band minimised.
    void BandChildResized(int lBand, int lWidth, int lHeight);

    // --- Geometry -----------------------------------------------------------
    // Places the rebar along its edge of the window given to CreateRebar.
    void RebarSize();
    void Autosize();
    // Registers another bar of hWndParent (a status bar...) at ePosition
    // so that rebars registered later leave room for it.
    void AddResizeObject(QWidget *hWndParent, QWidget *hWnd, int ePosition);
    int Position() const { return m_position; }
    void SetPosition(int ePosition);
    bool Visible() const { return m_visible; }
    void SetVisible(bool bState);
    QWidget *hWnd() { return this; }
    QWidget *RebarHwnd() { return m_created ? this : nullptr; }
    // The bar's height plus 4; 0 when not Visible.
    int RebarHeight() const;
    int RebarWidth() const;

    // --- Layout as XML --------------------------------------------------------
    QString SaveLayout() const;
    // Adds the bands of a saved layout: each saved band whose data is in
    // sData gets the window at the same place of lhWnd.
    void RestoreLayout(const QString &sXml, const QStringList &sData, const QList<QWidget *> &lhWnd);

    // --- Background picture, tiled behind every band ------------------------
    void SetImageSource(int source)
    {
        m_imageSource = source;
        m_bitmapTried = !m_bitmap.isNull(); // a picture not loaded yet is looked for anew
    }
    int ImageSource() const { return m_imageSource; }
    void SetImageFile(const QString &file);
    // A picture among the program's resources, by its resource path
    // (":/toolbar/..."): what a resource id names.
    void SetImageResourceID(const QString &resourcePath);
    QString ImageResourceID() const { return m_imageResourceID; }
    void SetImagePicture(const QPixmap &picture);
    QString BackgroundBitmap() const { return m_imageFile; }
    void SetBackgroundBitmap(const QString &file);
    bool HasBitmap();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void HeightChanged(int lNewHeight);
    // Set *bCancel to keep the band where it is.
    void BeginBandDrag(int wID, bool *bCancel);
    void EndBandDrag(int wID);
    // The rebar is about to place a band's child at lChild (rebar
    // coordinates) in the band's rectangle; a handler may change lChild,
    // and the child goes where it says.
    void BandChildResize(int wID, const QRect &lBand, QRect &lChild);
    void LayoutChanged();
    // The chevron of a band whose child does not fit; the rectangle in
    // screen twips.
    void ChevronPushed(int wID, int lLeft, int lTop, int lRight, int lBottom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Band {
        int id = 0;
        QVariant data;
        bool fixedSize = false;
        QString text;
        QPointer<QWidget> child;
        const QObject *childId = nullptr;
        bool hidden = false;
        bool breakLine = true;
        bool gripper = true;
        bool childEdge = false;
        bool chevron = true;
        int minWidth = -1; // -1: the child's own width
        int minHeight = -1; // -1: the child's own height
        int maxHeight = 0; // 0: none
        int idealWidth = -1; // -1: the minimum width
        int cx = 200; // the width asked for, when not the last of its row
        QRect rect; // laid out, rebar coordinates
        QRect childRect;
        QRect chevronRect;
        QRect placedFor; // the child rectangle last offered to BandChildResize
        QRect placed;    // and where the handler had it go
        int row = -1;
    };
    struct ChildRecord {
        QPointer<QWidget> child;
        QPointer<QWidget> oldParent;
        QRect rect;
    };

    bool Vertical() const { return m_position == RebarLeft || m_position == RebarRight; }
    int HeaderWidth(const Band &band) const;
    int ChildLength(const Band &band) const; // along the bar
    int ChildThickness(const Band &band) const; // across the bar
    int EffectiveMinWidth(const Band &band) const;
    int EffectiveIdealWidth(const Band &band) const;
    int ContentHeight() const;
    void Relayout();
    void ScheduleRelayout();
    void GiveBack(QWidget *child, bool destroy);
    void ClearImageSources();
    void Destroy(bool destroyChildren);
    void OnChildDestroyed(QObject *object);
    int BandAtGripper(const QPoint &point) const;
    QRect Oriented(const QRect &r) const;
    bool InParentLayout() const;

    bool m_created = false;
    QPointer<QWidget> m_layoutParent;
    int m_position = RebarTop;
    bool m_visible = true;
    std::vector<Band> m_bands;
    std::vector<ChildRecord> m_children;
    int m_nextId = 0;
    int m_lastHeight = -1;
    bool m_relayoutPending = false;
    bool m_inLayout = false;
    int m_imageSource = ImageFromFile;
    QString m_imageFile;
    QString m_imageResourceID;
    QPixmap m_imagePicture;
    QPixmap m_bitmap;
    bool m_bitmapTried = false;
    // Dragging a band by its gripper.
    int m_dragBand = -1;
    QPoint m_dragStart;
    int m_dragStartCx = 0;
};

} // namespace tamso
