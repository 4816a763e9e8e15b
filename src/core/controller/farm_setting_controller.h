#pragma once

#include "controller/setting_context.h"
#include "model/place.h"
#include "model/segment.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The Mining Farms and IP Segments pages with their sheets: the farms, the current farm, and the segments of the
// chosen farm. Main thread only.
class FarmSettingController : public QObject {
public:
    explicit FarmSettingController(SettingContext &context, QObject *parent = nullptr);

    // --- Mining Farms ---
    QList<Place> placeList() const;
    QString currentPlaceId() const;
    void changeCurrentPlace(const QString &placeId);
    void openPlaceSheet();
    // After the confirmation: the farm with its segments, triggers, schedules and addresses.
    void delPlace(const Place &place);
    // The farm sheet's Save; false (nothing stored) when the name is empty.
    bool addPlace(const QString &name, const QString &description);

    // --- IP Segments ---
    // The rows of the page: the chosen farm's when one is chosen, else the current farm's.
    QList<Segment> visibleSegments() const;
    void openSegmentSheet();
    // The first line of the segment sheet: the prompt, and the target farm's name when there is one.
    QString segmentSheetTitleFarm() const;
    // The live check of the segment field: absent when valid, else the message key.
    static std::optional<QString> segmentError(const QString &text);
    void enableSegment(const QString &segment, bool flag);
    void doDelSegment(const QString &segment);
    // The segment sheet's Save; true when the segment and its addresses were stored (the sheet closes then).
    bool doAddSegment(const QString &segment, const QString &description);

private:
    SettingContext &m_context;
};
