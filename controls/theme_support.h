// The desktop's look for the dialogs' frames and graphical buttons.
//
// Qt's style draws every control in the desktop's theme, so the start-up
// preparation only makes sure the style is in place once, and a window
// handed to FixThemeSupport needs no repainting of its own: its graphical
// buttons (cGraphicalButton) already show their picture by state and track
// the mouse.
//
// A graphical button is a command button, option button or check box that
// shows a picture above its caption: Picture normally, DownPicture while it
// is pushed or, for a check box or option button, while it is on, and
// DisabledPicture while it is disabled (Picture greyed without one).  With
// UseMaskColor the pixels of MaskColor are transparent.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QToolButton>

namespace tamso {

// Once per process, before the first window; later calls do nothing.
void InitThemedControls();
bool ThemedControlsInitialised();

// The style draws themed controls whenever there is an application.
bool IsComCtl6Loaded();
bool IsThemingActive();

// Turns on mouse tracking for the graphical buttons of the window; true.
bool FixThemeSupport(QWidget *window);

enum class ButtonPicture { Picture, DownPicture, DisabledPicture };

// Which picture a graphical button shows: disabled → DisabledPicture;
// pushed, or on (Value) → DownPicture; else Picture.  A missing picture
// falls back to Picture.
ButtonPicture ChooseButtonPicture(bool enabled, bool pushed, bool value, bool hasDownPicture,
                                  bool hasDisabledPicture);

class cGraphicalButton : public QToolButton {
    Q_OBJECT
public:
    explicit cGraphicalButton(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    void setDownPicture(const QPixmap &picture);
    void setDisabledPicture(const QPixmap &picture);
    QPixmap Picture() const { return m_picture; }
    QPixmap DownPicture() const { return m_down; }
    QPixmap DisabledPicture() const { return m_disabled; }
    void setUseMaskColor(bool use);
    void setMaskColor(const QColor &color);
    bool UseMaskColor() const { return m_useMask; }
    QColor MaskColor() const { return m_maskColor; }

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    // On, for a check box or option button.
    bool Value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

    // The picture for the button's state now, as drawn (masked).
    ButtonPicture CurrentPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap Shown(const QPixmap &picture) const;
    void RefreshIcon();

    QPixmap m_picture;
    QPixmap m_down;
    QPixmap m_disabled;
    bool m_useMask = false;
    QColor m_maskColor = QColor(192, 192, 192);
    ButtonPicture m_shown = ButtonPicture::Picture;
};

} // namespace tamso
