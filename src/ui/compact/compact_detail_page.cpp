/*
 * Shows a MachineDetailViewModel as a top bar titled with the record's ip, a scrolling column of
 * name/value rows, a refresh button and a read-only box for the raw reply. The view model's
 * changed signal and any language or theme change call redraw, which rebuilds every row and
 * updates the button and the raw text. Values are shown by ValueLabel, which fits each one to a
 * single line and hands the full text to the view model's showValue on a click.
 */
#include "compact/compact_detail_page.h"

#include "compact/compact_widgets.h"
#include "controller/compact/machine_detail_view_model.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Name column width in pixels; names are elided to 4 pixels less so they never touch the value.
constexpr int kNameWidth = 100;

// A value on one line, cut with an ellipsis; a click asks for the whole text.
class ValueLabel : public QLabel {
public:
    ValueLabel(QString value, std::function<void(const QString &)> onClick, QWidget *parent)
        : QLabel(parent), m_value(std::move(value)), m_onClick(std::move(onClick)) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(20);
        // The Ignored horizontal policy lets the label shrink below its text width, so a long
        // value never widens the row; resizeEvent then elides the text to the width the label
        // actually gets.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        // Whitespace and newlines collapse to single spaces; for example, "a  b\nc" becomes ": a b
        // c". An empty value shows nothing.
        const QString line = m_value.isEmpty() ? QString() : QStringLiteral(": ") + m_value.simplified();
        // The text is computed only on resize, so the label stays blank until the layout first
        // sizes it.
        setText(fontMetrics().elidedText(line, Qt::ElideRight, width()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Acts on release of the left button only; clicks on an empty value do nothing.
        if (event->button() == Qt::LeftButton && !m_value.isEmpty())
            m_onClick(m_value);
    }

private:
    QString m_value;
    std::function<void(const QString &)> m_onClick;
};

} // namespace

CompactDetailPage::CompactDetailPage(MachineDetailViewModel *detail, QWidget *parent)
    : QWidget(parent), m_detail(detail) {
    setObjectName(QStringLiteral("compactDetailPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topBar = new CompactTopBar(this, true);
    // The title is set once here; redraw does not update it, and a record without an ip gets an
    // empty title.
    m_topBar->setTitle(m_detail->record().ip.value_or(QString()));
    connect(m_topBar, &CompactTopBar::backPressed, this, &CompactDetailPage::backPressed);
    layout->addWidget(m_topBar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below gives it to the scroll area.
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 16);
    m_fields = new QWidget(content);
    m_fieldLayout = new QVBoxLayout(m_fields);
    m_fieldLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldLayout->setSpacing(4);
    contentLayout->addWidget(m_fields);
    m_refresh = new QPushButton(content);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setMinimumHeight(40);
    // The button calls the view model directly; redraw disables it while isRefreshing is true.
    connect(m_refresh, &QPushButton::clicked, m_detail, &MachineDetailViewModel::refresh);
    contentLayout->addSpacing(12);
    contentLayout->addWidget(m_refresh);
    m_raw = new QPlainTextEdit(content);
    m_raw->setObjectName(QStringLiteral("rawReply"));
    m_raw->setReadOnly(true);
    m_raw->setFrameShape(QFrame::NoFrame);
    // A stats reply is one long run of tokens without blanks: it wraps anywhere rather than widen the page.
    m_raw->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_raw->setMinimumHeight(320);
    m_raw->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont rawFont = m_raw->font();
    rawFont.setPixelSize(18);
    m_raw->setFont(rawFont);
    contentLayout->addWidget(m_raw);
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(m_detail, &MachineDetailViewModel::changed, this, &CompactDetailPage::redraw);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &CompactDetailPage::redraw);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &CompactDetailPage::redraw);
    redraw();
}

void CompactDetailPage::redraw() {
    // Every redraw drops all rows and builds them again from fields(), so row count and order
    // always follow the view model.
    clearRows(m_fieldLayout);
    const QString nameStyle = QStringLiteral("color: %1;").arg(CompactStyle::fieldNameColor().name());
    for (const auto &[name, value] : m_detail->fields()) {
        auto *row = new QWidget(m_fields);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto *nameLabel = new QLabel(row);
        nameLabel->setTextFormat(Qt::PlainText);
        nameLabel->setFixedWidth(kNameWidth);
        nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth - 4));
        nameLabel->setToolTip(name);
        nameLabel->setStyleSheet(nameStyle);
        rowLayout->addWidget(nameLabel);
        // The value label takes the rest of the row through stretch 1, while the name keeps its
        // fixed width.
        rowLayout->addWidget(new ValueLabel(
                                 value, [this](const QString &text) { m_detail->showValue(text); }, row),
                             1);
        m_fieldLayout->addWidget(row);
    }
    m_refresh->setText(tr_(QStringLiteral("刷新")));
    m_refresh->setEnabled(!m_detail->isRefreshing());
    // The text is compared first because setPlainText resets the scroll position; an unchanged
    // reply keeps the reader's place across redraws.
    if (m_raw->toPlainText() != m_detail->rawText())
        m_raw->setPlainText(m_detail->rawText());
    // The box stays hidden until a refresh has produced raw text.
    m_raw->setVisible(!m_detail->rawText().isEmpty());
}
