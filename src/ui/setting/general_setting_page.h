/*
 * Declares the general settings page. Like the other category pages, it holds a reference to the
 * shared settings controller, answers one view region and fills its widgets again in load(). The
 * accessors expose the combo boxes, the loop switch and the stop-log button so tests can drive
 * them directly.
 */
#pragma once

#include "setting/setting_category_page.h"

class PcSettingController;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class ToggleSwitch;

// "基础设置": the auto-scan interval and its switch, scan threads, theme, language, temperature unit and the
// log-monitoring buttons.
class GeneralSettingPage : public SettingCategoryPage {
    Q_OBJECT

public:
    explicit GeneralSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

    QString titleKey() const override;
    QString region() const override;
    void load() override;

    // The parts an operator works with (tests).
    QComboBox *autoScanBox() const { return m_autoScan; }
    ToggleSwitch *scanLoopSwitch() const { return m_scanLoop; }
    QComboBox *threadCountBox() const { return m_threadCount; }
    QComboBox *themeBox() const { return m_theme; }
    QComboBox *languageBox() const { return m_language; }
    QComboBox *tempUnitBox() const { return m_tempUnit; }
    QPushButton *stopLogButton() const { return m_stopLog; }

private:
    QComboBox *dropdown();
    void addRow(QLabel *label, const QList<QWidget *> &widgets);

    // Held by reference, so the controller must outlive the page; the settings frame gives every
    // category page the same controller.
    PcSettingController &m_controller;
    QLabel *m_autoScanLabel;
    QComboBox *m_autoScan;
    ToggleSwitch *m_scanLoop;
    QLabel *m_scanLoopLabel;
    QLabel *m_threadCountLabel;
    QToolButton *m_threadHelp;
    QComboBox *m_threadCount;
    QLabel *m_themeLabel;
    QComboBox *m_theme;
    QLabel *m_languageLabel;
    QComboBox *m_language;
    QLabel *m_tempUnitLabel;
    QComboBox *m_tempUnit;
    QLabel *m_monitorLabel;
    QPushButton *m_logPath;
    QPushButton *m_stopLog;
};
