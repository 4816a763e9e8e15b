#include "controller/pc_setting_controller.h"

#include "app/service_registry.h"
#include "service/place_service.h"

PcSettingController::PcSettingController(Services services, QObject *parent) : QObject(parent), m_services(services) {}

PcSettingController::~PcSettingController() {
    if (ServiceRegistry::find<PcSettingController>() == this)
        ServiceRegistry::remove<PcSettingController>();
}

PcSettingController *PcSettingController::to() {
    return ServiceRegistry::find<PcSettingController>();
}

void PcSettingController::onInit() {
    ServiceRegistry::put<PcSettingController>(this);
}
void PcSettingController::onClose() {}

const QList<PcSettingCategoryModel> &PcSettingController::categoryList() {
    static const QList<PcSettingCategoryModel> list{
        {0, QStringLiteral("基础设置")}, {1, QStringLiteral("场地设置")}, {2, QStringLiteral("扫描IP设置")},
        {3, QStringLiteral("矿池设置")}, {4, QStringLiteral("预警设置")}, {5, QStringLiteral("调度设置")},
        {6, QStringLiteral("登陆设置")},
    };
    return list;
}

void PcSettingController::onCategoryTap(int index) {
    m_selectedCategoryIndex = index;
}
void PcSettingController::onPageChanged(int index) {
    m_selectedCategoryIndex = index;
}
void PcSettingController::switchTmpPlace(const QString &placeId) {
    m_tempPlaceId = placeId;
}
std::optional<Place> PcSettingController::targetPlace() const {
    return std::nullopt;
}
QList<Segment> PcSettingController::visibleSegments() const {
    return {};
}
QList<TriggerModel> PcSettingController::visibleTriggers() const {
    return {};
}
QList<ScheduleModel> PcSettingController::visibleSchedules() const {
    return {};
}

QList<int> PcSettingController::autoScanList() const {
    return {};
}
int PcSettingController::autoScanSelectedValue() const {
    return 0;
}
bool PcSettingController::enableScanLoop() const {
    return false;
}
void PcSettingController::changeAutoScan(int) {}
void PcSettingController::switchAutoScanLoop(bool) {}
QList<int> PcSettingController::threadCountList() const {
    return {};
}
int PcSettingController::threadCountSelectedValue() const {
    return 0;
}
void PcSettingController::changeThreadCount(int) {}
QStringList PcSettingController::themeList() {
    return {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")};
}
void PcSettingController::changeTheme(const QString &) {}
QList<QPair<QString, QString>> PcSettingController::languageList() {
    return {{QStringLiteral("zh"), QStringLiteral("中文")},
            {QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("system"), QStringLiteral("System")}};
}
void PcSettingController::changeLanguage(const QString &) {}
QList<QPair<int, QString>> PcSettingController::tempUnitList() {
    return {{1, QStringLiteral(" °C ")}, {2, QStringLiteral(" °F ")}};
}
void PcSettingController::changeTempUnit(int) {}
QString PcSettingController::getTempUnit() const {
    return QStringLiteral("°C");
}
void PcSettingController::openLogFolder() {}
bool PcSettingController::isMonitoring() const {
    return false;
}
double PcSettingController::monitorProgress() const {
    return 0;
}
void PcSettingController::stopMonitorLog() {}

QList<Place> PcSettingController::placeList() const {
    return {};
}
QString PcSettingController::currentPlaceId() const {
    return {};
}
void PcSettingController::changeCurrentPlace(const QString &) {}
void PcSettingController::openPlaceSheet() {}
void PcSettingController::delPlace(const Place &) {}
bool PcSettingController::addPlace(const QString &, const QString &) {
    return false;
}

void PcSettingController::openSegmentSheet() {}
QString PcSettingController::segmentSheetTitleFarm() const {
    return {};
}
std::optional<QString> PcSettingController::segmentError(const QString &) {
    return std::nullopt;
}
void PcSettingController::enableSegment(const QString &, bool) {}
void PcSettingController::doDelSegment(const QString &) {}
bool PcSettingController::doAddSegment(const QString &, const QString &) {
    return false;
}

void PcSettingController::loadLoginCredentialsSettings() {}
void PcSettingController::setCredentialMachineType(const QString &machineType) {
    m_credentialMachineType = machineType;
}
void PcSettingController::openCredentialSheet() {}
void PcSettingController::doDelLoginCredentials(const QString &) {}
bool PcSettingController::doAddLoginCredentials(const QString &, const QString &) {
    return false;
}

QList<PoolModel> PcSettingController::poolList() const {
    return {};
}
void PcSettingController::openPoolSheet(const std::optional<PoolModel> &editing) {
    m_editingPool = editing;
}
void PcSettingController::copyPool(const PoolModel &) {}
void PcSettingController::delPool(const PoolModel &) {}
bool PcSettingController::addPool(const PoolFields &) {
    return false;
}
bool PcSettingController::editPool(const PoolModel &, const PoolFields &) {
    return false;
}

void PcSettingController::setSelectedAttribute(const QString &key) {
    m_selectedAttribute = key;
}
void PcSettingController::setSelectedCondition(const QString &key) {
    m_selectedCondition = key;
}
void PcSettingController::setSelectedPoolIndex(const QString &index) {
    m_selectedPoolIndex = index;
}
void PcSettingController::openTriggerSheet() {}
std::optional<QString> PcSettingController::triggerValueError(const QString &) {
    return std::nullopt;
}
QString PcSettingController::triggerDescription(const TriggerModel &) const {
    return {};
}
void PcSettingController::doEnableTrigger(const TriggerModel &, bool) {}
void PcSettingController::doDelTrigger(const TriggerModel &) {}
bool PcSettingController::doAddTrigger(const QString &) {
    return false;
}

void PcSettingController::openScheduleSheet() {}
std::optional<QString> PcSettingController::countError(const QString &) {
    return std::nullopt;
}
QStringList PcSettingController::repeatKeys(const ScheduleModel &) {
    return {};
}
QList<double> PcSettingController::threadDelayList() const {
    return {};
}
double PcSettingController::threadDelay() const {
    return 0;
}
void PcSettingController::changeThreadDelay(double) {}
void PcSettingController::doEnableSchedule(const ScheduleModel &, bool) {}
void PcSettingController::doDelSchedule(const ScheduleModel &) {}
bool PcSettingController::scheduleCheckAndSave(const ScheduleDraft &) {
    return false;
}
