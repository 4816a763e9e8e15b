#pragma once

#include "controller/setting_context.h"
#include "model/schedule_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the schedule sheet holds when Save is pressed.
struct ScheduleDraft {
    QString action = QStringLiteral("1"); // scheduleActionListTxt key
    int hour = 0;
    int minute = 0;
    QStringList weekdays; // chosen SCHEDULE_WEEK_LIST keys, any order
    QString countText;    // as typed
};

// The Schedule page and its sheet: the chosen farm's sleep/wake schedules and the delay between a worker's
// commands. Main thread only.
class ScheduleSettingController : public QObject {
public:
    explicit ScheduleSettingController(SettingContext &context, QObject *parent = nullptr);

    // The rows of the page: the chosen farm's when one is chosen, else the current farm's.
    QList<ScheduleModel> visibleSchedules() const;
    // "新增": opens the schedule sheet only while the auto-scan loop is on and the farm's data is fresh.
    void openScheduleSheet();
    // The count field's live check: "该字段为必填项", "请输入数字", "请大于1".
    static std::optional<QString> countError(const QString &text);
    // The schedule sheet's action drop-down: logs the chosen action (the sheet keeps it until Save).
    static void changeScheduleAction(const QString &action);
    // "每天" for all seven days, else the weekday keys joined by ", " (each translated by the page).
    static QStringList repeatKeys(const ScheduleModel &schedule);
    QList<double> threadDelayList() const;
    double threadDelay() const;
    void changeThreadDelay(double seconds);
    void doEnableSchedule(const ScheduleModel &schedule, bool flag);
    void doDelSchedule(const ScheduleModel &schedule);
    // The schedule sheet's Save: checks, builds the schedule and its expression, stores it and starts its job.
    // True when stored and started (the sheet closes then).
    bool scheduleCheckAndSave(const ScheduleDraft &draft);

private:
    SettingContext &m_context;
};
