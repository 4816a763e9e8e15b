#pragma once

#include <QWidget>

class CompactTopBar;
class QVBoxLayout;
class SettingViewModel;

// The farm page (MiningPlaceConfigPage): one row per farm with its radio, name and delete button; the add button
// asks for a name.
class PlaceConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceConfigPage(SettingViewModel &settings, QWidget *parent = nullptr);

signals:
    void backPressed();

private:
    void redraw();
    void askForName();

    SettingViewModel &m_settings;
    CompactTopBar *m_topBar;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
};
