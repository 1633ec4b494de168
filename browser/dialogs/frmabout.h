// The splash window of the start and the About box: two shaped windows
// without a frame, drawn by the program, whose outlines come from the
// program's region resources.
//
// The splash shows for half a second, above every other window, while the
// program starts.  The About box names the version and the makers, opens
// their web page and mail addresses through the desktop, is dragged by its
// background and closes with Esc or its "C l o s e" label.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPoint>

class QTimer;

namespace tamso {

class Desktop;

inline constexpr char kAboutMakerLine[] = "By the Tamsorin developers, 2004 - 2026";
inline constexpr char kAboutMakerName[] = "Tamsorin developers";
inline constexpr char kAboutMakerAddress[] = "makers@tamsorin.net";
inline constexpr char kAboutContributorLine[] = "Thanks to Ilse Marrow for the pictures";
inline constexpr char kAboutContributorName[] = "Ilse Marrow";
inline constexpr char kAboutContributorAddress[] = "ilse.marrow@tamsorin.net";

// The address a mail label opens: "mailto:" and name<address>, encoded.
QString MailLink(const QString &name, const QString &address);

class frmSplash : public QDialog {
    Q_OBJECT
public:
    frmSplash(const QString &versionText);
    QTimer *Timer1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_version;
};

// A label of the About box that reacts to the pointer: underlined links, or
// the close label, whose background lights up.  Releasing the button over
// it is its click.
class AboutLabel : public QLabel {
    Q_OBJECT
public:
    AboutLabel(const QString &text, const QColor &colour, bool closeLabel, QWidget *parent);
    bool Hot() const { return m_hot; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetHot(bool hot);
    QColor m_colour;
    bool m_close;
    bool m_hot = false;
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const QString &versionText, const QString &webSite, Desktop &desktop, QWidget *owner);

    QLabel *Label1;
    QLabel *Label2;
    AboutLabel *lblZandrel;
    AboutLabel *lblContributor;
    AboutLabel *lblWeb;
    AboutLabel *lblClose;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Desktop &m_desktop;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace tamso
