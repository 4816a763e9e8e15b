#pragma once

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

    // The services registered at start-up, with the given port to the person.
    static HomeServices registered(UiPort *ui);
};
