#pragma once

#include <QWidget>

class PcHomeController;
class QLabel;
class QTableWidget;

// What "Missing (N)" beside the search opens: the machines the current farm's last scan did not hear, each with the
// last values its record held (address, chip id, model, family, worker, hash rate, highest temperature, when it
// last answered), and below them the boards that were replaced at their address, which are not missing.
class MissingMachinesSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "失联矿机列表";

    explicit MissingMachinesSheet(PcHomeController &controller, QWidget *parent = nullptr);

    QTableWidget *list() const { return m_list; }
    QLabel *summary() const { return m_summary; }
    QLabel *replaced() const { return m_replaced; }

private:
    void fill();

    PcHomeController &m_controller;
    QLabel *m_summary;
    QTableWidget *m_list;
    QLabel *m_replaced;
};
