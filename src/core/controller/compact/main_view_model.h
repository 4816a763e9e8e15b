#pragma once

#include <QObject>

// The narrow layout's bottom navigation: which of home, report and settings is shown. The pages stay alive.
class MainViewModel : public QObject {
    Q_OBJECT
public:
    enum Page { Home = 0, Report = 1, Settings = 2 };
    using QObject::QObject;

    int selectedIndex() const { return m_selectedIndex; }
    void onBottomNavTap(int index);

signals:
    void selectedIndexChanged(int index);

private:
    int m_selectedIndex = Home;
};
