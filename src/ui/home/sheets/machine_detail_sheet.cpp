/*
 * Shows one machine, fixed by id, in a stack of three pages: a name and value table, the raw text
 * fetched on demand, and a message when the machine is no longer known. reload fetches the model
 * from the controller and calls redraw, which picks the page: no model gives the message,
 * non-empty raw text gives the raw page, otherwise the field table. RAW starts an asynchronous
 * refresh through the controller and stores its result in m_rawText; Format clears it. A
 * machine-detail region change reloads; a language change only redraws.
 */
#include "home/sheets/machine_detail_sheet.h"
#include "port/view_regions.h"

#include "app/hi_utils_conversions.h"
#include "app/logger.h"
#include "controller/pc_home_controller.h"
#include "engine/machine_detail_refresh.h"
#include "port/ui_port.h"
#include "ui_text.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The id is fixed for the sheet's life, so each reload looks up the same machine again.
MachineDetailSheet::MachineDetailSheet(PcHomeController &controller, UiPort &ui, qint64 id, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_ui(ui), m_id(id) {
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_fields = new QTableWidget(this);
    m_fields->setColumnCount(2);
    m_fields->horizontalHeader()->hide();
    m_fields->verticalHeader()->hide();
    m_fields->setShowGrid(false);
    m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fields->setSelectionMode(QAbstractItemView::NoSelection);
    m_fields->setTextElideMode(Qt::ElideRight);
    m_fields->setWordWrap(false);
    // The name column keeps 150 px and the value column takes the rest of the width.
    m_fields->setColumnWidth(0, 150);
    m_fields->horizontalHeader()->setStretchLastSection(true);
    m_raw = new QPlainTextEdit(this);
    m_raw->setReadOnly(true);
    m_gone = new QLabel(this);
    m_gone->setAlignment(Qt::AlignCenter);
    m_gone->setWordWrap(true);
    m_pages->addWidget(m_fields);
    m_pages->addWidget(m_raw);
    m_pages->addWidget(m_gone);
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_rawButton = new QPushButton(QStringLiteral("RAW"), this);
    m_formatButton = new QPushButton(QStringLiteral("Format"), this);
    buttons->addWidget(m_rawButton);
    buttons->addWidget(m_formatButton);
    layout->addLayout(buttons);

    connect(m_rawButton, &QPushButton::clicked, this, &MachineDetailSheet::requestRaw);
    connect(m_formatButton, &QPushButton::clicked, this, &MachineDetailSheet::showFields);
    // Only value cells react; clicking a name does nothing.
    connect(m_fields, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 1)
            showValue(row);
    });
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::machineDetailSheet)
            reload();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &MachineDetailSheet::redraw);
    reload();
}

void MachineDetailSheet::reload() {
    m_model = m_controller.machineById(m_id);
    redraw();
}

void MachineDetailSheet::redraw() {
    m_rawButton->setToolTip(tr_(QStringLiteral("获取机器最新数据")));
    if (!m_model) {
        // The table was emptied by a scan while the sheet was open: say so instead of waiting forever.
        m_gone->setText(tr_(QStringLiteral("该机器记录已不存在")));
        m_pages->setCurrentWidget(m_gone);
        m_rawButton->hide();
        m_formatButton->hide();
        return;
    }
    // Raw text wins over the field table for as long as it is non-empty, and reload keeps it, so a
    // region change leaves the raw page up.
    if (!m_rawText.isEmpty()) {
        m_raw->setPlainText(m_rawText);
        m_pages->setCurrentWidget(m_raw);
        m_rawButton->hide();
        m_formatButton->show();
        return;
    }
    // The row index doubles as the field index for value(row), so fieldNames must be in the same
    // order as the model's values.
    const QStringList &names = MachineLogModel::fieldNames();
    m_fields->setRowCount(int(names.size()));
    const QColor nameColor(QStringLiteral("#1E88E5"));
    for (int row = 0; row < names.size(); ++row) {
        const QVariant value = m_model->value(row);
        // A missing value shows as the word null; updateAt, when present, is shown as a formatted
        // time rather than a raw number.
        QString text = value.isValid() ? value.toString() : QStringLiteral("null");
        if (names[row] == QLatin1String("updateAt") && value.isValid())
            text = HiUtils::formatTimestamp(value.toLongLong());
        auto *name = new QTableWidgetItem(names[row]);
        name->setForeground(nameColor);
        m_fields->setItem(row, 0, name);
        // Example: "abc" is stored as ": abc", and showValue drops the first two characters to
        // show "abc"; an empty value leaves the cell empty, which showValue skips.
        m_fields->setItem(row, 1, new QTableWidgetItem(text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    }
    m_pages->setCurrentWidget(m_fields);
    m_rawButton->show();
    m_formatButton->hide();
}

void MachineDetailSheet::showValue(int row) {
    const QTableWidgetItem *item = m_fields->item(row, 1);
    if (!item || item->text().isEmpty())
        return;
    // Dropping two characters removes the ": " that redraw put in front of each value.
    const QString value = item->text().mid(2);
    Logger::log(value);
    m_ui.alert(QStringLiteral("内容"), value);
}

void MachineDetailSheet::requestRaw() {
    if (!m_model)
        return;
    // The loading overlay goes up before the refresh starts and is taken down in the finished
    // handler.
    m_ui.showLoading();
    // The overlay is the port's, not the sheet's: it is dismissed even when the sheet has closed meanwhile.
    UiPort *ui = &m_ui;
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ui] {
        const QString text = watcher->result();
        // deleteLater, since the watcher is still emitting finished.
        watcher->deleteLater();
        // An empty result is treated as failure: the overlay shows the retry text, and the table
        // stays up because m_rawText is empty.
        if (!text.isEmpty())
            ui->loadingSuccess(QString(), 1000);
        else
            ui->loadingError(QStringLiteral("请重试"));
        ui->dismissLoading(500);
        m_rawText = text;
        redraw();
        // Listeners learn whether raw text arrived, matching the success or error shown on the
        // overlay.
        emit rawFinished(!text.isEmpty());
    });
    // The future is set after finished is connected, so the result cannot be missed.
    watcher->setFuture(m_controller.detailRefresh().refresh(*m_model));
}

void MachineDetailSheet::showFields() {
    // With the raw text gone, redraw falls through to the field table and shows RAW again.
    m_rawText.clear();
    redraw();
}
