#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>

class QComboBox;
class QToolButton;

// Small pieces the settings pages and sheets share.
namespace SettingWidgets {

// Drop-downs of the settings pages are this wide; the farm drop-down is wider.
inline constexpr int dropdownWidth = 150;
inline constexpr int farmDropdownWidth = 170;

// A label that never reads its text as markup: farm names, segments and user names are the operator's text.
QLabel *plainLabel(const QString &text, QWidget *parent);
// A flat round button showing one of our icons in the theme's colour for `role` ("primary", "error" or "text");
// the icon follows theme changes.
QToolButton *iconButton(const QString &iconName, const QString &role, QWidget *parent);
// A table cell holding a few widgets side by side (a switch and a delete icon, say).
QWidget *widgetRow(const QList<QWidget *> &widgets, QWidget *parent = nullptr);
// Selects the entry whose data equals `value` without telling the page's own handlers.
void selectData(QComboBox *box, const QVariant &value);

} // namespace SettingWidgets

// A label that cuts its one line with an ellipsis and shows the whole text as its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
