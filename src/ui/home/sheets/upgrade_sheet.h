#pragma once

#include <QFrame>
#include <QWidget>

class PcHomeController;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class UpgradeController;

// The area a firmware file is dropped on: shows the loaded file's name with a clear button, or the upload button.
class UpgradeDropArea : public QFrame {
    Q_OBJECT
public:
    explicit UpgradeDropArea(QWidget *parent = nullptr);

signals:
    // The first dropped file.
    void fileDropped(const QString &path, const QString &name);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setDragging(bool dragging);
};

// The content of the upgrade sheet: the firmware file, the addresses it goes to, the Upgrade button and each
// machine's progress. Miner replies are shown as plain text only.
class UpgradeSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "升级";

    explicit UpgradeSheet(PcHomeController &controller, QWidget *parent = nullptr);

    // The parts an operator works with (tests).
    UpgradeDropArea *dropArea() const { return m_dropArea; }
    QLabel *fileName() const { return m_fileName; }
    QToolButton *clearButton() const { return m_clear; }
    QPushButton *uploadButton() const { return m_upload; }
    QPlainTextEdit *sendToField() const { return m_sendTo; }
    QPushButton *upgradeButton() const { return m_upgradeButton; }
    QPlainTextEdit *responseList() const { return m_responses; }

private:
    void redrawFile();
    void redrawResponses();
    void retranslate();
    void applyStyle();

    UpgradeController &m_controller;
    QLabel *m_description;
    UpgradeDropArea *m_dropArea;
    QLabel *m_fileName;
    QToolButton *m_clear;
    QPushButton *m_upload;
    QLabel *m_sendToLabel;
    QPlainTextEdit *m_sendTo;
    QPushButton *m_upgradeButton;
    QLabel *m_responseHeading;
    QPlainTextEdit *m_responses;
};
