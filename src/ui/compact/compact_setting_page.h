#pragma once

#include <QWidget>

class CompactTopBar;
class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SettingViewModel;

// The compact settings (SettingPage): offline and online mode; in offline mode the current farm row (to the farm
// page), the segment row (to the segment page) and "开始扫描", with a thin bar while the scan runs.
class CompactSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit CompactSettingPage(SettingViewModel &settings, QWidget *parent = nullptr);

    QWidget *offlineRows() const { return m_offlineRows; }
    QWidget *segmentRow() const { return m_segmentRow; }
    QPushButton *scanButton() const { return m_scan; }
    QLabel *placeLabel() const { return m_placeText; }

signals:
    void farmPageRequested();
    void segmentPageRequested();

private:
    void redraw();
    void retranslate();

    SettingViewModel &m_settings;
    CompactTopBar *m_topBar;
    QProgressBar *m_progress;
    QRadioButton *m_offline;
    QRadioButton *m_online;
    QButtonGroup *m_modes;
    QWidget *m_offlineRows;
    QLabel *m_placeText;
    QWidget *m_segmentRow;
    QLabel *m_segmentText;
    QPushButton *m_scan;
};
