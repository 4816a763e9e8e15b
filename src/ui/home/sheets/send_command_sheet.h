#pragma once

#include <QWidget>

class PcHomeController;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SendCommandController;

// The content of the send-command sheet: the free command, the addresses it goes to, the Send button and each
// machine's latest reply. Replies are miner text and are shown as plain text only.
class SendCommandSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "指令";

    explicit SendCommandSheet(PcHomeController &controller, QWidget *parent = nullptr);

    // The parts an operator works with (tests).
    QPlainTextEdit *commandField() const { return m_command; }
    QLabel *commandMessage() const { return m_commandMessage; }
    QPlainTextEdit *sendToField() const { return m_sendTo; }
    QPushButton *sendButton() const { return m_send; }
    QPlainTextEdit *responseList() const { return m_responses; }
    QProgressBar *sendingBar() const { return m_sending; }

private:
    void onCommandEdited();
    void send();
    // Shows the command field's message once the operator has typed or pressed Send.
    void showCommandMessage();
    void redraw();
    void retranslate();
    void applyStyle();

    SendCommandController &m_controller;
    QProgressBar *m_sending;
    QPlainTextEdit *m_command;
    QLabel *m_commandMessage;
    QLabel *m_sendToLabel;
    QPlainTextEdit *m_sendTo;
    QPushButton *m_send;
    QLabel *m_responseHeading;
    QPlainTextEdit *m_responses;
    bool m_commandTouched = false;
};
