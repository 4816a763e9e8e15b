#pragma once

#include "model/machine_log_model.h"

#include <QWidget>
#include <optional>

class PcHomeController;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class UiPort;

// Every field of one stored machine record, and its raw stats reply after "RAW" asked the miner again.
class MachineDetailSheet : public QWidget {
    Q_OBJECT
public:
    MachineDetailSheet(PcHomeController &controller, UiPort &ui, qint64 id, QWidget *parent = nullptr);

    qint64 id() const { return m_id; }
    bool hasRecord() const { return m_model.has_value(); }
    QString rawText() const { return m_rawText; }

    // Reads the record again and redraws (also after a refresh stored a new one).
    void reload();
    // "RAW": asks the miner now; "Format": back to the field list.
    void requestRaw();
    void showFields();

signals:
    void rawFinished(bool ok);

private:
    void redraw();
    void showValue(int row);

    PcHomeController &m_controller;
    UiPort &m_ui;
    qint64 m_id;
    std::optional<MachineLogModel> m_model;
    QString m_rawText;
    QStackedWidget *m_pages;
    QTableWidget *m_fields;
    QPlainTextEdit *m_raw;
    QLabel *m_gone;
    QPushButton *m_rawButton;
    QPushButton *m_formatButton;
};
