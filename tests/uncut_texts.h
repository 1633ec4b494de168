// Finds the texts of a window that are cut: a label, check box, button or
// drop-down list narrower or lower than its text needs at the running font.
// The window must be shown, so that its layout has placed everything.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

namespace tamso::test {

inline QStringList CutTexts(QWidget *window)
{
    QApplication::processEvents();
    QStringList cut;
    const auto name = [](const QWidget *w, const QString &text) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
               QStringLiteral(" \"") + text + u'"';
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const bool fits = label->wordWrap()
                                  ? label->height() >= label->heightForWidth(label->width())
                                  : label->width() >= label->sizeHint().width() &&
                                        label->height() >= label->fontMetrics().height();
            if (!fits)
                cut << name(w, label->text());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            if (button->fontMetrics().horizontalAdvance(button->text()) + 6 > button->width())
                cut << name(w, button->text());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *box = static_cast<QAbstractButton *>(w);
            if (box->width() < box->sizeHint().width() || box->height() < box->fontMetrics().height())
                cut << name(w, box->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->width() < combo->sizeHint().width())
                cut << name(w, combo->currentText());
        }
    }
    return cut;
}

// Shows each window in turn and gathers its cut texts, each named after its
// window ("frmExport: Label5 ...").
inline QStringList CutTextsOfEach(std::initializer_list<QWidget *> windows)
{
    QStringList cut;
    for (QWidget *window : windows) {
        window->show();
        for (const QString &text : CutTexts(window))
            cut << window->objectName() + QStringLiteral(": ") + text;
        window->hide();
    }
    return cut;
}

} // namespace tamso::test

#include <QFont>

#include <functional>
#include <initializer_list>
#include <utility>

namespace tamso::test {

namespace detail {
inline void AtFontScales(std::initializer_list<std::pair<double, const char *>> scales,
                         const std::function<void(const char *size)> &body)
{
    const QFont base = QApplication::font();
    for (const auto &[scale, name] : scales) {
        QFont font = base;
        font.setPointSizeF(base.pointSizeF() * scale);
        QApplication::setFont(font);
        body(name);
    }
    QApplication::setFont(base);
}
} // namespace detail

// Runs body at the application's font and again at 1.25 times its size,
// with the name of the size; the font is restored afterwards.
inline void AtTwoFontSizes(const std::function<void(const char *size)> &body)
{
    detail::AtFontScales({{1.0, "default font"}, {1.25, "font at 1.25 times"}}, body);
}

// As AtTwoFontSizes, and again at 1.5 times the size: the font of a desktop
// set up for a high-density screen or for poor sight.
inline void AtLargerFontSizes(const std::function<void(const char *size)> &body)
{
    detail::AtFontScales({{1.0, "default font"}, {1.25, "font at 1.25 times"}, {1.5, "font at 1.5 times"}}, body);
}

} // namespace tamso::test
