// cToolbarHost: a panel that takes tool bars and other controls in and lays
// them out in rows: from x 2 at the top, each tool bar at its measured size
// followed 4 pixels further by the next item, other controls 2 pixels
// apart and 1 pixel down; an item that does not fit opens a new row (3
// pixels further down after a row of controls), and every row's items are
// centred on its tallest.  RequiredHeight is the last item's bottom plus
// twice the border width, 0 without items.  The background is BackColor or
// a picture tiled from the host's place in its parent.
//
// The host watches its items' size and visibility through the subclassing
// service and lays them out again when they change.
#pragma once

#include "controls/subclass.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace tamso {

class cToolbar;

struct HostItem {
    bool toolbar = false;
    bool wrapable = false;
    QSize size;
};

struct HostLayout {
    std::vector<QRect> places;
    int requiredHeight = 0;
};

HostLayout LayoutHostItems(const std::vector<HostItem> &items, int width, int topOffset, int borderStyle);

class cToolbarHost : public QWidget, private ISubclass {
    Q_OBJECT
public:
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
    // The background picture: a file (BackgroundBitmap) or a picture.
    QString BackgroundBitmap() const { return m_imageFile; }
    void setBackgroundBitmap(const QString &file);
    void setImagePicture(const QPixmap &picture);
    bool HasBitmap() const { return !m_bitmap.isNull(); }
    void ClearPicture();

signals:
    void Resize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Captured {
        QPointer<QWidget> window;
        QPointer<cToolbar> toolbar;
        QPointer<QWidget> previousParent;
        int width = 0; // other controls
    };
    EMsgResponse MsgResponse() override { return CallOriginalBefore; }
    void WindowProc(QObject *hWnd, QEvent *event) override;
    void Watch(QWidget *window, bool on);
    void Layout();

    std::vector<Captured> m_items;
    int m_requiredHeight = 0;
    int m_borderStyle = 1;
    QColor m_backColor;
    QString m_imageFile;
    QPixmap m_bitmap;
    bool m_laying = false;
};

} // namespace tamso
