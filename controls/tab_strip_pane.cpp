/*
 * Stops a container and the plain panels nested in it from filling their own background, and can
 * put each one's earlier setting back. Init stores the old flags in m_filled as it clears them,
 * and Terminate replays that list. Init calls Terminate first, so that a repeated Init does not
 * store the cleared flags as the originals.
 */
#include "controls/tab_strip_pane.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace tamso {

namespace {

// Containers: plain panels, frames and group boxes, but not the widgets
// that are frames only by descent (labels, scroll areas, text boxes).
bool IsContainer(const QWidget *w)
{
    if (qobject_cast<const QGroupBox *>(w))
        return true;
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
        || qobject_cast<const QAbstractButton *>(w))
        return false;
    // The meta-object must be exactly that of QWidget or QFrame: a further subclass declared with
    // Q_OBJECT has its own and does not count.
    const QMetaObject *meta = w->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

} // namespace

bool cTabStripPane::Init(QWidget *hWndTab, QWidget *container)
{
    Terminate();
    m_tab = hWndTab;
    m_container = container;
    if (!container)
        return true;
    std::vector<QWidget *> panes = {container};
    for (QWidget *child : container->findChildren<QWidget *>()) {
        if (!child->isWindow() && IsContainer(child))
            panes.push_back(child);
    }
    for (QWidget *pane : panes) {
        m_filled.emplace_back(pane, pane->autoFillBackground());
        pane->setAutoFillBackground(false);
        pane->update();
    }
    return true;
}

void cTabStripPane::Terminate()
{
    if (!m_tab && !m_container)
        return;
    for (auto &[pane, filled] : m_filled) {
        // Null when the pane was destroyed after Init.
        if (pane) {
            pane->setAutoFillBackground(filled);
            pane->update();
        }
    }
    m_filled.clear();
    m_tab = nullptr;
    m_container = nullptr;
}

} // namespace tamso
