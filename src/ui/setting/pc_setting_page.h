#pragma once

#include <QList>
#include <QWidget>

class PcSettingController;
class QListWidget;
class QStackedWidget;
class SettingCategoryPage;

// The settings destination: the seven categories in a list at the left and the chosen category's page at the
// right. The pages redraw when the controller names their region; all texts follow the language.
class PcSettingPage : public QWidget {
    Q_OBJECT

public:
    explicit PcSettingPage(PcSettingController &controller, QWidget *parent = nullptr);

    QListWidget *categoryList() const { return m_categories; }
    SettingCategoryPage *page(int index) const { return m_pages.value(index); }
    SettingCategoryPage *currentPage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onRegion(const QString &region);
    void showSelection();
    void retranslate();
    void loadAll();
    void applyStyle();

    PcSettingController &m_controller;
    QListWidget *m_categories;
    QWidget *m_panel;
    QStackedWidget *m_stack;
    QList<SettingCategoryPage *> m_pages;
};
