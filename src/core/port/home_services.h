#pragma once

#include "model/scan_settings.h"

class LoginCredentialsDao;
class MachineLogDao;
class PlaceService;
class ScanIpDao;
class ScanStateDao;
class UiPort;

// What the machine table's operations need from the long-lived services and the person.
struct HomeServices {
    PlaceService *place = nullptr;
    MachineLogDao *machineDao = nullptr;
    ScanIpDao *scanIpDao = nullptr;
    UiPort *ui = nullptr;
    LoginCredentialsDao *loginDao = nullptr; // the miners' logins, for commands that carry one
    ScanStateDao *scanStateDao = nullptr;    // the last scan's census

    // The worker count, window and delay as the settings hold them now, for a controller that starts a scan or a
    // batch (the defaults without a place service).
    ScanSettings scanSettings() const;

    // The services registered at start-up, with the given port to the person.
    static HomeServices registered(UiPort *ui);
};
