/*
 * Builds the send-command sheet on top of SendCommandController and mirrors it. Typing in the
 * command field writes the text into the controller. Send checks the field and then asks the
 * controller to send. redraw copies the command text, the target addresses, the sending state and
 * every reply back from the controller. It runs when the send-command region changes and, through
 * retranslate, at construction and on every language change. The progress bar also follows
 * sendingChanged directly.
 */
#include "home/sheets/send_command_sheet.h"

#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/send_command_controller.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 20;
constexpr int kFieldLines = 3;

// A plain-text box three lines high: markup typed or received stays characters.
QPlainTextEdit *threeLineField(QWidget *parent) {
    // Tab moves focus instead of typing a tab. The height is three line spacings plus the frame
    // and document margin on both sides, plus 4 pixels: with spacing 17, frame 1 and margin 4 that
    // is 51 + 10 + 4 = 65.
    auto *field = new QPlainTextEdit(parent);
    field->setTabChangesFocus(true);
    const int frame = 2 * (field->frameWidth() + int(field->document()->documentMargin()));
    field->setFixedHeight(field->fontMetrics().lineSpacing() * kFieldLines + frame + 4);
    return field;
}

} // namespace

SendCommandSheet::SendCommandSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller.operations().sendCommands()) {
    setObjectName(QStringLiteral("sendCommandSheetPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Thin and indeterminate, above everything else, while a batch is out.
    m_sending = new QProgressBar(this);
    // A range of 0 to 0 puts QProgressBar into its busy, indeterminate state.
    m_sending->setRange(0, 0);
    m_sending->setTextVisible(false);
    m_sending->setFixedHeight(3);
    outer->addWidget(m_sending);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(kInset, 12, kInset, kInset);
    body->setSpacing(8);
    outer->addLayout(body, 1);

    m_command = threeLineField(this);
    m_command->setObjectName(QStringLiteral("commandField"));
    setFocusProxy(m_command); // the operator types the command as soon as the sheet opens
    body->addWidget(m_command);
    m_commandMessage = new QLabel(this);
    m_commandMessage->setTextFormat(Qt::PlainText);
    m_commandMessage->hide();
    body->addWidget(m_commandMessage);

    m_sendToLabel = new QLabel(this);
    m_sendToLabel->setTextFormat(Qt::PlainText);
    body->addWidget(m_sendToLabel);
    m_sendTo = threeLineField(this);
    m_sendTo->setObjectName(QStringLiteral("sendToField"));
    m_sendTo->setReadOnly(true);
    body->addWidget(m_sendTo);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_send = new QPushButton(this);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_send);
    body->addLayout(buttons);

    m_responseHeading = new QLabel(this);
    m_responseHeading->setTextFormat(Qt::PlainText);
    body->addWidget(m_responseHeading);
    // Read-only but selectable, so a reply can be copied.
    m_responses = new QPlainTextEdit(this);
    m_responses->setObjectName(QStringLiteral("responseList"));
    m_responses->setReadOnly(true);
    m_responses->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_responses->setMinimumHeight(160);
    body->addWidget(m_responses, 1);

    // The text is set before textChanged is connected, so loading it does not count as an operator
    // edit.
    m_command->setPlainText(m_controller.commandText());
    connect(m_command, &QPlainTextEdit::textChanged, this, &SendCommandSheet::onCommandEdited);
    connect(m_send, &QPushButton::clicked, this, &SendCommandSheet::send);
    // The signal covers later changes only; the visibility at construction is set separately
    // below.
    connect(&m_controller, &SendCommandController::sendingChanged, m_sending, &QWidget::setVisible);
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::sendCommandSheet)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &SendCommandSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &SendCommandSheet::applyStyle);
    m_sending->setVisible(m_controller.isSending());
    applyStyle();
    retranslate();
}

void SendCommandSheet::onCommandEdited() {
    const QString text = m_command->toPlainText();
    // redraw's setPlainText also fires textChanged. Text equal to the controller's is treated as
    // coming from it and neither stored nor marked touched.
    if (text == m_controller.commandText())
        return; // set from the controller, not typed
    m_controller.setCommandText(text);
    m_commandTouched = true;
    showCommandMessage();
}

void SendCommandSheet::send() {
    // Pressing Send marks the field touched, so an untouched empty command shows its error.
    // sendCommand is called either way and decides for itself.
    m_commandTouched = true;
    showCommandMessage();
    m_controller.sendCommand();
}

void SendCommandSheet::showCommandMessage() {
    const std::optional<QString> error =
        m_commandTouched ? SendCommandController::commandError(m_command->toPlainText()) : std::nullopt;
    m_commandMessage->setText(error ? tr_(*error) : QString());
    m_commandMessage->setVisible(error.has_value());
}

void SendCommandSheet::redraw() {
    // Replacing the text only when it differs leaves the cursor and undo history alone while the
    // operator is typing.
    if (m_command->toPlainText() != m_controller.commandText())
        m_command->setPlainText(m_controller.commandText());
    m_sendTo->setPlainText(m_controller.sendToText());
    m_sending->setVisible(m_controller.isSending());

    // Rebuilt with insertText only, so nothing a miner sends is read as markup.
    m_responses->clear();
    QTextCursor cursor(m_responses->document());
    QTextCharFormat addressFormat;
    addressFormat.setFontWeight(QFont::Bold);
    const QTextCharFormat replyFormat;
    QTextBlockFormat entryStart; // a gap above every address but the first
    entryStart.setTopMargin(10);
    const QTextBlockFormat replyBlock;
    bool first = true;
    for (const auto &[address, reply] : m_controller.commandResponseMap()) {
        if (!first)
            cursor.insertBlock(entryStart);
        first = false;
        cursor.insertText(address, addressFormat);
        // A new block with default formats keeps the reply from inheriting the bold address
        // format.
        cursor.insertBlock(replyBlock, replyFormat);
        // The reply goes through tr_, so a reply that is a UI text key shows in the current
        // language.
        cursor.insertText(tr_(reply), replyFormat);
    }
}

void SendCommandSheet::retranslate() {
    m_sendToLabel->setText(tr_(QStringLiteral("发送到")) + QStringLiteral(": "));
    m_send->setText(tr_(QStringLiteral("发送")));
    m_responseHeading->setText(tr_(QStringLiteral("响应")) + QStringLiteral(": "));
    // Called again here so an error already on show is translated again.
    showCommandMessage();
    redraw();
}

void SendCommandSheet::applyStyle() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_commandMessage->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    m_responseHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
}
