#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// A page that holds a place in the layout until the real page is plugged in: a rounded panel with a
// title and a line of text, both translation keys.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    PlaceholderPage(const QString &titleKey, const QString &messageKey, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QString m_titleKey;
    QString m_messageKey;
    QLabel *m_image;
    QLabel *m_title;
    QLabel *m_message;
};
