// Small drawn controls of the dialogs and two window utilities:
//
// - cHeader: the white band across the top of a dialog, with a shadow line
//   30 twips above its bottom edge; it holds the dialog's title and picture.
// - cLine: the etched separator, a shadow line with a white line under it.
// - cFrame: a group frame with a rounded border and a blue caption.
// - cNoFlicker: holds a window's painting during a bulk refill of a list.
// - pcNCMetrics: the sizes of window borders, scroll bars, captions and
//   menus, and the desktop's six fonts, as the style and the application
//   give them.
//
// Heights are given in twips (15 to a pixel, platform/twips.h).  The header
// grows when its contents need more room; the line never does.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace tamso {

// The shadow colour of the lines (the style's button shadow).
QColor ButtonShadowColor(const QWidget *widget);

class cHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeightTwips = 855;
    static constexpr int kLineAboveBottomTwips = 30;

    explicit cHeader(QWidget *parent = nullptr);

    // The row of the line, in pixels from the top, at the current height.
    int LineY() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class cLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeightTwips = 105;
    static constexpr int kWhiteLineTwips = 20; // offset of the white line, down and right

    explicit cLine(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class cFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBorderColor = 0xFFD0D0BF;  // RGB(208, 208, 191)
    static constexpr QRgb kCaptionColor = 0xFF0336CF; // RGB(3, 54, 207)

    explicit cFrame(QWidget *parent = nullptr);

    // The caption shown in the border; until one is set, the control's name.
    QString Caption() const;
    void setCaption(const QString &caption);
    QFont Font() const { return font(); }
    void setFont(const QFont &font);
    // The frame itself: progress bars and labels are placed inside it.
    QWidget *hWnd() { return this; }

    // Where the drawing puts the caption: the rectangle of " " + Caption,
    // from x 8, and the row of the border's top edge (half the text height).
    QRect CaptionRect() const;
    int BorderTop() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateMargins();

    std::optional<QString> m_caption;
};

// Holds the painting of one window while a list is refilled, then paints it
// once.  Apply and Stop come in pairs; any number of windows may be held at
// the same time, each by its own object.
class cNoFlicker {
public:
    QWidget *hWnd() const { return m_window; }
    void setHWnd(QWidget *window) { m_window = window; }

    void ApplyNoFlicker();
    void StopNoFlicker();

private:
    QPointer<QWidget> m_window;
    bool m_held = false;
};

// Sizes of the window furniture and the desktop's fonts.  Font numbers:
// 1 icon titles, 2 captions, 3 small captions, 4 menus, 5 status bars,
// 6 messages.
class pcNCMetrics {
public:
    enum FontNumber { IconFont = 1, CaptionFont, SMCaptionFont, MenuFont, StatusFont, MessageFont };

    // Reads the sizes and fonts again and drops the fonts made so far;
    // false without an application object.
    bool GetMetrics();

    // The font of that number, made on first use and kept until ClearUp or
    // the next GetMetrics; a default font for a number outside 1 to 6.
    const QFont &FontHandle(int eFontNum);
    // A new font: that font in weight 900 when it is already 700 or more,
    // else in 700.
    QFont BoldenedFontHandle(int eFontNum);
    // A copy of the font (the caller's).
    QFont Font(int eFontNum) { return FontHandle(eFontNum); }

    int BorderWidth() const { return m_borderWidth; }
    int ScrollWidth() const { return m_scrollWidth; }
    int ScrollHeight() const { return m_scrollHeight; }
    int CaptionWIdth() const { return m_captionWidth; }
    int CaptionHeight() const { return m_captionHeight; }
    int SMCaptionWIdth() const { return m_smCaptionWidth; }
    int SMCaptionHeight() const { return m_smCaptionHeight; }
    int MenuWidth() const { return m_menuWidth; }
    int MenuHeight() const { return m_menuHeight; }

    void ClearUp();

private:
    std::array<QFont, 6> m_sourceFonts;        // as last read
    std::array<std::optional<QFont>, 6> m_cache; // made from them on first use
    QFont m_none;
    int m_borderWidth = 0;
    int m_scrollWidth = 0;
    int m_scrollHeight = 0;
    int m_captionWidth = 0;
    int m_captionHeight = 0;
    int m_smCaptionWidth = 0;
    int m_smCaptionHeight = 0;
    int m_menuWidth = 0;
    int m_menuHeight = 0;
};

} // namespace tamso
