#pragma once

#include <QObject>

class ConfigService;
class DbService;
class PlaceService;

// Opens the settings store, then creates the three long-lived services and registers each in the
// service registry when its initialisation is over. ready() follows when all three are registered;
// failed() carries a message for the operator when the settings or the database cannot be read
// (nothing of the operator's files is changed then).
class ServiceBootstrap : public QObject {
    Q_OBJECT
public:
    explicit ServiceBootstrap(QObject *parent = nullptr);

    // withProbe: the desktop program asks the maker's home page once (a few seconds at most);
    // the command-line program skips it.
    void start(bool withProbe);

signals:
    void ready();
    void failed(const QString &message);

private:
    void checkReady();

    ConfigService *m_config = nullptr;
    DbService *m_db = nullptr;
    PlaceService *m_place = nullptr;
    bool m_configReady = false;
    bool m_done = false;
};
