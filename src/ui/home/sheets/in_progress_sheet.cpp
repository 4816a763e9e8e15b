/*
 * Shows a busy bar above a centred, translated line of text while a batch of commands runs.
 */
#include "home/sheets/in_progress_sheet.h"

#include "ui_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// Stretches above and below keep the bar and the text centred vertically whatever the sheet
// height.
InProgressSheet::InProgressSheet(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inProgressSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(16);
    layout->addStretch(1);
    // A busy bar in place of the animated picture: it runs until the sheet closes.
    auto *busy = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into an endless busy indicator.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(240, 6);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    QFont font = m_text->font();
    font.setPixelSize(16);
    m_text->setFont(font);
    layout->addWidget(m_text);
    layout->addStretch(1);
    // The text follows language changes while the sheet is open.
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &InProgressSheet::retranslate);
    retranslate();
}

void InProgressSheet::retranslate() {
    m_text->setText(tr_(QStringLiteral("指令正在执行中")));
}
