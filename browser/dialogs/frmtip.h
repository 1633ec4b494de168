// The tip of the day: a random line of the tips file, "Next Tip" for
// another one, and the box that says whether tips show at start-up.
//
// The tips file holds one tip a line (empty lines count as tips).  With
// fewer than two tips there is no other tip to go to, so "Next Tip" is
// disabled; a missing file says so in the tip's place.
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tamso {

inline constexpr char kTipsFileName[] = "TIPOFDAY.TXT";

// The tips of a tips file's bytes: one a line, CR LF or LF, UTF-8 when the
// bytes are valid UTF-8 and Windows-1252 otherwise; the line end after the
// last tip starts no further tip.
QStringList ParseTips(const QByteArray &bytes);

// The index (1 to count) that follows current: another one than current,
// drawn at random, whenever count is at least two; 1 for a single tip; 0
// without tips.  random01 gives a number in [0, 1).
int PickTipIndex(int count, int current, double random01);

class frmTip : public QDialog {
    Q_OBJECT
public:
    // showTips: the option the box stands for, set when the window closes.
    frmTip(uint8_t &showTips, const QString &tipsFile, QWidget *owner);
    ~frmTip() override;

    // False for an empty name or a missing file; otherwise the tips are
    // read and one is shown.
    bool LoadTips(const QString &file);
    void DisplayCurrentTip();
    void PickNextTip();

    const QStringList &Tips() const { return m_tips; }
    int CurrentTip() const { return m_current; }

    QLabel *Image1;
    QWidget *Picture1;
    QLabel *Label1;
    QLabel *lblTipText;
    QLabel *Label2;
    QCheckBox *chkLoadTipsAtStartup;
    QPushButton *cmdNextTip;
    QPushButton *cmdOK;

protected:
    void done(int result) override;

private:
    void FitTipHeight();

    uint8_t &m_showTips;
    QStringList m_tips;
    int m_current = 0;
};

} // namespace tamso
