/*
 * Builds a settings screen controller on a fresh store: the constructor wipes the INI settings,
 * the log file and settings.db, reopens the database, creates the DAOs, the place and config
 * services, and wires them into HomeServices with FakeUiPort as the person. RecordingJobRunner
 * follows the place's schedules and records started job ids instead of running anything. Regions
 * the controller redraws are collected in `regions`, and both those and the fake's calls are
 * cleared once set-up finishes. The destructor tears down in dependency order before closing every
 * database.
 */
#pragma once

#include "app/hi_constant.h"
#include "app/translation_library.h"
#include "controller/pc_setting_controller.h"
#include "db/hi_db_manager.h"
#include "db/login_credentials_dao.h"
#include "db/machine_log_dao.h"
#include "db/scan_ip_dao.h"
#include "db/scan_state_dao.h"
#include "engine/schedule_job_follower.h"
#include "fake_ui_port.h"
#include "service/config_service.h"
#include "service/place_service.h"

#include <QFile>
#include <QSettings>
#include <memory>
#include <stdexcept>

namespace rigwell::test {

// Starts schedule jobs on paper; `refuse` makes the next start fail as an unreadable expression would.
class RecordingJobRunner : public ScheduleJobFollower {
public:
    void startJob(const ScheduleModel &schedule) override {
        // The throw comes before recording, so a refused start leaves `started` unchanged.
        if (refuse)
            throw std::invalid_argument("the job could not be started");
        // A schedule without an id is recorded as an empty string.
        started << schedule.id.value_or(QString());
    }
    // removeOne drops only the first match, so an id started twice needs two stops.
    void stopJob(const QString &id) override { started.removeOne(id); }
    void stopAllJobs() override { started.clear(); }
    bool refuse = false;
    QStringList started;
};

// A settings screen controller on a fresh settings store and database: one farm "My Farm" that is current, the
// person played by FakeUiPort, and every region the controller asks to redraw recorded.
struct SettingFixture {
    FakeUiPort ui;
    RecordingJobRunner jobs;
    std::unique_ptr<MachineLogDao> machines;
    std::unique_ptr<ScanIpDao> addresses;
    std::unique_ptr<LoginCredentialsDao> logins;
    std::unique_ptr<ScanStateDao> scanStates;
    std::unique_ptr<PlaceService> place;
    std::unique_ptr<ConfigService> config;
    std::unique_ptr<PcSettingController> controller;
    QStringList regions;
    HomeServices home; // what the controller was given

    SettingFixture() {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"),
                        QStringLiteral("rigwell"));
        // Clearing and syncing the user-scope store before anything reads it makes each fixture
        // start from default settings.
        store.clear();
        store.sync();
        QFile::remove(QStringLiteral("log_file1.txt"));
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
        // Closing every open connection first lets settings.db be removed and reopened fresh even
        // if an earlier fixture left it open.
        HiDBManager::closeAll();
        QFile::remove(QStringLiteral("settings.db"));
        HiDBManager *db = HiDBManager::openAt(QStringLiteral("settings.db"));
        machines = std::make_unique<MachineLogDao>(db);
        addresses = std::make_unique<ScanIpDao>(db);
        logins = std::make_unique<LoginCredentialsDao>(db);
        scanStates = std::make_unique<ScanStateDao>(db);
        // The place service is built on the address DAO, so the DAOs come first; init runs before
        // its schedules are handed to the job runner.
        place = std::make_unique<PlaceService>(addresses.get());
        place->init();
        jobs.followSchedules(place->schedules());
        config = std::make_unique<ConfigService>();
        home.place = place.get();
        home.machineDao = machines.get();
        home.scanIpDao = addresses.get();
        home.loginDao = logins.get();
        home.scanStateDao = scanStates.get();
        home.ui = &ui;
        controller =
            std::make_unique<PcSettingController>(PcSettingController::Services{home, nullptr, nullptr, config.get()});
        // Connected before onInit, so regions drawn during set-up are caught too and then
        // discarded below.
        QObject::connect(controller.get(), &PcSettingController::regionChanged, controller.get(),
                         [this](const QString &region) { regions << region; });
        controller->onInit();
        // Set-up traffic is dropped so a test's assertions count only what the test itself causes.
        ui.calls.clear();
        regions.clear();
    }
    ~SettingFixture() {
        // The controller goes first because `home` gave it raw pointers to the place service and
        // DAOs; closeAll comes last, once every DAO built on the database is gone.
        controller.reset();
        place.reset();
        machines.reset();
        addresses.reset();
        logins.reset();
        scanStates.reset();
        HiDBManager::closeAll();
    }

    Place currentFarm() const { return place->currentPlace().value(); }
    Place addFarm(const QString &id, const QString &name) {
        const Place farm{id, name, std::nullopt};
        place->doAddPlace(farm);
        return farm;
    }
    // Reads the log file the constructor removed; empty when nothing has been written or the file
    // cannot be opened.
    static QString log() {
        QFile file(QStringLiteral("log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace rigwell::test
