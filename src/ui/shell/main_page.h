#pragma once

#include <QWidget>

#include <functional>

class PcNavigatorPage;
class QStackedLayout;
class UiPort;

// The content of the window: the desktop layout when the window is 600 wide or more, the compact
// layout below that. Each layout is built the first time it is needed and then kept, so a resize back
// and forth across the threshold finds both as they were left.
class MainPage : public QWidget {
    Q_OBJECT

public:
    enum class Layout { None, Desktop, Compact };
    static constexpr int desktopMinimumWidth = 600;

    static Layout layoutFor(int width);

    using PageFactory = std::function<QWidget *()>;

    explicit MainPage(UiPort &ui, QWidget *parent = nullptr);

    // Builders of the pages the layouts show; set them before the window is shown. Without them,
    // placeholder pages stand in.
    void setHomePageFactory(PageFactory factory) { m_homeFactory = std::move(factory); }
    void setReportPageFactory(PageFactory factory) { m_reportFactory = std::move(factory); }
    void setSettingsPageFactory(PageFactory factory) { m_settingsFactory = std::move(factory); }
    void setCompactLayoutFactory(PageFactory factory) { m_compactFactory = std::move(factory); }

    Layout currentLayout() const { return m_current; }
    // Null until the desktop layout has been shown once.
    PcNavigatorPage *desktopPage() const { return m_desktop; }
    QWidget *compactPage() const { return m_compact; }

signals:
    void layoutChanged(MainPage::Layout layout);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void chooseLayout();
    void addLayoutPage(QWidget *page);

    UiPort &m_ui;
    QStackedLayout *m_stack;
    PcNavigatorPage *m_desktop = nullptr;
    QWidget *m_compact = nullptr;
    Layout m_current = Layout::None;
    PageFactory m_homeFactory;
    PageFactory m_reportFactory;
    PageFactory m_settingsFactory;
    PageFactory m_compactFactory;
};
