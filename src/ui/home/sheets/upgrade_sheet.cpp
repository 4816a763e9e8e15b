/*
 * Builds the upgrade sheet: a drop area that takes a firmware file by drag or through its upload
 * button, the read-only list of target addresses, the Upgrade button, and each machine's reply.
 * UpgradeDropArea only turns a drop of a local file into fileDropped. UpgradeSheet wires that and
 * its buttons straight to UpgradeController, then redraws only the part matching the region the
 * controller reports changed. The file part and the responses are rebuilt from the controller each
 * time, and responses go in as plain text so nothing received is read as markup.
 */
#include "home/sheets/upgrade_sheet.h"

#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/upgrade_controller.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 20;
constexpr int kDropAreaHeight = 100;
constexpr int kResponseHeight = 300;

// Returns the first local-file URL and skips remote ones. An empty string means none, and both the
// drag check and the drop treat it as no file.
QString firstLocalFile(const QMimeData *data) {
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

} // namespace

UpgradeDropArea::UpgradeDropArea(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("upgradeDropArea"));
    setAcceptDrops(true);
    setFixedHeight(kDropAreaHeight);
    // The effect is installed once here. setDragging casts graphicsEffect back to an opacity
    // effect, so no other effect may replace it.
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);
}

void UpgradeDropArea::dragEnterEvent(QDragEnterEvent *event) {
    // An unaccepted drag enter gets no drop for this widget, and the area is not dimmed.
    if (firstLocalFile(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setDragging(true);
}

void UpgradeDropArea::dragLeaveEvent(QDragLeaveEvent *event) {
    setDragging(false);
    QFrame::dragLeaveEvent(event);
}

void UpgradeDropArea::dropEvent(QDropEvent *event) {
    // The dimming is undone before the path is checked, so even an ignored drop leaves the area at
    // full opacity.
    setDragging(false);
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Sends the full path and its last part: "/tmp/fw.bin" gives the name "fw.bin".
    emit fileDropped(path, QFileInfo(path).fileName());
}

void UpgradeDropArea::setDragging(bool dragging) {
    static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(dragging ? 0.3 : 1.0);
}

UpgradeSheet::UpgradeSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller.operations().upgrades()) {
    setObjectName(QStringLiteral("upgradeSheetPage"));
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(kInset, 12, kInset, kInset);
    body->setSpacing(8);

    m_description = new QLabel(this);
    m_description->setTextFormat(Qt::PlainText);
    body->addWidget(m_description);

    m_dropArea = new UpgradeDropArea(this);
    auto *area = new QHBoxLayout(m_dropArea);
    area->addStretch(1);
    m_fileName = new QLabel(m_dropArea);
    m_fileName->setObjectName(QStringLiteral("upgradeFileName"));
    m_fileName->setTextFormat(Qt::PlainText); // a file name is shown as written
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    area->addWidget(m_fileName);
    m_clear = new QToolButton(m_dropArea);
    m_clear->setObjectName(QStringLiteral("upgradeClearButton"));
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setCursor(Qt::PointingHandCursor);
    area->addWidget(m_clear);
    m_upload = new QPushButton(m_dropArea);
    m_upload->setObjectName(QStringLiteral("upgradeUploadButton"));
    m_upload->setCursor(Qt::PointingHandCursor);
    area->addWidget(m_upload);
    area->addStretch(1);
    body->addWidget(m_dropArea);

    m_sendToLabel = new QLabel(this);
    m_sendToLabel->setTextFormat(Qt::PlainText);
    body->addWidget(m_sendToLabel);
    m_sendTo = new QPlainTextEdit(this);
    m_sendTo->setObjectName(QStringLiteral("sendToField"));
    m_sendTo->setReadOnly(true);
    const int frame = 2 * (m_sendTo->frameWidth() + int(m_sendTo->document()->documentMargin()));
    // Three lines high, with the same sum of frame and margin on both sides plus 4 pixels as the
    // send-command sheet.
    m_sendTo->setFixedHeight(m_sendTo->fontMetrics().lineSpacing() * 3 + frame + 4);
    body->addWidget(m_sendTo);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_upgradeButton = new QPushButton(this);
    m_upgradeButton->setObjectName(QStringLiteral("upgradeButton"));
    m_upgradeButton->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_upgradeButton);
    body->addLayout(buttons);

    m_responseHeading = new QLabel(this);
    m_responseHeading->setTextFormat(Qt::PlainText);
    body->addWidget(m_responseHeading);
    m_responses = new QPlainTextEdit(this);
    m_responses->setObjectName(QStringLiteral("responseList"));
    m_responses->setReadOnly(true);
    m_responses->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_responses->setFixedHeight(kResponseHeight);
    body->addWidget(m_responses);
    body->addStretch(1);

    // None of the buttons redraw anything themselves. The sheet changes only once the controller
    // reports the matching region.
    connect(m_dropArea, &UpgradeDropArea::fileDropped, &m_controller, &UpgradeController::dragUploadFile);
    connect(m_upload, &QPushButton::clicked, &m_controller, &UpgradeController::uploadFile);
    connect(m_clear, &QToolButton::clicked, &m_controller, &UpgradeController::removeUploadFile);
    connect(m_upgradeButton, &QPushButton::clicked, &m_controller, &UpgradeController::doUpgrade);
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        // Both the upload-button and send-to regions redraw the whole file part, including the
        // send-to list and the Upgrade button.
        if (region == ViewRegion::upgradeUploadButton || region == ViewRegion::upgradeSendToInput)
            redrawFile();
        else if (region == ViewRegion::upgradeResponse)
            redrawResponses();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &UpgradeSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &UpgradeSheet::applyStyle);
    applyStyle();
    retranslate();
}

void UpgradeSheet::redrawFile() {
    // A non-empty file name counts as loaded. Then the name and clear button show and the upload
    // button hides, and the reverse when the name is empty. The Upgrade button follows canUpgrade
    // on its own.
    const bool loaded = !m_controller.upgradeFileName().isEmpty();
    m_fileName->setText(m_controller.upgradeFileName());
    m_fileName->setVisible(loaded);
    m_clear->setVisible(loaded);
    m_upload->setVisible(!loaded);
    m_sendTo->setPlainText(m_controller.sendToText());
    m_upgradeButton->setEnabled(m_controller.canUpgrade());
}

void UpgradeSheet::redrawResponses() {
    // Rebuilt with insertText only, so nothing a miner sends is read as markup.
    m_responses->clear();
    QTextCursor cursor(m_responses->document());
    QTextCharFormat addressFormat;
    // The address colour is read from the theme at draw time. That is why applyStyle rebuilds the
    // responses.
    addressFormat.setForeground(ThemeManager::instance().scheme().primary);
    addressFormat.setFontWeight(QFont::Bold);
    const QTextCharFormat replyFormat;
    QTextBlockFormat entryStart;
    entryStart.setTopMargin(10);
    bool first = true;
    for (const auto &[address, text] : m_controller.upgradeResponseMap()) {
        if (!first)
            cursor.insertBlock(entryStart);
        first = false;
        cursor.insertText(address, addressFormat);
        // A default block and character format keep the reply from taking on the address's colour
        // and weight.
        cursor.insertBlock(QTextBlockFormat(), replyFormat);
        // Replies pass through tr_, so a reply that is a UI text key is translated.
        cursor.insertText(tr_(text), replyFormat);
    }
}

void UpgradeSheet::retranslate() {
    m_description->setText(tr_(QStringLiteral("机器升级描述")));
    m_upload->setText(tr_(QStringLiteral("上传或拖拽")));
    m_sendToLabel->setText(tr_(QStringLiteral("发送到")) + QStringLiteral(": "));
    m_upgradeButton->setText(tr_(QStringLiteral("升级")));
    m_responseHeading->setText(tr_(QStringLiteral("响应")) + QStringLiteral(" : "));
    // The constructor calls this, so it is also the first fill of the file part and the responses.
    redrawFile();
    redrawResponses();
}

void UpgradeSheet::applyStyle() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_dropArea->setStyleSheet(
        QStringLiteral("#upgradeDropArea { border: 2px dotted %1; border-radius: 6px; }").arg(scheme.primary.name()));
    m_responseHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Rebuilt here so the addresses already shown take the new primary colour.
    redrawResponses();
}
