/*
 * Creates the configuration, database and place services in that order. Any std::exception they
 * throw is caught, logged and reported once through failed. With the probe, the configuration
 * service's ready signal sets the flag; without it, its steps run here and it is registered at
 * once. checkReady emits ready only when the configuration is ready and the place service exists.
 * m_done keeps either signal from firing twice, also when the ready signal comes after a failure.
 */
#include "service_bootstrap.h"

#include "app/hi_cache.h"
#include "app/logger.h"
#include "app/service_registry.h"
#include "db/db_error.h"
#include "service/config_service.h"
#include "service/db_service.h"
#include "service/place_service.h"

#include <QCoreApplication>
#include <memory>

namespace {

// The database service is no QObject: a post routine ends it with the application object, as the others end.
void releaseDbService() {
    delete DbService::to();
    ServiceRegistry::remove<DbService>();
}

} // namespace

ServiceBootstrap::ServiceBootstrap(QObject *parent) : QObject(parent) {}

void ServiceBootstrap::start(bool withProbe) {
    try {
        HiCache::preInit();

        // Services live until the process ends, so they are parented to the application object.
        m_config = new ConfigService(QCoreApplication::instance());
        connect(m_config, &ConfigService::ready, this, [this] {
            m_configReady = true;
            checkReady();
        });
        if (withProbe) {
            m_config->init();
        } else {
            m_config->getPlatform();
            m_config->initLocale();
            m_config->getTheme();
            ServiceRegistry::put(m_config);
            m_configReady = true;
        }

        // The unique_ptr owns the database service while init runs, so one that throws is deleted.
        // Only after init succeeds is it handed to the registry and the post routine.
        auto db = std::make_unique<DbService>();
        db->init();
        m_db = db.release();
        ServiceRegistry::put(m_db);
        qAddPostRoutine(releaseDbService);

        m_place = new PlaceService(m_db->scanIpDao.get(), QCoreApplication::instance());
        m_place->init();
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        Logger::log(QStringLiteral("启动失败: ") + message);
        m_done = true;
        emit failed(message);
        return;
    }
    checkReady();
}

void ServiceBootstrap::checkReady() {
    if (m_done || !m_configReady || !m_place)
        return;
    m_done = true;
    emit ready();
}
