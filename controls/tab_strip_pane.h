// cTabStripPane: makes a tab page's container look like part of the tab
// strip's body.  A page that fills its own background paints a flat
// button-face rectangle over the body the style draws; Init stops that for
// the container and every container nested in it (frames, group boxes,
// plain panels), and Terminate puts their own backgrounds back.  Text boxes
// and buttons keep theirs.
#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace tamso {

class cTabStripPane {
public:
    cTabStripPane() = default;
    cTabStripPane(const cTabStripPane &) = delete;
    cTabStripPane &operator=(const cTabStripPane &) = delete;
    ~cTabStripPane() { Terminate(); }

    // Always true.
    bool Init(QWidget *hWndTab, QWidget *container);
    // Undoes Init; a second call does nothing.
    void Terminate();

    QWidget *hWndTab() const { return m_tab; }
    QWidget *hWndContainer() const { return m_container; }

private:
    QPointer<QWidget> m_tab;
    QPointer<QWidget> m_container;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_filled; // and whether it filled
};

} // namespace tamso
