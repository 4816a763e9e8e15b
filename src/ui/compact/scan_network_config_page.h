#pragma once

#include <QWidget>

class CompactTopBar;
class QLabel;
class QVBoxLayout;
class SettingViewModel;

// The segment page (ScanNetworkConfigPage): the current farm's segments, each with its enable tick, its text
// (pressed: how many addresses it has) and a delete button; the add button asks for a segment and checks it.
class ScanNetworkConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit ScanNetworkConfigPage(SettingViewModel &settings, QWidget *parent = nullptr);

signals:
    void backPressed();

private:
    void redraw();
    void askForSegment();

    SettingViewModel &m_settings;
    CompactTopBar *m_topBar;
    QLabel *m_farm;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
};
