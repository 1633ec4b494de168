/*
 * Creates the application style once and keeps a button's icon in step with its state. The picture
 * and mask setters, the button's signals and paintEvent all lead to RefreshIcon, which asks
 * ChooseButtonPicture for the choice, masks that picture and builds a new icon. m_shown remembers
 * the last choice, so that a paint can tell whether the icon is out of date.
 */
#include "controls/theme_support.h"

#include <QApplication>
#include <QBitmap>
#include <QStyle>


namespace tamso {

namespace {

bool g_initialised = false;

} // namespace

void InitThemedControls()
{
    if (g_initialised)
        return;
    g_initialised = true;
    // The cast gives null without an application and for a plain QCoreApplication, which has no
    // widget style.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::style(); // made now, before any window asks for it
}

bool ThemedControlsInitialised() { return g_initialised; }

bool IsComCtl6Loaded() { return true; }

bool IsThemingActive() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

bool FixThemeSupport(QWidget *window)
{
    if (!window)
        return true;
    for (cGraphicalButton *button : window->findChildren<cGraphicalButton *>()) {
        button->setAttribute(Qt::WA_Hover);
        button->setAutoRaise(false);
    }
    return true;
}

// Disabled is tested first: a button that is disabled and on, with a down picture but no disabled
// one, gives Picture, not DownPicture.
ButtonPicture ChooseButtonPicture(bool enabled, bool pushed, bool value, bool hasDownPicture,
                                  bool hasDisabledPicture)
{
    if (!enabled)
        return hasDisabledPicture ? ButtonPicture::DisabledPicture : ButtonPicture::Picture;
    if ((pushed || value) && hasDownPicture)
        return ButtonPicture::DownPicture;
    return ButtonPicture::Picture;
}

cGraphicalButton::cGraphicalButton(QWidget *parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAttribute(Qt::WA_Hover);
    // None of these three signals reports a change of the enabled state; paintEvent picks that up.
    connect(this, &QAbstractButton::toggled, this, &cGraphicalButton::RefreshIcon);
    connect(this, &QAbstractButton::pressed, this, &cGraphicalButton::RefreshIcon);
    connect(this, &QAbstractButton::released, this, &cGraphicalButton::RefreshIcon);
}

void cGraphicalButton::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    RefreshIcon();
}

void cGraphicalButton::setDownPicture(const QPixmap &picture)
{
    m_down = picture;
    RefreshIcon();
}

void cGraphicalButton::setDisabledPicture(const QPixmap &picture)
{
    m_disabled = picture;
    RefreshIcon();
}

void cGraphicalButton::setUseMaskColor(bool use)
{
    m_useMask = use;
    RefreshIcon();
}

void cGraphicalButton::setMaskColor(const QColor &color)
{
    m_maskColor = color;
    RefreshIcon();
}

ButtonPicture cGraphicalButton::CurrentPicture() const
{
    return ChooseButtonPicture(isEnabled(), isDown(), isChecked(), !m_down.isNull(), !m_disabled.isNull());
}

QPixmap cGraphicalButton::Shown(const QPixmap &picture) const
{
    if (!m_useMask || picture.isNull())
        return picture;
    QPixmap masked = picture;
    // Only an exact match becomes transparent: with the mask colour (192, 192, 192), a pixel of
    // (191, 192, 192) stays visible. The mask goes on a copy, so the stored picture keeps its
    // pixels for a later change of colour.
    masked.setMask(QBitmap::fromImage(picture.toImage().createMaskFromColor(m_maskColor.rgb(), Qt::MaskInColor)));
    return masked;
}

void cGraphicalButton::RefreshIcon()
{
    const ButtonPicture now = CurrentPicture();
    // Stored before setIcon asks for a repaint: that paint then finds the same choice and does not
    // refresh again.
    m_shown = now;
    QIcon icon;
    const QPixmap &picture = now == ButtonPicture::DisabledPicture ? m_disabled
        : now == ButtonPicture::DownPicture                       ? m_down
                                                                  : m_picture;
    if (!picture.isNull()) {
        const QPixmap shown = Shown(picture);
        // A disabled picture of its own is drawn as it is; Picture shown
        // while disabled is greyed by the style.
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled}) {
            if (mode == QIcon::Disabled && now != ButtonPicture::DisabledPicture)
                continue;
            // On and off get the same pixmap, because the choice between them was already made in
            // CurrentPicture.
            for (QIcon::State state : {QIcon::Off, QIcon::On})
                icon.addPixmap(shown, mode, state);
        }
        // Picture sets the size for all three, so the button does not change size with its state:
        // a 32 by 32 down picture beside a 16 by 16 Picture is shown at 16 by 16.
        setIconSize(m_picture.isNull() ? picture.deviceIndependentSize().toSize()
                                       : m_picture.deviceIndependentSize().toSize());
    }
    setIcon(icon);
}

void cGraphicalButton::paintEvent(QPaintEvent *event)
{
    // The state can change without a signal (setDown), so the picture is
    // checked before every paint; a change repaints once more.
    if (CurrentPicture() != m_shown)
        RefreshIcon();
    QToolButton::paintEvent(event);
}

} // namespace tamso
