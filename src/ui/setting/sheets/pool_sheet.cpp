/*
 * Builds the pool-profile form as six required fields, created in FieldIndex order so the enum
 * indexes m_fields. If the controller has an editing pool at construction, the fields are filled
 * from it, with absent values as empty text, and the name becomes read-only. Save validates every
 * field, then packs the texts into PoolFields. It edits or adds depending on whether the
 * controller has an editing pool when Save is pressed.
 */
#include "setting/sheets/pool_sheet.h"

#include "controller/pc_setting_controller.h"
#include "setting/sheets/form_field.h"
#include "ui_text.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Must follow the order of the fields list in the constructor, which fills m_fields.
enum FieldIndex { Name, Worker, Pool1, Pool2, Pool3, Password };

} // namespace

PoolSheet::PoolSheet(PcSettingController &controller, QWidget *parent) : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("poolSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(12);
    // Label keys; FormField translates them.
    const QList<std::pair<QString, FormField::Kind>> fields{
        {QStringLiteral("名称"), FormField::Kind::Line},   {QStringLiteral("Worker"), FormField::Kind::Line},
        {QStringLiteral("Pool 1"), FormField::Kind::Line}, {QStringLiteral("Pool 2"), FormField::Kind::Line},
        {QStringLiteral("Pool 3"), FormField::Kind::Line}, {QStringLiteral("Password"), FormField::Kind::Password},
    };
    for (const auto &[label, kind] : fields) {
        auto *field = new FormField(label, kind, this);
        field->setRequired(true);
        layout->addWidget(field);
        m_fields << field;
    }
    const std::optional<PoolModel> &editing = controller.pools().editingPool();
    if (editing) {
        // setText leaves a field untouched, so prefilled values show no message until edited or
        // saved.
        m_fields[Name]->setText(editing->name.value_or(QString()));
        m_fields[Worker]->setText(editing->worker.value_or(QString()));
        m_fields[Pool1]->setText(editing->pool1.value_or(QString()));
        m_fields[Pool2]->setText(editing->pool2.value_or(QString()));
        m_fields[Pool3]->setText(editing->pool3.value_or(QString()));
        m_fields[Password]->setText(editing->password.value_or(QString()));
        m_fields[Name]->setReadOnly(true);
    }
    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // When editing, the name is read-only, so focus starts on Worker.
    setFocusProxy(m_fields[editing ? Worker : Name]);

    connect(m_save, &QPushButton::clicked, this, &PoolSheet::save);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PoolSheet::retranslate);
    retranslate();
}

void PoolSheet::save() {
    bool valid = true;
    for (FormField *field : std::as_const(m_fields))
        valid = field->validate() && valid; // every field shows its message
    if (!valid)
        return;
    const PoolFields typed{m_fields[Name]->text(),  m_fields[Worker]->text(), m_fields[Pool1]->text(),
                           m_fields[Pool2]->text(), m_fields[Pool3]->text(),  m_fields[Password]->text()};
    // The editing pool is read again here rather than kept from construction.
    if (const std::optional<PoolModel> &editing = m_controller.pools().editingPool())
        m_controller.pools().editPool(*editing, typed);
    else
        m_controller.pools().addPool(typed);
}

void PoolSheet::retranslate() {
    for (FormField *field : std::as_const(m_fields))
        field->retranslate();
    // "更改" is shown as written.
    m_save->setText(m_controller.pools().editingPool() ? QStringLiteral("更改") : tr_(QStringLiteral("保存")));
}
