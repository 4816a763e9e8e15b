#pragma once

#include "model/machine_log_model.h"
#include "port/home_services.h"

#include <QList>
#include <QString>
#include <functional>

// The current farm's machines as whole records, in the table's order and chosen as the table's search chooses
// them, handed over a page at a time: work on every machine of a large farm holds one page, never the farm.
class MachinePages {
public:
    explicit MachinePages(const HomeServices &services) : m_services(services) {}

    // Hands each page of up to `pageSize` records to `take` before the next one is read. An empty search takes
    // every machine; a read that fails throws, so that a command never reports a part of the farm as all of it.
    void forEach(const QString &search, int pageSize,
                 const std::function<void(const QList<MachineLogModel> &)> &take) const;

private:
    HomeServices m_services;
};
